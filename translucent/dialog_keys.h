// The keys a translucent window never lets the dialog manager have.
#pragma once

#include "platform/api/message.h"

// For a key-down of Enter or Escape: hands it straight to the widget with the focus and
// answers true, so it never becomes the dialog's OK or Cancel. Other messages: false.
bool DispatchEnterOrEscape(const platform::Message& message);
