// What the engine's side copies of a script message before the page bridge reads it: within the
// limits on text, lists, nesting and a message's whole text, so that a page cannot make the
// program copy a huge value whole; and only the members a report has.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/api/page_bridge.h"
#include "platform/headless/headless_script_value.h"

namespace {

using platform::kMaxPageListItems;
using platform::kMaxPageMessageText;
using platform::kMaxPageText;
using platform::PageValue;
using platform::PageValueCopier;
using Value = platform::headless::HeadlessScriptValue;

Value SharedText(std::size_t size) {
  return Value(std::make_shared<const std::string>(size, 'x'));
}

Value List(std::size_t count, const Value& item) {
  return Value(Value::Items(count, item));
}

// Whether two copies hold the same.
bool Same(const PageValue& a, const PageValue& b) {
  if (a.value.index() != b.value.index()) return false;
  if (const auto* list = std::get_if<PageValue::List>(&a.value)) {
    const auto& other = std::get<PageValue::List>(b.value);
    return std::ranges::equal(*list, other, Same);
  }
  if (const auto* object = std::get_if<PageValue::Object>(&a.value)) {
    const auto& other = std::get<PageValue::Object>(b.value);
    return std::ranges::equal(*object, other, [](const auto& x, const auto& y) {
      return x.first == y.first && Same(x.second, y.second);
    });
  }
  if (const auto* text = std::get_if<std::string>(&a.value)) {
    return *text == std::get<std::string>(b.value);
  }
  if (const auto* flag = std::get_if<bool>(&a.value)) return *flag == std::get<bool>(b.value);
  if (const auto* number = std::get_if<double>(&a.value)) {
    return *number == std::get<double>(b.value);
  }
  return true;  // null, LongText, Uncopied: nothing more to them
}

const PageValue& MemberOf(const PageValue& object, const std::string& name) {
  return std::get<PageValue::Object>(object.value).at(name);
}

TEST(PageValueCopierTest, CopiesWithinTheLimitsAndMarksWhatItLeaves) {
  struct Case {
    const char* what;
    Value posted;
    PageValue copied;
  };
  const Case cases[] = {
      {"plain values", Value(Value::Items{Value(true), Value(2.5), Value("a"), Value()}),
       PageValue{PageValue::List{{true}, {2.5}, {std::string("a")}, {}}}},
      {"text at the limit", SharedText(kMaxPageText), PageValue{std::string(kMaxPageText, 'x')}},
      {"text past the limit", SharedText(kMaxPageText + 1), PageValue{PageValue::LongText{}}},
      {"a list at the limit", List(kMaxPageListItems, Value(1.0)),
       PageValue{PageValue::List(kMaxPageListItems, PageValue{1.0})}},
      {"a list past the limit", List(kMaxPageListItems + 1, Value(1.0)),
       PageValue{PageValue::Uncopied{}}},
      {"lists nested deeper than a report's",
       Value(
           Value::Items{Value(Value::Items{Value(Value::Items{List(1, Value(1.0)), Value(1.0)})})}),
       PageValue{
           PageValue::List{{PageValue::List{{PageValue::List{{PageValue::Uncopied{}}, {1.0}}}}}}}},
      {"objects give only a report's members",
       Value(Value::Members{{"kind", Value("navigation")}, {"secret", Value("x")}}),
       PageValue{PageValue::Object{{"kind", {std::string("navigation")}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Same(PageValueCopier().Copy(c.posted), c.copied));
  }
}

// A message of many long texts, each within the limit, is copied up to its whole budget only.
TEST(PageValueCopierTest, AMessagesTextStopsAtItsBudget) {
  const std::size_t fitting = kMaxPageMessageText / kMaxPageText;
  const Value rows = List(kMaxPageListItems, List(kMaxPageListItems, SharedText(kMaxPageText)));
  const PageValue copied = PageValueCopier().Copy(Value(Value::Members{{"args", rows}}));
  std::size_t texts = 0;
  std::size_t uncopied = 0;
  for (const PageValue& row : std::get<PageValue::List>(MemberOf(copied, "args").value)) {
    for (const PageValue& item : std::get<PageValue::List>(row.value)) {
      texts += std::holds_alternative<std::string>(item.value);
      uncopied += std::holds_alternative<PageValue::Uncopied>(item.value);
    }
  }
  EXPECT_EQ(texts, fitting);
  EXPECT_EQ(texts + uncopied, kMaxPageListItems * kMaxPageListItems);
  // A copier for the next message has its own budget.
  EXPECT_TRUE(std::holds_alternative<std::string>(PageValueCopier().Copy(SharedText(10)).value));
}

}  // namespace
