/*
 * Asks the X server about a window id over a short-lived connection of its own. Both functions
 * reject ids that do not fit 32 bits, send one request, wait for the reply and disconnect; they
 * share no state.
 */
#include "native_window.h"

#include <cstdlib>

#include <xcb/xcb.h>

namespace platform {

bool nativeWindowExists(quint64 windowId) {
  if (windowId == 0 || windowId > 0xFFFFFFFFull) return false;  // X11 ids are 32-bit
  // A connection of its own: the question is asked once, before Qt's
  // connection has anything to do with that window.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection == nullptr) return false;
  bool exists = false;
  // xcb_connect reports a failure through a connection object in an error state, which must still
  // be disconnected, so this case runs on to the end.
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_get_window_attributes_cookie_t cookie =
        xcb_get_window_attributes(connection, static_cast<xcb_window_t>(windowId));
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, &error);
    // An unknown window gives a null reply and sets error; free accepts null for either.
    exists = reply != nullptr;
    std::free(reply);
    std::free(error);
  }
  xcb_disconnect(connection);
  return exists;
}

QSize nativeWindowSize(quint64 windowId) {
  if (windowId == 0 || windowId > 0xFFFFFFFFull) return {};
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection == nullptr) return {};
  QSize size;
  if (xcb_connection_has_error(connection) == 0) {
    const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(connection, static_cast<xcb_drawable_t>(windowId));
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, cookie, &error);
    // Without a reply the size stays the default QSize, which counts as empty.
    if (reply != nullptr) size = QSize(reply->width, reply->height);
    std::free(reply);
    std::free(error);
  }
  xcb_disconnect(connection);
  return size;
}

}  // namespace platform
