// What the pages of one web view may do: the product's answers to the questions a web engine asks
// about a page, given when the view is made (ControlSpec::page_policy, Dialog::PagePolicyFor) and
// kept by the runtime with the view. Backends ask it instead of deciding for themselves, so that a
// view's rules change in the product alone.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Whether a view's top document may go to an address.
using NavigationDecider = std::function<bool(const std::string& url)>;

// Where a page's new windows (window.open, links and forms aimed at another window) go.
enum class NewWindows {
  // Web addresses (http:, https:) to the user's default browser, at most one for each click or
  // key press in a page and at most one a second (BrowserLaunchGate); the others are dropped.
  kDefaultBrowser,
};

// What happens to a response the page would save rather than show (an attachment, a type the
// view cannot show, a[download]). No view ever writes it to a file itself.
enum class Downloads {
  // Its address goes to the user's default browser, which asks where to save it, by the same
  // rule as new windows.
  kDefaultBrowser,
};

struct PagePolicy {
  // Judges each address the view's top document is about to show: the page's own navigations,
  // those the host starts (WebNavigate, WebNavigateAgain) and the redirects of either. An address
  // it answers false for is not loaded, and the page stays as it was. It is called while the
  // engine waits for the answer, so it decides and does nothing else with the windows. Empty:
  // every address.
  NavigationDecider may_show;
  NewWindows new_windows = NewWindows::kDefaultBrowser;
  Downloads downloads = Downloads::kDefaultBrowser;
  // The page may ask for full screen (the Fullscreen API); its requests and its leaving arrive as
  // kPageEnterFullScreen and kPageLeaveFullScreen, and the window itself changes only when its
  // owner presents it anew. Otherwise the page is refused full screen, as every page is on a
  // backend without full-screen pages.
  bool full_screen = false;
  // Script dialogs, permission requests and HTTP authentication are answered without any dialog
  // (confirm: no, leaving the page: yes, permissions: denied, log-in: cancelled). Invalid TLS
  // certificates are never accepted either way. The one answer that may change while the view
  // lives (Runtime::SetPageSilent).
  bool silent = false;
  // Drags from other programs (files, links, text) may be dropped onto the page. Refused, they
  // never reach the page, so a drop can never navigate the view; the page's own drag and drop
  // works either way.
  bool drops_from_outside = false;
  // The page's timers, network and sound keep their full speed while its window is hidden,
  // minimized or covered, instead of the engine's slowing of hidden pages.
  bool run_while_hidden = false;
  // Media may start playing with sound without a click; otherwise only muted media play by
  // themselves (the engine's default).
  bool autoplay_with_sound = false;
};

}  // namespace platform
