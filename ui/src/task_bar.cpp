#include "task_bar.hpp"

#include <QGuiApplication>
#include <QWidget>

#if VELTRANO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace veltrano::ui {
namespace {

#if VELTRANO_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

void SetVisibleName(QWidget* window, const QString& name) {
  // Other platforms may answer for the X11 interface too (the offscreen
  // platform does, without a connection): only xcb's connection is used.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || window->windowHandle() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr) return;
  const xcb_atom_t visible_name = Atom(connection, "_NET_WM_VISIBLE_NAME");
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  if (visible_name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  const QByteArray bytes = name.toUtf8();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      visible_name, utf8, 8, static_cast<uint32_t>(bytes.size()),
                      bytes.constData());
  xcb_flush(connection);
}
#endif

}  // namespace

void NameTaskBarEntry(QWidget* window, const QString& name) {
  if (window->windowIconText() != name) window->setWindowIconText(name);
#if VELTRANO_HAVE_XCB
  SetVisibleName(window, name);
#endif
}

}  // namespace veltrano::ui
