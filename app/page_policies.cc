#include "app/page_policies.h"

#include <utility>

// Every view sends downloads to the user's default browser and refuses drops from other
// programs: PagePolicy's defaults.

namespace {

void OpenNewWindowsIn(platform::PopUpOpener open_pop_up, platform::PagePolicy& policy) {
  if (!open_pop_up) return;
  policy.new_windows = platform::NewWindows::kPopUpWindows;
  policy.open_pop_up = std::move(open_pop_up);
}

}  // namespace

platform::PagePolicy LauncherPagePolicy(platform::PopUpOpener open_pop_up) {
  platform::PagePolicy policy;
  policy.silent = true;
  OpenNewWindowsIn(std::move(open_pop_up), policy);
  return policy;
}

platform::PagePolicy GamePagePolicy(platform::NavigationDecider may_show,
                                    platform::PopUpOpener open_pop_up) {
  platform::PagePolicy policy;
  policy.may_show = std::move(may_show);
  policy.full_screen = true;
  policy.run_while_hidden = true;
  policy.autoplay_with_sound = true;
  policy.zoom = true;
  OpenNewWindowsIn(std::move(open_pop_up), policy);
  return policy;
}

platform::PagePolicy PopUpPagePolicy(platform::NavigationDecider may_show,
                                     platform::PopUpOpener open_pop_up) {
  platform::PagePolicy policy;
  policy.may_show = std::move(may_show);
  policy.zoom = true;
  OpenNewWindowsIn(std::move(open_pop_up), policy);
  return policy;
}
