// Calls carried over to the user-interface thread: a computation on another
// thread has everything it does to widgets and boxes carried out there, in the
// order it asks for it.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace fa::window {

// True on the thread of the application object (or when there is none).
bool IsUiThread();

// Runs f on the user-interface thread and waits until it has finished. Called
// there, runs f directly. An exception f throws is rethrown to the caller, and
// the floating-point exception flags travel with the call both ways, so the
// caller sees what a direct call would have left.
void RunOnUiThread(const std::function<void()>& f);

template <class F>
auto OnUiThread(F&& f) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    RunOnUiThread([&f] { f(); });
  } else {
    std::optional<R> result;
    RunOnUiThread([&f, &result] { result.emplace(f()); });
    return std::move(*result);
  }
}

}  // namespace fa::window
