#include "errorpolicy.h"

#include <exception>
#include <new>

#include "base/dialogs.h"
#include "core/run.h"

using namespace fa::base;
using namespace fa::core;

namespace fa::window {

void RunHandler(IDialogs& dialogs, const std::function<void()>& body) {
  std::string failure;
  try {
    body();
    return;
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemoryText;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "Неизвестная ошибка";
  }
  try {
    dialogs.Message(MsgKind::Error, failure);
  } catch (...) {
    // No box can be shown: the failure ends the handler quietly.
  }
}

}  // namespace fa::window
