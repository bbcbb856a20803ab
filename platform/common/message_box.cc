/*
 * Asks a yes/no question through the desktop and blocks in the runtime loop until it is answered;
 * returns IDNO if the loop ends first.
 */
#include "platform/api/message_box.h"

#include "platform/api/runtime.h"

namespace platform {

int MessageBox(WindowId owner, const std::string& text, const std::string& caption,
               unsigned /*type*/) {
  Runtime& runtime = Runtime::Current();
  std::unique_ptr<Question> question = runtime.desktop().AskYesNo(owner, text, caption);
  runtime.RunUntil([&question] { return question->Answer().has_value(); });
  return question->Answer().value_or(IDNO);
}

}  // namespace platform
