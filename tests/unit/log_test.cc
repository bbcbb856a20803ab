#include <gtest/gtest.h>

#include <string>

#include "platform/api/log.h"

namespace {

using platform::LogLine;
using platform::PageText;

std::string Logged(std::initializer_list<platform::LogPiece> pieces) {
  testing::internal::CaptureStderr();
  LogLine(pieces);
  return testing::internal::GetCapturedStderr();
}

TEST(LogTest, TheProgramsWordsStandAsTheyAre) {
  EXPECT_EQ(Logged({"cannot use the data folder ", "/home/a b/x", ": denied"}),
            "kelvarin: cannot use the data folder /home/a b/x: denied\n");
}

struct PageTextCase {
  std::string page;
  std::string written;
};

class LogPageTextTest : public testing::TestWithParam<PageTextCase> {};

// Text a page chose can neither start lines of its own, nor close the quotes around it, nor
// bring bytes a terminal would act on; what a reader can read stays readable.
TEST_P(LogPageTextTest, IsEscapedInsideTheLine) {
  EXPECT_EQ(Logged({"at \"", PageText{GetParam().page}, "\" done"}),
            "kelvarin: at \"" + GetParam().written + "\" done\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogPageTextTest,
    testing::Values(PageTextCase{"http://a.test/", "http://a.test/"},
                    PageTextCase{"x\nkelvarin: forged", "x\\nkelvarin: forged"},
                    PageTextCase{"q\"uote\\", "q\\\"uote\\\\"},
                    PageTextCase{"\x1b[31mred", "\\033[31mred"},
                    PageTextCase{"\t\r\x7f", "\\t\\r\\177"},
                    // valid UTF-8: as it is
                    PageTextCase{"\xc3\xbc", "\xc3\xbc"},
                    PageTextCase{"\xe2\x80\x9c\xe5\x90\xaf\xe5\x8a\xa8\xe2\x80\x9d",
                                 "\xe2\x80\x9c\xe5\x90\xaf\xe5\x8a\xa8\xe2\x80\x9d"},
                    PageTextCase{"\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},
                    // C1 control, right-to-left override, line separator
                    PageTextCase{"a\xc2\x85!", "a\\u0085!"},
                    PageTextCase{"\xe2\x80\xaegnp.exe", "\\u202egnp.exe"},
                    PageTextCase{"x\xe2\x80\xa8y", "x\\u2028y"},
                    // not UTF-8: stray, overlong, surrogate, cut short
                    PageTextCase{"\xff\x80", "\\377\\200"}, PageTextCase{"\xc0\xaf", "\\300\\257"},
                    PageTextCase{"\xed\xa0\x80", "\\355\\240\\200"},
                    PageTextCase{"ok\xe5\x90", "ok\\345\\220"}));

TEST(LogTest, LongPageTextIsCutAndSaysSo) {
  const std::string page(300, 'a');
  EXPECT_EQ(Logged({PageText{page}}), "kelvarin: " + std::string(200, 'a') + "...\n");
  EXPECT_EQ(Logged({PageText{page, 10}}), "kelvarin: " + std::string(10, 'a') + "...\n");
}

TEST(LogTest, TheCutFallsBetweenCharacters) {
  // "启动" is 6 bytes: a cut at 4 keeps the first character whole and leaves out the second.
  EXPECT_EQ(Logged({PageText{"\xe5\x90\xaf\xe5\x8a\xa8", 4}}), "kelvarin: \xe5\x90\xaf...\n");
  EXPECT_EQ(Logged({PageText{"\xe5\x90\xaf\xe5\x8a\xa8", 6}}),
            "kelvarin: \xe5\x90\xaf\xe5\x8a\xa8\n");
}

}  // namespace
