/*
 * Decides by the platform plug-in Qt runs on: Wayland gives true at once, platforms other than xcb
 * give false, and on xcb the X server is asked, in two round trips, who owns the compositor's
 * selection.
 */
#include "host/compositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

bool compositorRunning() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QStringLiteral("wayland"))) return true;
  if (platform != QStringLiteral("xcb")) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  // The default screen: the one a display name without a screen number names.
  const QByteArray selection = QByteArrayLiteral("_NET_WM_CM_S0");
  // XCB replies are malloc'ed, hence std::free as the deleter; a failed request shows only as a
  // null reply.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, selection.size(), selection.constData()), nullptr),
      &std::free);
  if (!atom) return false;
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
  // An unowned selection is still answered, with XCB_NONE as its owner.
  return owner && owner->owner != XCB_NONE;
}
