#include "platform/api/page_bridge.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {
namespace {

// The name of a report member, checked at compile time against the members the engine's side
// copies: a reader cannot ask for a member that would never arrive.
class ReportMember {
 public:
  // Implicit, so that readers name members by their literals.
  consteval ReportMember(const char* name) : name_(name) {
    bool copied = false;
    for (std::string_view member : kPageReportMembers) copied |= member == name_;
    if (!copied) throw "not in kPageReportMembers";
  }
  std::string_view name() const { return name_; }

 private:
  std::string_view name_;
};

// The members of a report that a reader takes, each checked for its type as it is taken. The
// first member that is missing, of the wrong type or over its limit refuses the report.
class ReportFields {
 public:
  explicit ReportFields(const PageValue& report)
      : members_(std::get_if<PageValue::Object>(&report.value)) {}

  bool refused() const { return refused_; }
  PageRefusal refusal() const { return refusal_; }

  // Whether the member `name` is the string `expected`.
  bool Is(ReportMember name, std::string_view expected) const {
    const PageValue* value = Find(name);
    const auto* text = value ? std::get_if<std::string>(&value->value) : nullptr;
    return text && *text == expected;
  }

  bool Flag(ReportMember name) {
    const PageValue* value = Find(name);
    const auto* flag = value ? std::get_if<bool>(&value->value) : nullptr;
    if (!flag) Refuse(PageRefusal::kMalformed);
    return flag && *flag;
  }

  std::string Text(ReportMember name) {
    const PageValue* value = Find(name);
    if (value) return TextOf(*value);
    Refuse(PageRefusal::kMalformed);
    return {};
  }

  // The text of a string, such as an item of a list.
  std::string TextOf(const PageValue& value) {
    const auto* text = std::get_if<std::string>(&value.value);
    if (text && text->size() <= kMaxPageText) return *text;
    const bool long_text = text || std::holds_alternative<PageValue::LongText>(value.value);
    Refuse(long_text ? PageRefusal::kTextTooLong : PageRefusal::kMalformed);
    return {};
  }

  // A list of at most `limit` items; a longer one refuses the report for `too_long`.
  const PageValue::List& List(ReportMember name, std::size_t limit, PageRefusal too_long) {
    static const PageValue::List kNoItems;
    const PageValue* value = Find(name);
    const auto* list = value ? std::get_if<PageValue::List>(&value->value) : nullptr;
    if (list && list->size() <= limit) return *list;
    const bool uncopied = value && std::holds_alternative<PageValue::Uncopied>(value->value);
    Refuse(list || uncopied ? too_long : PageRefusal::kMalformed);
    return kNoItems;
  }

  void Refuse(PageRefusal refusal) {
    if (refused_) return;
    refused_ = true;
    refusal_ = refusal;
  }

 private:
  const PageValue* Find(ReportMember name) const {
    if (!members_) return nullptr;
    const auto member = members_->find(name.name());
    return member == members_->end() ? nullptr : &member->second;
  }

