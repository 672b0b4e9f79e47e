// Calls carried over to the user-interface thread: a computation on another
// thread has everything it does to widgets and boxes carried out there, in the
// order it asks for it.
#pragma once

#include <functional>

namespace fa::window {

// Runs f on the user-interface thread and waits until it has finished. Called
// there, runs f directly. An exception f throws is rethrown to the caller, and
// the floating-point exception flags travel with the call both ways, so the
// caller sees what a direct call would have left.
void RunOnUiThread(const std::function<void()>& f);

}  // namespace fa::window
