// What pages ask of the desktop beyond their own view: new windows, downloads, printing and the
// context menu. New windows and downloads go where the view's page policy sends them: to the
// user's default browser (which asks where to save), through one gate for the whole process that
// lets a page open one address for each click or key press of the user, at most one a second,
// web addresses only. The engine's own print dialog never opens, and its context menu keeps only
// the entries that stay in the page.
#include "platform/api/browser_launch_gate.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_sandbox.h"
#include "platform/gtk/gtk_user_folders.h"
#include "platform/gtk/gtk_web_view_state.h"

#include <libsoup/soup.h>

namespace platform::gtk {
namespace {

BrowserLaunchGate& LaunchGate() {
  static BrowserLaunchGate gate;
  return gate;
}

// Hands `uri` to the user's default browser when the gate lets it through; drops it otherwise.
void OpenInUserBrowser(const char* uri) {
  if (!uri || LaunchGate().Admit(uri, BrowserLaunchGate::Clock::now()) !=
                  BrowserLaunchGate::Verdict::kLaunch) {
    return;
  }
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  g_autoptr(GdkAppLaunchContext) launch = gdk_display_get_app_launch_context(display);
  LeaveSandboxSettingsBehind(G_APP_LAUNCH_CONTEXT(launch));
  LeaveReplacedFoldersBehind(G_APP_LAUNCH_CONTEXT(launch));
  // Asynchronous: looking up and starting the browser may wait on D-Bus.
  g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(launch), nullptr, nullptr,
                                          nullptr);
}

// A new window of `view`'s page, for `uri`.
void OpenNewWindow(WebKitWebView* view, const char* uri) {
  switch (PolicyOfView(view).new_windows) {
    case NewWindows::kDefaultBrowser:
      OpenInUserBrowser(uri);
      return;
  }
}

// A download of `view`'s page (null: of no view), from `uri`. Never saved here.
void HandOverDownload(WebKitWebView* view, const char* uri) {
  static const PagePolicy kDefaults;
  switch ((view ? PolicyOfView(view) : kDefaults).downloads) {
    case Downloads::kDefaultBrowser:
      OpenInUserBrowser(uri);
      return;
  }
}

// --- Gestures ---

// Single presses only: the double- and triple-click events that follow give no more.
gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->type == GDK_BUTTON_PRESS) LaunchGate().OnUserGesture(BrowserLaunchGate::Clock::now());
  return FALSE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  if (!event->is_modifier) LaunchGate().OnUserGesture(BrowserLaunchGate::Clock::now());
  return FALSE;
}

// --- New windows ---

// window.open(). No window of the program opens for it.
GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  OpenNewWindow(view, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return nullptr;
}

// --- Downloads ---

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (!headers) return false;
  g_autofree char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  return g_ascii_strcasecmp(disposition, "attachment") == 0;
}

// Whether the engine would save the response, or drop it unseen, rather than show it: a
// successful answer that asks to be saved or has a type the engine cannot show. Answers
// without content (204, 205) and error answers stay the engine's.
bool IsDownload(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const guint status = webkit_uri_response_get_status_code(response);
  if (status < 200 || status > 299 || status == 204 || status == 205) return false;
  return IsAttachment(response) ||
         !webkit_response_policy_decision_is_mime_type_supported(decision);
}

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // Links and forms aimed at a new window (target="_blank" and unknown frame names).
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      OpenNewWindow(view, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!IsDownload(response)) return FALSE;
      HandOverDownload(
          view, webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response)));
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Whatever still starts a download (a[download], a page's script) is stopped before it has a
// file, and its address goes to the browser instead.
gboolean OnDecideDestination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
  // Read before cancelling: the request stays, but the view may be gone by then.
  g_autofree gchar* uri =
      g_strdup(webkit_uri_request_get_uri(webkit_download_get_request(download)));
  webkit_download_cancel(download);
  HandOverDownload(webkit_download_get_web_view(download), uri);
}

// --- Printing and the context menu ---

// window.print() and the engine's print command: handled, with no dialog.
gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer) {
  return TRUE;
}

// Entries that save files or open windows; everything else (copy, paste, reload, ...) stays.
bool LeavesThePage(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return true;
    default:
      return false;
  }
}

// Removes the entries that leave the page, and the separators left at either end or doubled.
// An empty menu is not shown at all.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer) {
  bool previous_is_separator = true;  // a separator at the top goes
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    const bool separator = webkit_context_menu_item_is_separator(item);
    if (LeavesThePage(webkit_context_menu_item_get_stock_action(item)) ||
        (separator && previous_is_separator)) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    previous_is_separator = separator;
    ++i;
  }
  // A separator left at the bottom goes as well.
  const guint count = webkit_context_menu_get_n_items(menu);
  if (count > 0 && previous_is_separator) {
    webkit_context_menu_remove(menu, webkit_context_menu_get_item_at_position(menu, count - 1));
  }
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

void ConnectPageRequests(WebKitWebView* view) {
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
}

void SendDownloadsToUserBrowser(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace platform::gtk
