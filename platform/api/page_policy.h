// What the pages of one web view may do: the product's answers to the questions a web engine asks
// about a page, given when the view is made (ControlSpec::page_policy, Dialog::PagePolicyFor) and
// kept by the runtime with the view. Backends ask it instead of deciding for themselves, so that a
// view's rules change in the product alone.
#pragma once

#include <functional>
#include <string>

#include "platform/api/message.h"

namespace platform {

// Whether a view's top document may go to an address.
using NavigationDecider = std::function<bool(const std::string& url)>;

// Where a page's new windows (window.open, links and forms aimed at another window) go.
enum class NewWindows {
  // Web addresses (http:, https:) to the user's default browser, at most one for each click or
  // key press in a page and at most one a second (BrowserLaunchGate); the others are dropped.
  kDefaultBrowser,
  // In pop-up windows of the product's own (PagePolicy::open_pop_up) whose views are related to
  // this one: the same session and logins, and window.opener works. They take the same gesture
  // as the browser above, and web addresses only. New windows of frames of another site than
  // their top document, of a top document the view does not trust (TopDocumentTrust, views that
  // offer window.external), and those the product turns down go to the default browser instead.
  kPopUpWindows,
};

// Opens a pop-up window for a new window that the page of web view `opener` asks for, on `url`:
// its web view is made with ControlSpec::related_view = `opener` before this returns, and stays
// hidden until its page is ready to show (kPageReadyToShow). Returns that view, or kNoWindow when
// the product opens no more (the address then goes to the default browser). It is called while
// the engine waits for the answer: it makes the window and does nothing else with the windows.
using PopUpOpener = std::function<WindowId(WindowId opener, const std::string& url)>;

// What happens to a response the page would save rather than show (an attachment, a type the
// view cannot show, a[download]). No view ever writes it to a file itself.
enum class Downloads {
  // Its address goes to the user's default browser, which asks where to save it, by the same
  // rule as new windows.
  kDefaultBrowser,
};

struct PagePolicy {
  // Judges each address the view's top document is about to show: the page's own navigations,
  // those the host starts (WebViewControl::Navigate, NavigateAgain) and the redirects of either. An
  // address it answers false for is not loaded, and the page stays as it was. It is called while
  // the engine waits for the answer, so it decides and does nothing else with the windows. Empty:
  // every address.
  NavigationDecider may_show;
  NewWindows new_windows = NewWindows::kDefaultBrowser;
  // With NewWindows::kPopUpWindows: the product's pop-up windows.
  PopUpOpener open_pop_up;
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
  // The player may zoom the pages as in a browser: Ctrl+wheel, Ctrl+plus (or equals), Ctrl+minus
  // and Ctrl+0, the keypad's too, through kZoomSteps (view_prefs.h). Each site's level is kept
  // across starts and set again whenever the view shows that site; the page sees none of these
  // keys and wheel turns, and the new level shows over the page for a moment. Otherwise the view
  // stays at 100 % and its pages get those keys and turns.
  bool zoom = false;
};

}  // namespace platform
