/*
 * Catches the window manager's request to close one window before the toolkit handles it. Install
 * looks up the two protocol atoms and registers the filter; each native event is then tested
 * against them and the window. When wanted agrees, the event is swallowed and ask is called later
 * from the event loop.
 */
#include "closerequest.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace fa::window {

TCloseRequestFilter::TCloseRequestFilter(QWidget& window, std::uint32_t wmProtocols,
                                         std::uint32_t wmDeleteWindow, std::function<bool()> wanted,
                                         std::function<void()> ask)
    : window_(window),
      wmProtocols_(wmProtocols),
      wmDeleteWindow_(wmDeleteWindow),
      wanted_(std::move(wanted)),
      ask_(std::move(ask)) {}

bool TCloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks an event sent by another client, so it is masked off: 161 & 127 gives
  // 33, a client message.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  if (client->format != 32 || client->type != wmProtocols_ ||
      client->data.data32[0] != wmDeleteWindow_)
    return false;
  // internalWinId does not create a native window, unlike winId, and is zero when there is none.
  // The caller's condition is asked last, only for a close request to this window.
  if (!window_.internalWinId() || client->window != window_.internalWinId() || !wanted_())
    return false;
  // Deferred so that ask does not run inside the native event's delivery. The window is the
  // timer's context, so the call is dropped if the window is destroyed first.
  QTimer::singleShot(0, &window_, [this] { ask_(); });
  return true;
}

namespace {

std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  // Waits for the server's answer. The reply is allocated by the library and must be released with
  // free; a failed request gives 0, which is no valid atom.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

// Returns null when the application is not running on X11 or an atom cannot be had. The
// application does not take ownership of an installed filter.
TCloseRequestFilter* TCloseRequestFilter::Install(QWidget& window, std::function<bool()> wanted,
                                                  std::function<void()> ask) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return nullptr;
  const std::uint32_t protocols = InternAtom(connection, "WM_PROTOCOLS");
  const std::uint32_t deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
  if (protocols == 0 || deleteWindow == 0) return nullptr;
  auto* filter =
      new TCloseRequestFilter(window, protocols, deleteWindow, std::move(wanted), std::move(ask));
  QCoreApplication::instance()->installNativeEventFilter(filter);
  return filter;
}

}  // namespace fa::window
