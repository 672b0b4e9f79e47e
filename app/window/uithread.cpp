#include "uithread.h"

#include <QCoreApplication>
#include <QThread>
#include <cfenv>
#include <exception>

namespace fa::window {

void RunOnUiThread(const std::function<void()>& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  // The flags are per thread: hand the caller's over, run, hand them back, and
  // leave the user-interface thread's own flags as they were.
  fexcept_t callerFlags{}, resultFlags{};
  std::fegetexceptflag(&callerFlags, FE_ALL_EXCEPT);
  resultFlags = callerFlags;
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      app,
      [&] {
        fexcept_t own{};
        std::fegetexceptflag(&own, FE_ALL_EXCEPT);
        std::fesetexceptflag(&callerFlags, FE_ALL_EXCEPT);
        try {
          f();
        } catch (...) {
          failure = std::current_exception();
        }
        std::fegetexceptflag(&resultFlags, FE_ALL_EXCEPT);
        std::fesetexceptflag(&own, FE_ALL_EXCEPT);
      },
      Qt::BlockingQueuedConnection);
  std::fesetexceptflag(&resultFlags, FE_ALL_EXCEPT);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace fa::window
