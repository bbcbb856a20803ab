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
// bring bytes a terminal would act on.
TEST_P(LogPageTextTest, IsEscapedInsideTheLine) {
  EXPECT_EQ(Logged({"at \"", PageText{GetParam().page}, "\" done"}),
            "kelvarin: at \"" + GetParam().written + "\" done\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LogPageTextTest,
                         testing::Values(PageTextCase{"http://a.test/", "http://a.test/"},
                                         PageTextCase{"x\nkelvarin: forged",
                                                      "x\\nkelvarin: forged"},
                                         PageTextCase{"q\"uote\\", "q\\\"uote\\\\"},
                                         PageTextCase{"\x1b[31mred", "\\033[31mred"},
                                         PageTextCase{"\xc3\xbc", "\\303\\274"}));

TEST(LogTest, LongPageTextIsCutAndSaysSo) {
  const std::string page(300, 'a');
  EXPECT_EQ(Logged({PageText{page}}), "kelvarin: " + std::string(200, 'a') + "...\n");
  EXPECT_EQ(Logged({PageText{page, 10}}), "kelvarin: " + std::string(10, 'a') + "...\n");
}

}  // namespace
