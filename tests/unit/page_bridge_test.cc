// What the program takes of page script's reports: navigations of each frame and window.external
// calls with the frame that made them, read from a copy of the script message, and what it
// refuses (odd shapes, missing members, text and lists over their limits).
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/api/page_bridge.h"

namespace {

using platform::kMaxAncestorOrigins;
using platform::kMaxExternalArgs;
using platform::kMaxPageText;
using platform::Message;
using platform::MessageKind;
using platform::PageRefusal;
using platform::PageReport;
using platform::PageValue;
using platform::ReadExternalCall;
using platform::ReadNavigationReport;
using platform::ScriptCaller;
using platform::ScriptValue;
using Kind = ScriptValue::Kind;

// Builders for PageValue trees, one per alternative of PageValue, so each case reads as the shape
// script would send.
PageValue Text(std::string text) {
  return {std::move(text)};
}
PageValue Flag(bool flag) {
  return {flag};
}
PageValue Number(double number) {
  return {number};
}
PageValue Null() {
  return {};
}
// LongText marks text left out of the copy for its length. Uncopied marks a value the copy did not
// carry. The cases below show that what the reader makes of them depends on where they sit: too
// many arguments or ancestors, too long, a failed conversion, or malformed.
PageValue LongText() {
  return {PageValue::LongText{}};
}
PageValue Uncopied() {
  return {PageValue::Uncopied{}};
}
PageValue List(PageValue::List items) {
  return {std::move(items)};
}
PageValue Object(PageValue::Object members) {
  return {std::move(members)};
}
// A list of `count` copies of one text, used to reach the ancestor limit exactly and to go one
// past it.
PageValue Texts(std::size_t count, const std::string& text) {
  return List(PageValue::List(count, Text(text)));
}
// An argument as script tags it: an object with its kind and, for kinds that carry one, its text.
PageValue Tagged(const std::string& kind) {
  return Object({{"kind", Text(kind)}});
}
PageValue Tagged(const std::string& kind, PageValue text) {
  return Object({{"kind", Text(kind)}, {"text", std::move(text)}});
}

// Text of exactly kMaxPageText bytes is accepted in every place tested, while one byte more is
// refused or fails conversion. Each limit case uses this pair.
const std::string kAtLimit(kMaxPageText, 'u');
const std::string kOverLimit(kMaxPageText + 1, 'u');
constexpr char kLauncher[] = "http://launcher.example.test";
constexpr char kGame[] = "http://game.example.test/play";
// What the launcher's window.external offers.
const std::vector<platform::ExternalMethod> kOffered = {{"outLink", 2}};

// A call of outLink from a frame of the launcher's site, as our script world reports it.
PageValue::Object Call(PageValue::List args) {
  // Holds every member a call report needs: kind, method, argument list, top flag, origin and
  // ancestors. Tests remove or replace one member at a time to reach each refusal.
  return {{"kind", Text("external")},
          {"method", Text("outLink")},
          {"args", List(std::move(args))},
          {"top", Flag(false)},
          {"origin", Text("http://passport.example.test")},
          {"ancestors", List({Text(kLauncher)})}};
}
// The default call sends two string arguments.
PageValue::Object Call() {
  return Call({Tagged("string", Text("kelvarin")), Tagged("string", Text(kGame))});
}

// `members` with `name` replaced by `value`, or without it when `value` is nothing.
PageValue With(PageValue::Object members, const std::string& name, std::optional<PageValue> value) {
  // Erasing first lets emplace act as a replacement. Emplace alone would keep the old value of a
  // member already present.
  members.erase(name);
  if (value) members.emplace(name, std::move(*value));
  return Object(std::move(members));
}

// The call that `report` gives, or a failure naming the refusal.
const Message* CallOf(const PageReport& report) {
  // On a refusal, this records a non-fatal failure and returns null, so a loop can go on to the
  // next case. The refusal is printed as its number. On success it also checks the kind and
  // method.
  const auto* message = std::get_if<Message>(&report);
  if (!message) {
    ADD_FAILURE() << "refused: " << static_cast<int>(std::get<PageRefusal>(report));
    return nullptr;
  }
  EXPECT_EQ(message->kind, MessageKind::kExternalCall);
  EXPECT_EQ(message->method, "outLink");
  return message;
}

// Each case is sent as the second argument, after a fixed string, so the comparison also shows
// that argument order is kept. Kinds that carry no text drop any text given. Text over the limit,
// or too long to copy, turns only that argument into kConversionFailed rather than refusing the
// call.
TEST(PageBridgeTest, EachArgumentKindBecomesItsScriptValue) {
  struct Case {
    const char* what;
    PageValue tagged;
    ScriptValue expected;
  };
  const Case cases[] = {
      {"undefined", Tagged("undefined"), {Kind::kUndefined, ""}},
      {"null", Tagged("null"), {Kind::kNull, ""}},
      {"failed conversion", Tagged("failed"), {Kind::kConversionFailed, ""}},
      {"string", Tagged("string", Text(kGame)), {Kind::kString, kGame}},
      {"empty string", Tagged("string", Text("")), {Kind::kString, ""}},
      {"number", Tagged("number", Text("-1.5")), {Kind::kNumber, "-1.5"}},
      {"boolean", Tagged("boolean", Text("true")), {Kind::kBoolean, "true"}},
      {"object", Tagged("object", Text("[object Object]")), {Kind::kObject, "[object Object]"}},
      {"text of kinds without one is ignored", Tagged("null", Text("x")), {Kind::kNull, ""}},
      {"text at the limit", Tagged("string", Text(kAtLimit)), {Kind::kString, kAtLimit}},
      {"text over the limit", Tagged("string", Text(kOverLimit)), {Kind::kConversionFailed, ""}},
      {"text too long to copy", Tagged("object", LongText()), {Kind::kConversionFailed, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PageReport report =
        ReadExternalCall(Object(Call({Tagged("string", Text("tag")), c.tagged})), kOffered);
    if (const Message* call = CallOf(report)) {
      const std::vector<ScriptValue> expected = {{Kind::kString, "tag"}, c.expected};
      EXPECT_EQ(call->args, expected);
    }
  }
}

// Each case overrides only some members of the default call, and insert_or_assign replaces those.
// The expected caller therefore keeps the defaults for the rest: the opaque-origin case still has
// the launcher as its one ancestor. The origin "null" is handed on as text, not refused.
TEST(PageBridgeTest, TheCallerIsHandedOnAsOurWorldReportedIt) {
  struct Case {
    const char* what;
    PageValue::Object report;
    ScriptCaller expected;
  };
  // Exactly kMaxAncestorOrigins entries are accepted. One more is refused with kTooManyAncestors
  // in OddCallsAreRefused.
  const std::vector<std::string> deepest(kMaxAncestorOrigins, kLauncher);
  const Case cases[] = {
      {"frame", Call(), {false, "http://passport.example.test", {kLauncher}}},
      {"top document",
       {{"top", Flag(true)}, {"origin", Text(kLauncher)}, {"ancestors", List({})}},
       {true, kLauncher, {}}},
      {"opaque origin", {{"origin", Text("null")}}, {false, "null", {kLauncher}}},
      {"ancestors in order",
       {{"ancestors", List({Text("http://www.example.test"), Text(kLauncher)})}},
       {false, "http://passport.example.test", {"http://www.example.test", kLauncher}}},
      {"as many ancestors as taken",
       {{"ancestors", Texts(kMaxAncestorOrigins, kLauncher)}},
       {false, "http://passport.example.test", deepest}},
      {"origin at the limit", {{"origin", Text(kAtLimit)}}, {false, kAtLimit, {kLauncher}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageValue::Object report = Call();
    for (const auto& [name, value] : c.report) report.insert_or_assign(name, value);
    const PageReport read = ReadExternalCall(Object(report), kOffered);
    if (const Message* call = CallOf(read)) {
      EXPECT_EQ(call->caller.top_document, c.expected.top_document);
      EXPECT_EQ(call->caller.origin, c.expected.origin);
      EXPECT_EQ(call->caller.ancestor_origins, c.expected.ancestor_origins);
    }
  }
}

// The method must equal one of the offered names. "open" is taken when offered and refused with
// kUnknownMethod against kOffered, and an empty offer refuses even outLink.
TEST(PageBridgeTest, ACallNamesOneOfTheMethodsOffered) {
  const std::vector<platform::ExternalMethod> offered = {{"outLink", 2}, {"open", 1}};
  PageValue::Object open = Call();
  open.insert_or_assign("method", Text("open"));
  const PageReport read = ReadExternalCall(Object(open), offered);
  ASSERT_TRUE(std::holds_alternative<Message>(read));
  EXPECT_EQ(std::get<Message>(read).method, "open");
  EXPECT_EQ(std::get<PageRefusal>(ReadExternalCall(Object(open), kOffered)),
            PageRefusal::kUnknownMethod);
  EXPECT_EQ(std::get<PageRefusal>(ReadExternalCall(Object(Call()), {})),
            PageRefusal::kUnknownMethod);
}

// The number of arguments is not tied to the method. Zero, one and kMaxExternalArgs are all read,
// while kMaxExternalArgs + 1 is refused in OddCallsAreRefused.
TEST(PageBridgeTest, CallsTakeAsManyArgumentsAsScriptSent) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, kMaxExternalArgs}) {
    SCOPED_TRACE(count);
    const PageValue::List args(count, Tagged("number", Text("7")));
    const PageReport report = ReadExternalCall(Object(Call(args)), kOffered);
    if (const Message* call = CallOf(report)) {
      EXPECT_EQ(call->args, std::vector<ScriptValue>(count, {Kind::kNumber, "7"}));
    }
  }
}

// Each case breaks one member of an otherwise valid call, so each refusal is tied to that member.
// A missing or wrongly typed kind gives kNotAReport, and any method not offered gives
// kUnknownMethod, even one differing only in letter case. Over-long text in the frame's origin or
// ancestors refuses the whole call with kTextTooLong. Over-long argument text only becomes
// kConversionFailed.
TEST(PageBridgeTest, OddCallsAreRefused) {
  struct Case {
    const char* what;
    PageValue report;
    PageRefusal refusal;
  };
  // One more than kMaxExternalArgs, all of a valid kind, so only the count can be at fault.
  const PageValue::List too_many_args(kMaxExternalArgs + 1, Tagged("undefined"));
  const Case cases[] = {
      // Not a call at all.
      {"null", Null(), PageRefusal::kNotAReport},
      {"a string", Text("external"), PageRefusal::kNotAReport},
      {"a list", List({Text("external")}), PageRefusal::kNotAReport},
      {"a navigation", With(Call(), "kind", Text("navigate")), PageRefusal::kNotAReport},
      {"no kind", With(Call(), "kind", std::nullopt), PageRefusal::kNotAReport},
      {"kind of another type", With(Call(), "kind", Flag(true)), PageRefusal::kNotAReport},
      // Another method.
      {"another method", With(Call(), "method", Text("open")), PageRefusal::kUnknownMethod},
      {"method in another case", With(Call(), "method", Text("outlink")),
       PageRefusal::kUnknownMethod},
      {"no method", With(Call(), "method", std::nullopt), PageRefusal::kUnknownMethod},
      {"method of another type", With(Call(), "method", Number(1)), PageRefusal::kUnknownMethod},
      // Arguments.
      {"no arguments list", With(Call(), "args", std::nullopt), PageRefusal::kMalformed},
      {"arguments of another type", With(Call(), "args", Text("kelvarin")),
       PageRefusal::kMalformed},
      {"arguments as an object", With(Call(), "args", Tagged("string", Text(kGame))),
       PageRefusal::kMalformed},
      {"one argument too many", Object(Call(too_many_args)), PageRefusal::kTooManyArguments},
      {"too many arguments to copy", With(Call(), "args", Uncopied()),
       PageRefusal::kTooManyArguments},
      {"an untagged argument", Object(Call({Text(kGame)})), PageRefusal::kMalformed},
      {"a null argument", Object(Call({Null()})), PageRefusal::kMalformed},
      {"an argument of an unknown kind", Object(Call({Tagged("symbol", Text("s"))})),
       PageRefusal::kMalformed},
      {"an argument without its kind", Object(Call({Object({{"text", Text(kGame)}})})),
       PageRefusal::kMalformed},
      {"an argument whose kind is too long", Object(Call({Object({{"kind", LongText()}})})),
       PageRefusal::kMalformed},
      {"a string argument without text", Object(Call({Tagged("string")})), PageRefusal::kMalformed},
      {"an argument whose text is a number", Object(Call({Tagged("number", Number(42))})),
       PageRefusal::kMalformed},
      {"an argument whose text is nested too deep", Object(Call({Tagged("object", Uncopied())})),
       PageRefusal::kMalformed},
      // The calling frame.
      {"no top flag", With(Call(), "top", std::nullopt), PageRefusal::kMalformed},
      {"top flag as text", With(Call(), "top", Text("true")), PageRefusal::kMalformed},
      {"no origin", With(Call(), "origin", std::nullopt), PageRefusal::kMalformed},
      {"null origin", With(Call(), "origin", Null()), PageRefusal::kMalformed},
      {"origin of another type", With(Call(), "origin", List({Text(kLauncher)})),
       PageRefusal::kMalformed},
      {"origin over the limit", With(Call(), "origin", Text(kOverLimit)),
       PageRefusal::kTextTooLong},
      {"origin too long to copy", With(Call(), "origin", LongText()), PageRefusal::kTextTooLong},
      {"no ancestors", With(Call(), "ancestors", std::nullopt), PageRefusal::kMalformed},
      {"ancestors as text", With(Call(), "ancestors", Text(kLauncher)), PageRefusal::kMalformed},
      {"an ancestor of another type", With(Call(), "ancestors", List({Null()})),
       PageRefusal::kMalformed},
      {"an ancestor over the limit", With(Call(), "ancestors", List({Text(kOverLimit)})),
       PageRefusal::kTextTooLong},
      {"one ancestor too many",
       With(Call(), "ancestors", Texts(kMaxAncestorOrigins + 1, kLauncher)),
       PageRefusal::kTooManyAncestors},
      {"too many ancestors to copy", With(Call(), "ancestors", Uncopied()),
       PageRefusal::kTooManyAncestors},
  };
  // ASSERT ends the test at the first report that is not a refusal, since std::get below would
  // throw on it.
  for (const Case& c : cases) {
    const PageReport report = ReadExternalCall(c.report, kOffered);
    ASSERT_TRUE(std::holds_alternative<PageRefusal>(report)) << c.what;
    EXPECT_EQ(std::get<PageRefusal>(report), c.refusal) << c.what;
  }
}

// A navigation needs only kind, top and url, and an empty url is accepted. The url's limit follows
// the same pair as elsewhere. Over-long or too-long-to-copy text gives kTextTooLong, while an
// uncopied url gives kMalformed. A call report is refused as kNotAReport because its kind is not
// navigate.
TEST(PageBridgeTest, NavigationsOfEachFrameAndWhatIsRefused) {
  using Navigated = std::pair<bool, std::string>;  // the frame is the top document; its URL
  const PageValue::Object navigation = {
      {"kind", Text("navigate")}, {"top", Flag(true)}, {"url", Text(kGame)}};
  struct Case {
    const char* what;
    PageValue report;
    std::variant<Navigated, PageRefusal> expected;
  };
  const Case cases[] = {
      {"top document", Object(navigation), Navigated{true, kGame}},
      {"frame", With(navigation, "top", Flag(false)), Navigated{false, kGame}},
      {"empty address", With(navigation, "url", Text("")), Navigated{true, ""}},
      {"address at the limit", With(navigation, "url", Text(kAtLimit)), Navigated{true, kAtLimit}},
      {"address over the limit", With(navigation, "url", Text(kOverLimit)),
       PageRefusal::kTextTooLong},
      {"address too long to copy", With(navigation, "url", LongText()), PageRefusal::kTextTooLong},
      {"address too late to copy", With(navigation, "url", Uncopied()), PageRefusal::kMalformed},
      {"no address", With(navigation, "url", std::nullopt), PageRefusal::kMalformed},
      {"address of another type", With(navigation, "url", Number(1)), PageRefusal::kMalformed},
      {"no top flag", With(navigation, "top", std::nullopt), PageRefusal::kMalformed},
      {"top flag of another type", With(navigation, "top", Number(1)), PageRefusal::kMalformed},
      {"a call", Object(Call()), PageRefusal::kNotAReport},
      {"null", Null(), PageRefusal::kNotAReport},
      {"a list", List({Text("navigate")}), PageRefusal::kNotAReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PageReport report = ReadNavigationReport(c.report);
    // Refusal cases stop here. The rest must read as kNavigateComplete, with the frame flag and
    // url handed on unchanged.
    if (const auto* refusal = std::get_if<PageRefusal>(&c.expected)) {
      ASSERT_TRUE(std::holds_alternative<PageRefusal>(report));
      EXPECT_EQ(std::get<PageRefusal>(report), *refusal);
      continue;
    }
    const auto& [top, url] = std::get<Navigated>(c.expected);
    const auto* message = std::get_if<Message>(&report);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->kind, MessageKind::kNavigateComplete);
    EXPECT_EQ(message->top_frame, top);
    EXPECT_EQ(message->url, url);
  }
}

}  // namespace

// ReadFrameActivation returns the frame as a ScriptCaller, or nothing. The accepted report has no
// top member, and the frame read back is not the top document. Origin and ancestors are read as in
// a call, including the ancestor limit.
TEST(PageBridgeTest, FrameActivationsNameTheFrameOrAreRefused) {
  const PageValue::Object activation = {{"kind", Text("activation")},
                                        {"origin", Text("http://ads.other.test")},
                                        {"ancestors", List({Text(kLauncher)})}};
  const std::optional<ScriptCaller> frame = platform::ReadFrameActivation(Object(activation));
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->top_document);
  EXPECT_EQ(frame->origin, "http://ads.other.test");
  EXPECT_EQ(frame->ancestor_origins, std::vector<std::string>{kLauncher});

  // Each refused report breaks one member of the accepted one. A bare string is refused too.
  const std::pair<const char*, PageValue> refused[] = {
      {"another kind", With(activation, "kind", Text("external"))},
      {"no origin", With(activation, "origin", std::nullopt)},
      {"origin of another type", With(activation, "origin", Number(1))},
      {"no ancestors", With(activation, "ancestors", std::nullopt)},
      {"too many ancestors",
       With(activation, "ancestors", Texts(kMaxAncestorOrigins + 1, kLauncher))},
      {"no object", Text("activation")},
  };
  for (const auto& [what, report] : refused) {
    EXPECT_FALSE(platform::ReadFrameActivation(report)) << what;
  }
}
