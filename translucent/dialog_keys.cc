/*
 * Enter and Escape key-downs are dispatched directly; every other message goes back to the caller.
 */
#include "translucent/dialog_keys.h"

#include "platform/api/wnd.h"

bool DispatchEnterOrEscape(const platform::Message& message) {
  if (message.kind != platform::MessageKind::kKeyDown ||
      (message.key != platform::VK_RETURN && message.key != platform::VK_ESCAPE)) {
    return false;
  }
  platform::Wnd::TranslateAndDispatch(message);
  return true;
}
