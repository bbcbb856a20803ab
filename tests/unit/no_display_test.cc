/*
 * Checks the message `NoDisplayText` builds when no display can be opened. Its `DisplaySettings`
 * input holds three strings, in the order the cases give them: WAYLAND_DISPLAY, DISPLAY and
 * GDK_BACKEND. Each case pairs the settings with only the middle of the message, and the test adds
 * the fixed lead and tail around it. So the cases differ only in how each variable is reported:
 * unset, tried and unanswered, or not tried.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/api/no_display.h"

namespace {

using platform::DisplaySettings;
using platform::NoDisplayText;

// One row: the three settings, each null when unset, and the expected middle of the message.
struct NoDisplayCase {
  DisplaySettings settings;
  std::string text;
};

class NoDisplayTextTest : public testing::TestWithParam<NoDisplayCase> {};

// Both variables are named, with what was tried for each, whichever are set.
TEST_P(NoDisplayTextTest, NamesBothVariablesAndWhatWasTried) {
  EXPECT_EQ(NoDisplayText(GetParam().settings),
            "cannot open a display: " + GetParam().text +
                ". The program needs a graphical session, Wayland or X11");
}

// An empty string counts as unset, just like null, as the fourth case shows. A set GDK_BACKEND is
// quoted at the end. A backend naming neither Wayland nor X11 leaves both variables untried, while
// a list naming both, or "*", tries both. Control bytes in a value come out escaped, as in the
// last case.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplayTextTest,
    testing::Values(
        NoDisplayCase{{},
                      "WAYLAND_DISPLAY is not set and no compositor answers at wayland-0; "
                      "DISPLAY is not set"},
        NoDisplayCase{{"wayland-1", nullptr, nullptr},
                      "no Wayland compositor answers at WAYLAND_DISPLAY=\"wayland-1\"; "
                      "DISPLAY is not set"},
        NoDisplayCase{{nullptr, ":5", nullptr},
                      "WAYLAND_DISPLAY is not set and no compositor answers at wayland-0; "
                      "no X server answers at DISPLAY=\":5\""},
        NoDisplayCase{{"", "", ""},
                      "WAYLAND_DISPLAY is not set and no compositor answers at wayland-0; "
                      "DISPLAY is not set"},
        // GDK_BACKEND leaves one out, or both.
        NoDisplayCase{{"wayland-0", ":0", "x11"},
                      "WAYLAND_DISPLAY=\"wayland-0\" was not tried; no X server answers at "
                      "DISPLAY=\":0\" (GDK_BACKEND=\"x11\")"},
        NoDisplayCase{{nullptr, ":0", "wayland"},
                      "WAYLAND_DISPLAY is not set and no compositor answers at wayland-0; "
                      "DISPLAY=\":0\" was not tried (GDK_BACKEND=\"wayland\")"},
        NoDisplayCase{{"w", ":1", "broadway"},
                      "WAYLAND_DISPLAY=\"w\" was not tried; DISPLAY=\":1\" was not tried "
                      "(GDK_BACKEND=\"broadway\")"},
        NoDisplayCase{{"w", nullptr, "x11,wayland"},
                      "no Wayland compositor answers at WAYLAND_DISPLAY=\"w\"; DISPLAY is not set "
                      "(GDK_BACKEND=\"x11,wayland\")"},
        NoDisplayCase{{nullptr, "\x1b]0;x\n", "*"},
                      "WAYLAND_DISPLAY is not set and no compositor answers at wayland-0; "
                      "no X server answers at DISPLAY=\"\\033]0;x\\n\" (GDK_BACKEND=\"*\")"}));

}  // namespace
