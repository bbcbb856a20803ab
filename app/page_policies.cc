#include "app/page_policies.h"

#include <utility>

// Both views send new windows and downloads to the user's default browser and refuse drops from
// other programs: PagePolicy's defaults.

platform::PagePolicy LauncherPagePolicy() {
  platform::PagePolicy policy;
  policy.silent = true;
  return policy;
}

platform::PagePolicy GamePagePolicy(platform::NavigationDecider may_show) {
  platform::PagePolicy policy;
  policy.may_show = std::move(may_show);
  policy.full_screen = true;
  policy.run_while_hidden = true;
  policy.autoplay_with_sound = true;
  return policy;
}
