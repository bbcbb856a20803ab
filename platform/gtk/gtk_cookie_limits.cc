#include "platform/gtk/gtk_cookie_limits.h"

#include <glib/gstdio.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/cookie_limits.h"
#include "platform/api/log.h"
#include "platform/gtk/gtk_owned.h"

namespace platform::gtk {
namespace {

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Statement Prepare(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
  return Statement(statement);
}

std::string Text(const char* text) {
  return text ? text : "";
}

// How long changes are gathered before the store is looked at: a page that sets many cookies at
// once costs one look, not one for each.
constexpr guint kSettleMs = 200;

// The cookie store of one context, looked at after pages change it; the least recently set past a
// limit go first (CookieRecency).
class CookieKeeper {
 public:
  explicit CookieKeeper(WebKitCookieManager* cookies) : cookies_(cookies) {
    g_signal_connect(cookies, "changed", G_CALLBACK(OnChanged), this);
  }

 private:
  static void OnChanged(WebKitCookieManager*, gpointer self) {
    auto& keeper = *static_cast<CookieKeeper*>(self);
    keeper.changed_ = true;
    keeper.LookSoon();
  }

  void LookSoon() {
    if (looking_ || settle_) return;
    settle_.reset(g_timeout_add(kSettleMs, OnSettled, this));
  }

  static gboolean OnSettled(gpointer self) {
    auto& keeper = *static_cast<CookieKeeper*>(self);
    keeper.settle_.release();
    keeper.changed_ = false;
    keeper.looking_ = true;
    webkit_cookie_manager_get_all_cookies(keeper.cookies_, nullptr, OnAllCookies, self);
    return G_SOURCE_REMOVE;
  }

