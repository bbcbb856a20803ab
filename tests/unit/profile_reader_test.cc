#include "platform/api/profile.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using namespace std::string_literals;

constexpr std::string_view kDefault = "error";
constexpr std::size_t kBuffer = 512;

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// `text` as UTF-16 bytes in the given order, after their byte-order mark.
std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// A fresh directory for one test, removed with everything in it afterwards.
class ProfileFileTest : public testing::Test {
 protected:
  ProfileFileTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "profile-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~ProfileFileTest() override { std::filesystem::remove_all(dir_); }

  std::string Write(std::string_view bytes) {
    std::ofstream(path(), std::ios::binary) << bytes;
    return path();
  }
  std::string path() const { return (dir_ / "config.ini").string(); }
  std::string Read(std::string_view section, std::string_view key,
                   std::size_t buffer = kBuffer) const {
    return platform::GetPrivateProfileString(section, key, kDefault, buffer, path());
  }

 private:
  std::filesystem::path dir_;
};

struct ProfileCase {
  const char* name;
  std::string file;
  std::string key;
  std::string expected;
  std::size_t buffer = kBuffer;
};

class ProfileRuleTest : public ProfileFileTest, public testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileRuleTest, ReadsValueOfSectionQn) {
  const ProfileCase& c = GetParam();
  // As under G_DEBUG=fatal-criticals: a GLib call refusing its arguments ends the test.
  const GLogLevelFlags was_fatal =
      g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
  Write(c.file);
  const std::string value = Read("qn", c.key, c.buffer);
  EXPECT_EQ(value, c.expected);
  EXPECT_TRUE(g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr));
  g_log_set_always_fatal(was_fatal);
}

