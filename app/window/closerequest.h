// The window system's request to close the main window (its close button,
// Alt+F4) while a dialog modal to the whole application is open: the
// toolkit drops such a request for a window the dialog blocks, so it is
// taken from the X11 event stream here and handed to the window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <cstdint>
#include <functional>

class QWidget;

namespace fa::window {

class TCloseRequestFilter : public QAbstractNativeEventFilter {
 public:
  // wmProtocols, wmDeleteWindow: the atoms of the request; wanted() tells
  // whether the window takes the request itself now; then ask() is called
  // from the event loop and the toolkit does not see the request.
  TCloseRequestFilter(QWidget& window, std::uint32_t wmProtocols, std::uint32_t wmDeleteWindow,
                      std::function<bool()> wanted, std::function<void()> ask);
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // The filter with the atoms of the X11 display, installed on the
  // application; null on other window systems.
  static TCloseRequestFilter* Install(QWidget& window, std::function<bool()> wanted,
                                      std::function<void()> ask);

 private:
  QWidget& window_;
  std::uint32_t wmProtocols_, wmDeleteWindow_;
  std::function<bool()> wanted_;
  std::function<void()> ask_;
};

}  // namespace fa::window
