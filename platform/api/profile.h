// Reading INI ("private profile") files with the original platform's rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of the INI file at `path`, or `default_value` when the file,
// the section or the key is missing or the file cannot be read. Section and key names match
// without regard to ASCII case and the first match wins; blanks around names and values are
// trimmed; a value enclosed in matching single or double quotes loses them; lines starting
// with ';' are comments. The file may be UTF-8 (with or without BOM) or UTF-16 with a BOM.
// The result holds at most `buffer_chars` - 1 characters (code points), as a buffer of that
// many characters with its terminating NUL would; it is UTF-8.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::size_t buffer_chars,
                                    const std::string& path);

}  // namespace platform