  static void OnAllCookies(GObject*, GAsyncResult* result, gpointer self) {
    auto& keeper = *static_cast<CookieKeeper*>(self);
    keeper.looking_ = false;
    GList* all = webkit_cookie_manager_get_all_cookies_finish(keeper.cookies_, result, nullptr);
    keeper.Trim(all);
    g_list_free_full(all, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    // Changes made meanwhile, the deletions' own included, are looked at once more.
    if (keeper.changed_) keeper.LookSoon();
  }

  void Trim(GList* all) {
    std::vector<SoupCookie*> cookies;
    std::vector<ListedCookie> listed;
    for (GList* item = all; item; item = item->next) {
      auto* cookie = static_cast<SoupCookie*>(item->data);
      cookies.push_back(cookie);
      listed.push_back({Text(soup_cookie_get_name(cookie)), Text(soup_cookie_get_domain(cookie)),
                        Text(soup_cookie_get_path(cookie)), Text(soup_cookie_get_value(cookie))});
    }
    const std::vector<std::size_t> over = recency_.OverLimits(listed);
    for (const std::size_t index : over) {
      webkit_cookie_manager_delete_cookie(cookies_, cookies[index], nullptr, nullptr, nullptr);
    }
    if (!over.empty() && !said_) {
      said_ = true;
      LogLine({"deleting cookies over the limits (", std::to_string(kMaxCookiesPerSite), " and ",
               std::to_string(kMaxCookieHeaderBytesPerSite), " header bytes a site, ",
               std::to_string(kMaxCookieBytes), " bytes each, ", std::to_string(kMaxCookies),
               " in all), the least recently set first"});
    }
  }

  WebKitCookieManager* cookies_;
  CookieRecency recency_;
  bool changed_ = false;
  bool looking_ = false;
  bool said_ = false;
  SourceId settle_;
};

// Whether an SQLite result code says that the file is no sound database: not one at all, or
// damaged.
bool IsDamage(int status) {
  const int primary = status & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What is wrong with the open `database`, when it is damaged: its integrity check fails, or
// SQLite cannot read it. Nothing when it is sound, or when it could not be looked at for
// another reason (it is busy, memory ran out): a file is only set aside when proved damaged.
std::optional<std::string> Damage(sqlite3* database) {
  Statement check = Prepare(database, "PRAGMA integrity_check(1)");
  if (check && sqlite3_step(check.get()) == SQLITE_ROW) {
    const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (g_strcmp0(result, "ok") == 0) return std::nullopt;
    return std::string("integrity check: ") + (result ? result : "no answer");
  }
  if (!IsDamage(sqlite3_extended_errcode(database))) return std::nullopt;
  return std::string(sqlite3_errmsg(database));
}

// Trims the cookies of the sound, open `database` to the limits. This edits the engine's own store
// rather than going through its cookie API, which the live keeper uses, for two reasons: only the
// store's row ids tell which cookies were set last (the API lists cookies without that, and a
// fresh start has seen no change to order them by), and the engine must not load a store over
// the limits at all, or its first requests carry the oversized Cookie header before any keeper
// could act.
void TrimCookies(sqlite3* database) {
  // The engine gives each cookie a new row whenever it is set: the highest ids are the most
  // recently set.
  Statement rows = Prepare(database,
                           "SELECT id, host, length(CAST(name AS BLOB)) + "
                           "length(CAST(value AS BLOB)) FROM moz_cookies ORDER BY id DESC");
  if (!rows) return;
  std::vector<sqlite3_int64> ids;
  std::vector<StoredCookie> newest_first;
  while (sqlite3_step(rows.get()) == SQLITE_ROW) {
    ids.push_back(sqlite3_column_int64(rows.get(), 0));
    const auto* host = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
    newest_first.push_back({CookieSite(host ? host : ""),
                            static_cast<std::size_t>(sqlite3_column_int64(rows.get(), 2))});
  }
  rows.reset();
  const std::vector<std::size_t> over = CookiesOverLimits(newest_first);
  if (over.empty()) return;
  Statement remove = Prepare(database, "DELETE FROM moz_cookies WHERE id = ?");
  if (!remove) return;
  sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  for (const std::size_t index : over) {
    sqlite3_bind_int64(remove.get(), 1, ids[index]);
    sqlite3_step(remove.get());
    sqlite3_reset(remove.get());
  }
  remove.reset();
  if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  // The file shrinks to what is left, so that the engine reads no more than that.
  sqlite3_exec(database, "VACUUM", nullptr, nullptr, nullptr);
  LogLine({"deleted ", std::to_string(over.size()),
           " stored cookies over the limits, the least recently set first"});
}

// Renames `from` to `to`, replacing what stands there. False, with errno set, when it cannot.
bool MoveAside(const std::string& from, const std::string& to) {
  return g_rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::optional<std::string> PrepareCookieFile(const std::string& path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return std::nullopt;  // none yet
  std::optional<std::string> damage;
  {
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    Database database(opened);
    if (status != SQLITE_OK) {
      if (!IsDamage(status)) return std::nullopt;  // not ours to open: leave it to the engine
      damage = sqlite3_errstr(status);
    } else {
      damage = Damage(database.get());
      if (!damage) TrimCookies(database.get());
    }
  }
  if (!damage) return std::nullopt;
  const std::string aside = path + ".damaged";
  if (!MoveAside(path, aside)) {
    LogLine({"the cookie store ", path, " is damaged (", *damage,
             ") and cannot be set aside: ", g_strerror(errno)});
    return std::nullopt;
  }
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::string from = path + companion;
    const std::string to = aside + companion;
    // An older damaged store's companion must not pass for this one's.
    if (!MoveAside(from, to) && errno == ENOENT) g_unlink(to.c_str());
  }
  LogLine({"the cookie store ", path, " is damaged (", *damage, "); set it aside as ", aside,
           " and starting a fresh one: logins were reset"});
  return aside;
}

void KeepCookiesWithinLimits(WebKitCookieManager* cookies) {
  static CookieKeeper keeper(cookies);  // the one context's, which lives as long as the program
}

}  // namespace platform::gtk
