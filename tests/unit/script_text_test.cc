// The text that values passed from page script stand for, and the game window's title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tz_game_dlg.h"
#include "launcher/script_text.h"

namespace {

using Kind = platform::ScriptValue::Kind;

// Only string, number, boolean and object values give their text; undefined, null and failed
// conversions give empty text whatever text they carry.
TEST(ScriptValueText, TextOfEachKindOfValue) {
  struct Case {
    platform::ScriptValue value;
    std::string expected;
  };
  // The 12-byte string with an embedded NUL yields only the part before it, before.
  const std::vector<Case> cases = {
      {{Kind::kString, "http://game.example/play"}, "http://game.example/play"},
      {{Kind::kNumber, "42"}, "42"},
      {{Kind::kNumber, "-1.5"}, "-1.5"},
      {{Kind::kBoolean, "true"}, "true"},
      {{Kind::kObject, "[object Object]"}, "[object Object]"},
      {{Kind::kUndefined, "ignored"}, ""},
      {{Kind::kNull, "ignored"}, ""},
      {{Kind::kConversionFailed, "ignored"}, ""},
      {{Kind::kString, std::string("before\0after", 12)}, "before"},
      {{Kind::kString, ""}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptValueText(c.value), c.expected) << static_cast<int>(c.value.kind);
  }
}

// The label and 服 appear only when the label is non-empty. The all-digit label 12 gains an s in
// front, while labels with letters are used as given.
TEST(ComposeGameTitle, NameThenOptionalServerLabelThenKeyHint) {
  const std::string hint = "  【F5刷新】【F11全屏】【F12最小托盘】";
  EXPECT_EQ(ComposeGameTitle(""), "Kelvarin" + hint);
  EXPECT_EQ(ComposeGameTitle("12"), "Kelvarins12服" + hint);
  EXPECT_EQ(ComposeGameTitle("S3"), "KelvarinS3服" + hint);
  EXPECT_EQ(ComposeGameTitle("east s1"), "Kelvarineast s1服" + hint);
}

}  // namespace
