// A small INI reader with the rules of the original platform's private-profile call.
//
// Hostile or damaged files give a sound result rather than a failure:
// - Only a regular file is read. A missing or unreadable file, a directory, a FIFO or a device
//   in its place reads as missing, so the caller gets its default. The file is opened without
//   blocking, so a FIFO cannot stall the caller.
// - At most kMaxProfileBytes (4 MiB) are read; anything beyond is ignored as if the file
//   ended there. A settings file is a few hundred bytes, so the cap only bounds the memory a
//   damaged or hostile file can take.
// - A NUL byte (or a UTF-16 NUL unit) ends the text of its line: the rest of that line is
//   ignored. This keeps what a reader of NUL-terminated text would see, so a value never
//   carries a NUL.
// - Invalid UTF-8, and unpaired surrogates or an odd trailing byte in UTF-16, become U+FFFD
//   (or are dropped, for the odd byte), so the result is always valid UTF-8.
// - Lines of any length are handled; a long value is cut like any other.
// - A line ends at LF, CRLF or a lone CR (files saved with old Mac line ends, or a stray CR
//   inside a CRLF file); a Ctrl-Z (0x1A) that DOS editors left at the end of a file is no text.
// - An empty section or key name (`[]`, `=v`) is a name like any other and matches nothing
//   asked for.
#include "platform/api/profile.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;
constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kLineEnds = "\r\n";
constexpr char kEndOfFileMark = '\x1A';
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Owns a file descriptor and closes it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The first kMaxProfileBytes of the regular file at `path`, or nothing when it cannot be read.
std::optional<std::string> ReadCapped(const std::string& path) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat status {};
  if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  std::string bytes;
  char chunk[64 * 1024];
  while (bytes.size() < kMaxProfileBytes) {
    ssize_t count =
        read(file.get(), chunk, std::min(sizeof chunk, kMaxProfileBytes - bytes.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  return bytes;
}

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-16 text (without its BOM) as UTF-8. An unpaired surrogate becomes U+FFFD and an odd
// trailing byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  auto unit_at = [&](std::size_t index) -> char32_t {
    auto byte = [&](std::size_t offset) {
      return static_cast<char32_t>(static_cast<unsigned char>(bytes[index * 2 + offset]));
    };
    return big_endian ? (byte(0) << 8 | byte(1)) : (byte(1) << 8 | byte(0));
  };
  const std::size_t units = bytes.size() / 2;
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = unit_at(i);
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unit_at(i + 1))) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (unit_at(++i) - 0xDC00);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      unit = 0xFFFD;
    }
    char encoded[6];
    out.append(encoded, static_cast<std::size_t>(g_unichar_to_utf8(unit, encoded)));
  }
  return out;
}

// The file's text as UTF-8 bytes (not yet validated), without its byte-order mark and without
// end-of-file marks after the last line.
std::string DecodeText(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with(kUtf16LeBom)) {
    text = Utf16ToUtf8(bytes.substr(2), false);
  } else if (bytes.starts_with(kUtf16BeBom)) {
    text = Utf16ToUtf8(bytes.substr(2), true);
  } else {
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    text = bytes;
  }
  while (text.ends_with(kEndOfFileMark)) text.pop_back();
  return text;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Empty views may carry a null pointer, which GLib's comparison refuses: they are settled here.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view StripMatchingQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The name of a "[name]" section header line, or nothing when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::size_t close = line.find(']');
  if (!line.starts_with('[') || close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// The raw value of the first `key` inside a section named `section`, searching every such
// section in file order; keys before the first section header belong to none.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
  bool in_section = false;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(kLineEnds);
    std::string_view line = text.substr(0, end);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text.substr(end).starts_with("\r\n")) ++next;
    text.remove_prefix(next);
    line = Trim(line.substr(0, line.find('\0')));
    if (line.empty() || line.front() == ';') continue;
    if (auto name = SectionName(line)) {
      in_section = EqualsIgnoringAsciiCase(*name, section);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (in_section && equals != std::string_view::npos &&
        EqualsIgnoringAsciiCase(Trim(line.substr(0, equals)), key)) {
      return StripMatchingQuotes(Trim(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

// `text` as valid UTF-8, each byte that starts no valid sequence replaced by U+FFFD.
std::string MakeValidUtf8(std::string_view text) {
  if (text.empty()) return {};
  g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  return valid;
}

// The first `max_code_points` code points of valid UTF-8 `text`.
std::string CutToCodePoints(std::string text, std::size_t max_code_points) {
  std::size_t code_points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_code_point = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_code_point && code_points++ == max_code_points) {
      text.resize(i);
      break;
    }
  }
  return text;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::size_t buffer_chars,
                                    const std::string& path) {
  std::string value(default_value);
  if (std::optional<std::string> bytes = ReadCapped(path)) {
    const std::string text = DecodeText(*bytes);
    if (std::optional<std::string_view> found = FindValue(text, section, key)) {
      value = MakeValidUtf8(*found);
    }
  }
  return CutToCodePoints(std::move(value), buffer_chars == 0 ? 0 : buffer_chars - 1);
}

}  // namespace platform
