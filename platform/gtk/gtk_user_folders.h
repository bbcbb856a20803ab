// The user's base folders for data, cache and settings, as far as the web engine's sandbox
// needs them. The sandbox binds folders below them into each web process (fonts, the font
// cache, the program's own folders) and ends the whole program when a path to bind has something
// other than a folder in it. A base folder that cannot be one (a regular file stands at its path
// or above it) is therefore replaced, for this run, by a private temporary folder, before
// anything reads it: GLib keeps the first answer it gives for each.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

namespace platform::gtk {

enum class BaseFolder { kData, kCache, kConfig };

// Replaces each base folder that cannot be a folder, and says so on stderr. Call first thing,
// before GLib or GTK read any of them.
void ReplaceUnusableBaseFolders();

// The program's own folder ("kelvarin") in the user's `base` folder as the user has it, when
// that base folder was replaced: the folder the program could not use. Nothing otherwise.
std::optional<std::string> ReplacedProgramFolder(BaseFolder base);

// A new private temporary folder, removed when the program ends; nothing when none can be made.
std::optional<std::string> MakeTemporaryFolder();

// Gives programs the launcher starts (the user's browser) the user's own base folders back.
void LeaveReplacedFoldersBehind(GAppLaunchContext* launch);

// Removes the temporary folders made for this run. Call when the program ends.
void RemoveTemporaryFolders();

}  // namespace platform::gtk
