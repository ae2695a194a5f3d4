/*
 * Sends requests to the X server over Qt's own connection and picks one kind of event out of the
 * stream Qt receives. The two functions that change a window look the connection up at each call
 * and flush it afterwards, because xcb only queues requests. The watch works the other way round:
 * it sees native events before Qt handles them and runs its callback at most once.
 */
#include "X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tilemoor {
namespace {

xcb_connection_t* X11Connection() {
  if (qGuiApp == nullptr) return nullptr;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

// Waits for the server's answer, a full round trip. The 0 lets the server create a name it does
// not know yet, so XCB_ATOM_NONE here means the request failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const auto length = static_cast<uint16_t>(std::strlen(name));
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, length, name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply != nullptr) atom = reply->atom;
  std::free(reply);
  return atom;
}

// The Motif window manager hints: flags, functions, decorations, input mode, status.
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kHintsDecorations = 1u << 1;
constexpr uint32_t kFunctionMinimize = 1u << 3;
constexpr uint32_t kFunctionClose = 1u << 5;

class DestructionWatch final : public QAbstractNativeEventFilter {
 public:
  DestructionWatch(const QWidget& window, std::function<void()> destroyed)
      : window_(window), destroyed_(std::move(destroyed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~DestructionWatch() override {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (fired_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client, so it is masked off: 0x91 and 0x11 both count
    // as type 17.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
    // The attribute is tested first because winId() would create a native window where there is
    // none.
    if (!window_.testAttribute(Qt::WA_WState_Created) || destroy->window != window_.winId()) return false;
    // Set before the call, so an event arriving while the callback runs cannot start it again.
    fired_ = true;
    destroyed_();
    return true;
  }

 private:
  // Held by reference: the window must outlive the watch.
  const QWidget& window_;
  std::function<void()> destroyed_;
  bool fired_ = false;
};

}  // namespace

void AskForAFixedWindow(QWidget& window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_atom_t hints = Atom(connection, "_MOTIF_WM_HINTS");
  if (hints == XCB_ATOM_NONE) return;
  // The first field, 1 | 2 = 3, says which others count: functions 8 | 32 = 40, and decorations 0
  // for none.
  const std::array<uint32_t, 5> value{kHintsFunctions | kHintsDecorations, kFunctionMinimize | kFunctionClose, 0, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), hints, hints, 32,
                      static_cast<uint32_t>(value.size()), value.data());
  xcb_flush(connection);
}

void PlaceWindowAt(QWidget& window, QPoint topLeft) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created)) {
    window.move(topLeft);
    return;
  }
  // X comes before Y, following the order of the mask bits. A negative coordinate keeps its bit
  // pattern in the cast.
  const std::array<uint32_t, 2> position{static_cast<uint32_t>(topLeft.x()), static_cast<uint32_t>(topLeft.y())};
  xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                       position.data());
  xcb_flush(connection);
}

std::unique_ptr<QAbstractNativeEventFilter> WatchForDestruction(const QWidget& window,
                                                                std::function<void()> destroyed) {
  return std::make_unique<DestructionWatch>(window, std::move(destroyed));
}

}  // namespace tilemoor
