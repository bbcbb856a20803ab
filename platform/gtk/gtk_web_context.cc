// The one web context every web view of the process shares, with persistent website data under
// the program's own folders, and what it found of those folders.
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/api/log.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_cookie_limits.h"
#include "platform/gtk/gtk_owned.h"
#include "platform/gtk/gtk_sandbox.h"
#include "platform/gtk/gtk_user_folders.h"

namespace platform::gtk {
namespace {

// Makes `path` a directory readable by the user alone (it holds cookies and other credentials)
// and proves that files can be written in it. False, with errno set, when it cannot be used:
// something else stands there, a parent cannot be written, the file system is read-only (which
// holds for root as well).
bool MakePrivateDirectory(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0 || g_chmod(path.c_str(), 0700) != 0) {
    return false;
  }
  g_autofree gchar* probe = g_build_filename(path.c_str(), ".write-test-XXXXXX", nullptr);
  const int fd = g_mkstemp(probe);
  if (fd < 0) return false;
  close(fd);
  g_unlink(probe);
  return true;
}

// The data and cache folders, when the shared context found them unusable.
std::optional<std::string> unusable_data_folder;
std::optional<std::string> unusable_cache_folder;

// The cache folder for this run: the program's own, or a private temporary folder in place of
// one that cannot be used (kept in unusable_cache_folder).
std::string UsableCacheFolder() {
  g_autofree gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "kelvarin", nullptr);
  if (std::optional<std::string> broken = ReplacedProgramFolder(BaseFolder::kCache)) {
    unusable_cache_folder = broken;
    MakePrivateDirectory(cache_dir);  // in the temporary folder that stands in for the user's
    return cache_dir;
  }
  if (MakePrivateDirectory(cache_dir)) return cache_dir;
  LogLine({"cannot use the cache folder ", cache_dir, ": ", g_strerror(errno)});
  unusable_cache_folder = cache_dir;
  return MakeTemporaryFolder().value_or(cache_dir);
}

// One context for every view of the process, with persistent website data, so that a login made
// in the launcher page is known to the game page and survives a restart. When the data folder
// cannot be used, the data is kept in memory instead: the views work, logins last this run. A
// cache folder that cannot be used is replaced by a temporary one.
//
// Cookies are kept within a browser's limits (gtk_cookie_limits.h). They are accepted from every
// site, third parties included: publishers' launcher pages commonly sign in through a login
// frame of another site, and the session that frame sets must reach the game page. The views show
// only the publisher's pages, never arbitrary browsing.
WebKitWebContext* CreateSharedContext() {
  const std::string data_dir = ProgramDataFolder();
  const std::string cache_dir = UsableCacheFolder();
  Owned<WebKitWebsiteDataManager> data;
  const std::optional<std::string> replaced_data = ReplacedProgramFolder(BaseFolder::kData);
  const bool persistent = !replaced_data && MakePrivateDirectory(data_dir);
  if (persistent) {
    data.reset(webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                               "base-cache-directory", cache_dir.c_str(), nullptr));
  } else {
    if (!replaced_data) LogLine({"cannot use the data folder ", data_dir, ": ", g_strerror(errno)});
    unusable_data_folder = replaced_data.value_or(data_dir);
    data.reset(webkit_website_data_manager_new_ephemeral());
  }
  webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  WebKitCookieManager* cookies = webkit_web_context_get_cookie_manager(context);
  if (persistent) {
    g_autofree gchar* cookie_file = g_build_filename(data_dir.c_str(), "cookies.sqlite", nullptr);
    TrimCookieFile(cookie_file);
    webkit_cookie_manager_set_persistent_storage(cookies, cookie_file,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  KeepCookiesWithinLimits(cookies);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  ConfineWebProcesses(context, cache_dir);
  SendDownloadsToUserBrowser(context);
  return context;
}

}  // namespace

WebKitWebContext* SharedWebContext() {
  static WebKitWebContext* const context = CreateSharedContext();
  return context;
}

std::optional<std::string> GtkBackend::UnusableWebDataFolder() {
  SharedWebContext();
  return unusable_data_folder;
}

std::optional<std::string> GtkBackend::UnusableWebCacheFolder() {
  SharedWebContext();
  return unusable_cache_folder;
}

}  // namespace platform::gtk