  const PageValue::Object* members_;
  bool refused_ = false;
  PageRefusal refusal_ = PageRefusal::kMalformed;  // the first reason, once refused
};

// One tagged argument of a window.external call: {kind, text}. Nothing when it is malformed; text
// over kMaxPageText counts as a failed conversion, like the conversions script reports as failed.
std::optional<ScriptValue> ReadArgument(const PageValue& tagged) {
  struct KindName {
    std::string_view name;
    ScriptValue::Kind kind;
    bool has_text;
  };
  static constexpr KindName kKinds[] = {
      {"undefined", ScriptValue::Kind::kUndefined, false},
      {"null", ScriptValue::Kind::kNull, false},
      {"failed", ScriptValue::Kind::kConversionFailed, false},
      {"string", ScriptValue::Kind::kString, true},
      {"number", ScriptValue::Kind::kNumber, true},
      {"boolean", ScriptValue::Kind::kBoolean, true},
      {"object", ScriptValue::Kind::kObject, true},
  };
  ReportFields fields(tagged);
  for (const KindName& known : kKinds) {
    if (!fields.Is("kind", known.name)) continue;
    if (!known.has_text) return ScriptValue{known.kind, {}};
    std::string text = fields.Text("text");
    if (!fields.refused()) return ScriptValue{known.kind, std::move(text)};
    if (fields.refusal() == PageRefusal::kTextTooLong) {
      return ScriptValue{ScriptValue::Kind::kConversionFailed, {}};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// The origin and the ancestors' origins of the frame that a report describes.
void ReadFrame(ReportFields& fields, ScriptCaller& frame) {
  frame.origin = fields.Text("origin");
  for (const PageValue& ancestor :
       fields.List("ancestors", kMaxAncestorOrigins, PageRefusal::kTooManyAncestors)) {
    frame.ancestor_origins.push_back(fields.TextOf(ancestor));
  }
}

}  // namespace

PageReport ReadNavigationReport(const PageValue& report) {
  ReportFields fields(report);
  if (!fields.Is("kind", "navigate")) return PageRefusal::kNotAReport;
  Message navigation = Message::For(kNoWindow, MessageKind::kNavigateComplete);
  navigation.top_frame = fields.Flag("top");
  navigation.url = fields.Text("url");
  if (fields.refused()) return fields.refusal();
  return navigation;
}

PageReport ReadExternalCall(const PageValue& report, const std::vector<ExternalMethod>& methods) {
  ReportFields fields(report);
  if (!fields.Is("kind", "external")) return PageRefusal::kNotAReport;
  const auto offered = std::ranges::find_if(methods, [&fields](const ExternalMethod& method) {
    return fields.Is("method", method.name);
  });
  if (offered == methods.end()) return PageRefusal::kUnknownMethod;
  Message call = Message::For(kNoWindow, MessageKind::kExternalCall);
  call.method = offered->name;
  for (const PageValue& tagged :
       fields.List("args", kMaxExternalArgs, PageRefusal::kTooManyArguments)) {
    std::optional<ScriptValue> argument = ReadArgument(tagged);
    if (!argument) return PageRefusal::kMalformed;
    call.args.push_back(std::move(*argument));
  }
  call.caller.top_document = fields.Flag("top");
  ReadFrame(fields, call.caller);
  if (fields.refused()) return fields.refusal();
  return call;
}

std::optional<ScriptCaller> ReadFrameActivation(const PageValue& report) {
  ReportFields fields(report);
  if (!fields.Is("kind", "activation")) return std::nullopt;
  ScriptCaller frame;
  frame.top_document = false;
  ReadFrame(fields, frame);
  if (fields.refused()) return std::nullopt;
  return frame;
}

PageValue PageValueCopier::Copy(const ScriptValueSource& value, std::size_t depth) {
  using Type = ScriptValueSource::Type;
  switch (value.type()) {
    case Type::kNullish:
      return {};
    case Type::kBoolean:
      return {value.Boolean()};
    case Type::kNumber:
      return {value.Number()};
    case Type::kString:
      return CopyText(value);
    case Type::kList:
    case Type::kObject:
      break;
  }
  if (depth >= kMaxPageNesting) return {PageValue::Uncopied{}};
  if (value.type() == Type::kList) return CopyList(value, depth);
  PageValue::Object members;
  for (const char* name : kPageReportMembers) {
    if (const std::unique_ptr<ScriptValueSource> member = value.Member(name)) {
      members.emplace(name, Copy(*member, depth + 1));
    }
  }
  return {std::move(members)};
}

// Strings are measured before they are copied.
PageValue PageValueCopier::CopyText(const ScriptValueSource& string) {
  if (!(string.Length() <= kMaxPageText)) return {PageValue::LongText{}};
  std::string text = string.Text();
  if (text.size() > kMaxPageText) return {PageValue::LongText{}};
  if (text.size() > text_left_) return {PageValue::Uncopied{}};
  text_left_ -= text.size();
  return {std::move(text)};
}

PageValue PageValueCopier::CopyList(const ScriptValueSource& list, std::size_t depth) {
  const double length = list.Length();
  if (!(length >= 0 && length <= kMaxPageListItems)) return {PageValue::Uncopied{}};
  PageValue::List items;
  for (std::size_t i = 0; i < static_cast<std::size_t>(length); ++i) {
    const std::unique_ptr<ScriptValueSource> item = list.Item(i);
    items.push_back(item ? Copy(*item, depth + 1) : PageValue{});
  }
  return {std::move(items)};
}

}  // namespace platform
