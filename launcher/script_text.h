// The text that a value passed from page script stands for.
#pragma once

#include <string>

#include "platform/api/message.h"

// Strings as they are, numbers as their decimal text; undefined, null and values whose
// conversion failed as the empty string. The text ends at its first NUL character.
std::string ScriptValueText(const platform::ScriptValue& value);
