// What the window does with a failure that leaves a handler: the error box
// with the runtime's text (exhausted memory with its own text).
#pragma once

#include <functional>

#include "base/dialogs.h"

namespace fa::window {

// Runs body; a failure escaping it is shown as the error box (through dialogs)
// and ends there.
void RunHandler(base::IDialogs& dialogs, const std::function<void()>& body);

}  // namespace fa::window
