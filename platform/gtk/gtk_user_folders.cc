#include "platform/gtk/gtk_user_folders.h"

#include <ftw.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/api/log.h"

namespace platform::gtk {
namespace {

struct BaseFolderPlace {
  BaseFolder base;
  const char* variable;  // where the user may name it
  const char* fallback;  // else this, under the home folder
};

constexpr BaseFolderPlace kPlaces[] = {
    {BaseFolder::kData, "XDG_DATA_HOME", ".local/share"},
    {BaseFolder::kCache, "XDG_CACHE_HOME", ".cache"},
    {BaseFolder::kConfig, "XDG_CONFIG_HOME", ".config"},
};

struct Replacement {
  const BaseFolderPlace* place;
  std::optional<std::string> value;  // the variable as the user set it
  std::string folder;                // the folder the user has
};

std::vector<Replacement> replacements;
std::vector<std::string> temporary_folders;

// The folder as GLib finds it: the variable when set and not empty, else the fallback.
std::string UserFolder(const BaseFolderPlace& place) {
  const char* value = g_getenv(place.variable);
  if (value && *value) return value;
  g_autofree gchar* fallback = g_build_filename(g_get_home_dir(), place.fallback, nullptr);
  return fallback;
}

// Why `path` cannot be a folder (an errno value: something other than a folder stands there or
// in the path above it), or 0 when it can. A folder that is merely missing is fine: it can be
// made, and the sandbox skips what is missing.
int FolderProblem(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  return errno == ENOENT ? 0 : errno;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;
}

}  // namespace

void ReplaceUnusableBaseFolders() {
  for (const BaseFolderPlace& place : kPlaces) {
    const std::string folder = UserFolder(place);
    const int problem = FolderProblem(folder);
    if (problem == 0) continue;
    const std::optional<std::string> temporary = MakeTemporaryFolder();
    if (!temporary) continue;
    const char* value = g_getenv(place.variable);
    replacements.push_back(
        {&place, value ? std::optional<std::string>(value) : std::nullopt, folder});
    g_setenv(place.variable, temporary->c_str(), TRUE);
    LogLine({"cannot use the folder ", folder, " (", place.variable, "): ", g_strerror(problem),
             "; using ", *temporary, " for this run"});
  }
}

std::optional<std::string> ReplacedProgramFolder(BaseFolder base) {
  for (const Replacement& replacement : replacements) {
    if (replacement.place->base != base) continue;
    g_autofree gchar* folder = g_build_filename(replacement.folder.c_str(), "kelvarin", nullptr);
    return std::string(folder);
  }
  return std::nullopt;
}

std::optional<std::string> MakeTemporaryFolder() {
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* folder = g_dir_make_tmp("kelvarin-XXXXXX", &error);
  if (!folder) {
    LogLine({"cannot make a temporary folder: ", error->message});
    return std::nullopt;
  }
  temporary_folders.emplace_back(folder);
  return temporary_folders.back();
}

void LeaveReplacedFoldersBehind(GAppLaunchContext* launch) {
  for (const Replacement& replacement : replacements) {
    if (replacement.value) {
      g_app_launch_context_setenv(launch, replacement.place->variable, replacement.value->c_str());
    } else {
      g_app_launch_context_unsetenv(launch, replacement.place->variable);
    }
  }
}

void RemoveTemporaryFolders() {
  for (const std::string& folder : temporary_folders) {
    nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  temporary_folders.clear();
}

}  // namespace platform::gtk
