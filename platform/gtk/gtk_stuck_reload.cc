#include "platform/gtk/gtk_stuck_reload.h"

#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/api/backend.h"
#include "platform/api/log.h"

namespace platform::gtk {
namespace {

// Whether loading `uri` in a view showing `shown` would only move to its #fragment: the engine
// takes another fragment of the document already shown for a scroll, not a load (the very same
// address it does load again).
bool OnlyMovesToFragment(const char* shown, const std::string& uri) {
  const std::size_t fragment = uri.find('#');
  if (!shown || fragment == std::string::npos || uri == shown) return false;
  const std::string_view document(shown, std::strcspn(shown, "#"));
  return document == std::string_view(uri).substr(0, fragment);
}

}  // namespace

RecoveringLoads::RecoveringLoads(WebKitWebView* view)
    : view_(view), load_handler_(view, "load-changed", G_CALLBACK(OnLoadChanged), this) {}

void RecoveringLoads::Load(const std::string& uri) {
  uri_ = uri;
  // The engine already found the content process not answering its input: the load cannot
  // start there, so waiting for it would only keep the player waiting.
  if (!webkit_web_view_get_is_web_process_responsive(view_)) {
    overdue_.reset();
    LogLine({"the page does not answer: ending its web process and loading \"", PageText{uri_},
             "\" in a fresh one"});
    EndAndLoadAgain();
    return;
  }
  const auto grace = std::chrono::duration_cast<std::chrono::milliseconds>(kStuckReloadGrace);
  overdue_.reset(g_timeout_add(static_cast<guint>(grace.count()), OnOverdue, this));
  const bool only_moves = OnlyMovesToFragment(webkit_web_view_get_uri(view_), uri);
  webkit_web_view_load_uri(view_, uri.c_str());
  // The player asked for the page again, not for a scroll: once at its fragment, the document is
  // loaded again (after an error page, the engine reloads the address that failed).
  if (only_moves) webkit_web_view_reload(view_);
}

void RecoveringLoads::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED) static_cast<RecoveringLoads*>(data)->overdue_.reset();
}

gboolean RecoveringLoads::OnOverdue(gpointer data) {
  auto& self = *static_cast<RecoveringLoads*>(data);
  self.overdue_.release();
  LogLine({"the page did not take up the load of \"", PageText{self.uri_}, "\" within ",
           std::to_string(kStuckReloadGrace.count()),
           " s: ending its web process and loading it in a fresh one"});
  self.EndAndLoadAgain();
  return G_SOURCE_REMOVE;
}

void RecoveringLoads::EndAndLoadAgain() {
  webkit_web_view_terminate_web_process(view_);
  webkit_web_view_load_uri(view_, uri_.c_str());
}

}  // namespace platform::gtk
