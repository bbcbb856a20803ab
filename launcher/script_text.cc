/*
 * Turns a script value into text: strings, numbers, booleans and objects keep their text up to the
 * first NUL (all of it when there is none), the other kinds give the empty string.
 */
#include "launcher/script_text.h"

std::string ScriptValueText(const platform::ScriptValue& value) {
  using Kind = platform::ScriptValue::Kind;
  switch (value.kind) {
    case Kind::kUndefined:
    case Kind::kNull:
    case Kind::kConversionFailed:
      return std::string();
    case Kind::kString:
    case Kind::kNumber:
    case Kind::kBoolean:
    case Kind::kObject:
      return value.text.substr(0, value.text.find('\0'));
  }
  return std::string();
}
