// A value of a script message held in memory, standing in for the engine's (ScriptValueSource)
// where unit tests give the page bridge's copier what a page could post.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/api/page_bridge.h"

namespace platform::headless {

class HeadlessScriptValue : public ScriptValueSource {
 public:
  using Items = std::vector<HeadlessScriptValue>;
  using Members = std::vector<std::pair<std::string, HeadlessScriptValue>>;
  // Text shared by the values that hold it, so that a test can post much of it cheaply.
  using SharedText = std::shared_ptr<const std::string>;

  // Implicit, so that a test writes a message as literals.
  HeadlessScriptValue() = default;  // undefined
  HeadlessScriptValue(bool value) : value_(value) {}
  HeadlessScriptValue(double value) : value_(value) {}
  HeadlessScriptValue(const char* text) : value_(std::make_shared<const std::string>(text)) {}
  HeadlessScriptValue(SharedText text) : value_(std::move(text)) {}
  HeadlessScriptValue(Items items) : value_(std::move(items)) {}
  HeadlessScriptValue(Members members) : value_(std::move(members)) {}

  Type type() const override {
    static constexpr Type kTypes[] = {Type::kNullish, Type::kBoolean, Type::kNumber,
                                      Type::kString,  Type::kList,    Type::kObject};
    return kTypes[value_.index()];
  }
  bool Boolean() const override { return std::get<bool>(value_); }
  double Number() const override { return std::get<double>(value_); }
  // Strings here are ASCII: their UTF-16 length is their size.
  double Length() const override {
    if (const auto* text = std::get_if<SharedText>(&value_)) return double((*text)->size());
    if (const auto* items = std::get_if<Items>(&value_)) return double(items->size());
    return -1;
  }
  std::string Text() const override { return *std::get<SharedText>(value_); }
  std::unique_ptr<ScriptValueSource> Member(const char* name) const override {
    if (const auto* members = std::get_if<Members>(&value_)) {
      for (const auto& [member, value] : *members) {
        if (member == name) return std::make_unique<HeadlessScriptValue>(value);
      }
    }
    return nullptr;
  }
  std::unique_ptr<ScriptValueSource> Item(std::size_t index) const override {
    const auto* items = std::get_if<Items>(&value_);
    if (!items || index >= items->size()) return nullptr;
    return std::make_unique<HeadlessScriptValue>((*items)[index]);
  }

 private:
  std::variant<std::monostate, bool, double, SharedText, Items, Members> value_;
};

}  // namespace platform::headless