std::string Garbage(std::size_t size) {
  std::mt19937 generator(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(byte(generator));
  return out;
}

const std::string kE = "\xC3\xA9";  // U+00E9 in UTF-8
const std::string kFffd = "\xEF\xBF\xBD";
const std::string kLongLine = Repeat("x", 1 << 20);

INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileRuleTest,
    testing::Values(
        ProfileCase{"Plain", "[qn]\nclient_web=http://a/b\n", "client_web", "http://a/b"},
        ProfileCase{"KeyInCapitals", "[qn]\nCLIENT_WEB=v\n", "client_web", "v"},
        ProfileCase{"SectionInCapitals", "[QN]\nk=v\n", "k", "v"},
        ProfileCase{"FirstKeyWins", "[qn]\nk=1\nK=2\n", "k", "1"},
        ProfileCase{"FirstKeyAcrossRepeatedSections", "[qn]\nk=1\n[QN]\nk=2\n", "k", "1"},
        ProfileCase{"KeyInRepeatedSection", "[qn]\na=1\n[x]\nk=0\n[qn]\nk=2\n", "k", "2"},
        ProfileCase{"OtherSectionIgnored", "[other]\nk=1\n[qn]\n", "k", "error"},
        ProfileCase{"KeyBeforeAnySectionIgnored", "k=1\n[qn]\n", "k", "error"},
        ProfileCase{"SectionPrefixNoMatch", "[qnx]\nk=1\n", "k", "error"},
        ProfileCase{"KeyPrefixNoMatch", "[qn]\nkk=1\n", "k", "error"},
        ProfileCase{"DoubleQuotes", "[qn]\nk=\"a b\"\n", "k", "a b"},
        ProfileCase{"SingleQuotes", "[qn]\nk='a'\n", "k", "a"},
        ProfileCase{"BlanksInsideQuotesKept", "[qn]\nk=\" a \"\n", "k", " a "},
        ProfileCase{"MismatchedQuotesKept", "[qn]\nk=\"a'\n", "k", "\"a'"},
        ProfileCase{"OpeningQuoteOnlyKept", "[qn]\nk=\"a\n", "k", "\"a"},
        ProfileCase{"LoneQuoteKept", "[qn]\nk=\"\n", "k", "\""},
        ProfileCase{"InnerQuotesKept", "[qn]\nk=a\"b\"\n", "k", "a\"b\""},
        ProfileCase{"BlanksTrimmed", " \t[ qn ] \n \t k \t= \t v w \t\n", "k", "v w"},
        ProfileCase{"CommentLine", "[qn]\n;k=commented\n  ; k=indented\nk=real\n", "k", "real"},
        ProfileCase{"SemicolonInValueKept", "[qn]\nk=a ;b\n", "k", "a ;b"},
        ProfileCase{"EqualsInValueKept", "[qn]\nk=a=b\n", "k", "a=b"},
        ProfileCase{"LineWithoutEqualsIgnored", "[qn]\nk\nk=v\n", "k", "v"},
        ProfileCase{"MissingSection", "[other]\nk=1\n", "k", "error"},
        ProfileCase{"MissingKey", "[qn]\nother=1\n", "k", "error"},
        ProfileCase{"EmptyFile", "", "k", "error"},
        ProfileCase{"EmptyValue", "[qn]\nk=\n", "k", ""},
        ProfileCase{"BlankValue", "[qn]\nk=  \t\n", "k", ""},
        ProfileCase{"ValueError", "[qn]\nk=error\n", "k", "error"},
        ProfileCase{"LastLineWithoutNewline", "[qn]\nk=v", "k", "v"},
        ProfileCase{"Crlf", "[qn]\r\nk=v\r\nz=w\r\n", "k", "v"},
        ProfileCase{"LoneCrEndsLines", "[qn]\rk=v\rz=w\r", "k", "v"},
        ProfileCase{"LoneCrLastKey", "[other]\rk=1\r[qn]\rz=w\rk=2", "k", "2"},
        ProfileCase{"StrayCrInCrlfFile", "[qn]\r\nz=w\rk=v\r\n", "k", "v"},
        ProfileCase{"CrCrLfIsTwoLineEnds", "[qn]\r\r\nk=v\r\r\n", "k", "v"},
        ProfileCase{"Utf16LoneCr", Utf16(u"[qn]\rk=v\r", false), "k", "v"},
        ProfileCase{"CtrlZAtEndIgnored", "[qn]\r\nk=v\x1A", "k", "v"},
        ProfileCase{"CtrlZAfterLastLineIgnored", "[qn]\r\nk=v\r\n\x1A", "k", "v"},
        ProfileCase{"Utf16CtrlZAtEndIgnored", Utf16(u"[qn]\r\nk=v\x1A", false), "k", "v"},
        ProfileCase{"CtrlZInsideValueKept",
                    "[qn]\nk=a\x1A"
                    "b\n",
                    "k",
                    "a\x1A"
                    "b"},
        ProfileCase{"EmptySectionName", "[]\nk=1\n[qn]\nk=2\n", "k", "2"},
        ProfileCase{"BlankSectionName", "[ ]\nk=1\n", "k", "error"},
        ProfileCase{"EmptyKeyName", "[qn]\n=v\n = w\nk=x\n", "k", "x"},
        ProfileCase{"EmptyNameAskedFor", "[]\n=u\n[qn]\n=v\n", "", "v"},
        ProfileCase{"Utf8Bom", "\xEF\xBB\xBF[qn]\nk=v\n", "k", "v"},
        ProfileCase{"Utf8Value", "[qn]\nk=\xE5\x8D\xB3" + kE + "\n", "k", "\xE5\x8D\xB3" + kE},
        ProfileCase{"Utf16Le", Utf16(u"[QN]\r\nk = \"v\u00E9\U0001F600\"\r\n", false), "k",
                    "v" + kE + "\xF0\x9F\x98\x80"},
        ProfileCase{"Utf16Be", Utf16(u"[qn]\nk=v\u00E9\n", true), "k", "v" + kE},
        ProfileCase{"LongValueCut", "[qn]\nk=" + Repeat("a", 600) + "\n", "k", Repeat("a", 511)},
        ProfileCase{"CutNeverSplitsACharacter", "[qn]\nk=" + Repeat(kE, 600) + "\n", "k",
                    Repeat(kE, 511)},
        ProfileCase{"SmallBuffer", "[qn]\nk=a" + kE + "c\n", "k", "a" + kE, 3},
        ProfileCase{"DefaultCut", "", "k", "err", 4},
        ProfileCase{"ZeroBuffer", "[qn]\nk=v\n", "k", "", 0},
        // Damaged files.
        ProfileCase{"Garbage", Garbage(64 * 1024), "k", "error"},
        ProfileCase{"GarbageThenSection", Garbage(4096) + "\n[qn]\nk=v\n", "k", "v"},
        ProfileCase{"NulEndsValue", "[qn]\nk=ab\0cd\n"s, "k", "ab"},
        ProfileCase{"NulEndsKeyLine", "[qn]\nk\0=x\nk=y\n"s, "k", "y"},
        ProfileCase{"NulEndsOnlyItsLine", "[qn]\0junk\nk=v\n"s, "k", "v"},
        ProfileCase{"MegabyteLineSkipped", "[qn]\n" + kLongLine + "\nk=v\n", "k", "v"},
        ProfileCase{"MegabyteValueCut", "[qn]\nk=" + kLongLine + "\n", "k", Repeat("x", 511)},
        ProfileCase{"InvalidUtf8Replaced",
                    "[qn]\nk=a\xFF"
                    "b\n",
                    "k", "a" + kFffd + "b"},
        ProfileCase{"InvalidUtf8Cut", "[qn]\nk=" + Repeat("\xFF", 600) + "\n", "k",
                    Repeat(kFffd, 511)},
        ProfileCase{"InvalidUtf8InKeyNoMatch", "[qn]\nk\xC3=1\nk=2\n", "k", "2"},
        ProfileCase{"Utf16LoneSurrogate",
                    Utf16(u"[qn]\nk=a\xD800"
                          "b\n",
                          false),
                    "k", "a" + kFffd + "b"},
        ProfileCase{"Utf16OddTrailingByte", Utf16(u"[qn]\nk=v", false) + "\x41", "k", "v"},
        ProfileCase{"Utf16NulEndsValue", Utf16(u"[qn]\nk=a\0b\n"s, false), "k", "a"}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

TEST_F(ProfileFileTest, OnlyTheFirstMebibytesOfAHugeFileAreRead) {
  Write(";" + Repeat(Repeat("x", 1023) + "\n", 5 * 1024) + "[qn]\nk=v\n");
  EXPECT_EQ(Read("qn", "k"), "error");
}

TEST_F(ProfileFileTest, NoRegularFileGivesDefault) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"Missing", [](const std::string&) {}},
      {"Directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path());
    c.make(path());
    EXPECT_EQ(Read("qn", "k"), "error");
  }
}

TEST_F(ProfileFileTest, UnreadableFileGivesDefault) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
  Write("[qn]\nk=v\n");
  std::filesystem::permissions(path(), std::filesystem::perms::none);
  EXPECT_EQ(Read("qn", "k"), "error");
}

}  // namespace
