#include "window/x11_frame.h"

#include <QGuiApplication>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <xcb/xcb.h>

namespace window {

namespace {

// xcb hands out replies that the caller frees with free().
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t frameExtentsAtom(xcb_connection_t* connection) {
    constexpr std::string_view name = "_NET_FRAME_EXTENTS";
    const auto reply = owned(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
}

} // namespace

std::optional<X11Frame> readX11Frame(const QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return std::nullopt;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // One X connection serves the whole run, so its atom is asked for once.
    static const xcb_atom_t atom = frameExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const auto property = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (property == nullptr || property->format != 32 ||
        xcb_get_property_value_length(property.get()) != 16) {
        return std::nullopt;
    }
    std::array<std::uint32_t, 4> values{};
    std::memcpy(values.data(), xcb_get_property_value(property.get()), sizeof(values));

    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (geometry == nullptr) {
        return std::nullopt;
    }
    const auto origin = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (origin == nullptr) {
        return std::nullopt;
    }
    X11Frame frame;
    frame.extents = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                             static_cast<int>(values[1]), static_cast<int>(values[3]));
    frame.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    return frame;
}

} // namespace window
