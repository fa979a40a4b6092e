#include "window/x11_frame_watch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace window {

namespace {

enum Atom : std::uint8_t { frameExtents, supportingWindowManagerCheck, windowManagerState };

// xcb hands out replies that the caller frees with free().
template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
    return {reply, &std::free};
}

// Made when missing: a window manager that starts after the game uses the same atoms.
std::array<xcb_atom_t, 3> internAtoms(xcb_connection_t* connection) {
    constexpr std::array<std::string_view, 3> names{"_NET_FRAME_EXTENTS",
                                                    "_NET_SUPPORTING_WM_CHECK", "WM_STATE"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        cookies.at(i) = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(names.at(i).size()), names.at(i).data());
    }
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto reply = owned(xcb_intern_atom_reply(connection, cookies.at(i), nullptr));
        atoms.at(i) = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
    }
    return atoms;
}

// The window that a window's _NET_SUPPORTING_WM_CHECK names, if it names one.
xcb_window_t checkWindowOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check) {
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (reply == nullptr || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != sizeof(xcb_window_t)) {
        return XCB_WINDOW_NONE;
    }
    xcb_window_t named = XCB_WINDOW_NONE;
    std::memcpy(&named, xcb_get_property_value(reply.get()), sizeof(named));
    return named;
}

} // namespace

std::unique_ptr<X11FrameWatch> X11FrameWatch::open(QWidget& window,
                                                   std::function<void()> frameChanged) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return nullptr;
    }
    return std::make_unique<X11FrameWatch>(window, x11->connection(), std::move(frameChanged));
}

X11FrameWatch::X11FrameWatch(QWidget& window, xcb_connection_t* connection,
                             std::function<void()> frameChanged)
    : window_(&window)
    , connection_(connection)
    , id_(static_cast<xcb_window_t>(window.winId()))
    , atoms_(internAtoms(connection))
    , frameChanged_(std::move(frameChanged)) {
    // The filter sees an event before Qt does.
    tellFrameChanged_.setSingleShot(true);
    tellFrameChanged_.setInterval(0);
    QObject::connect(&tellFrameChanged_, &QTimer::timeout, &tellFrameChanged_,
                     [this] { frameChanged_(); });
    mapAgain_.setSingleShot(true);
    QObject::connect(&mapAgain_, &QTimer::timeout, &mapAgain_, [this] { mapAgainIfDropped(); });
    // The window manager may have appeared between the request and now.
    mapAgain_.start(firstMapWait);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11FrameWatch::~X11FrameWatch() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11FrameWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                      qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    xcb_generic_event_t event{};
    std::memcpy(&event, message, sizeof(event));
    // The top bit marks events that a client sent.
    if ((event.response_type & 0x7FU) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    xcb_property_notify_event_t notify{};
    std::memcpy(&notify, message, sizeof(notify));
    if (notify.window == id_ && notify.atom == atoms_.at(frameExtents)) {
        tellFrameChanged_.start();
    } else if (notify.window == root() && notify.atom == atoms_.at(supportingWindowManagerCheck)) {
        mapsAsked_ = 0;
        mapAgainIfDropped();
    }
    return false;
}

std::uint32_t X11FrameWatch::root() const {
    return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

// The root names a window that names itself: a window manager that has gone leaves the root's
// word behind, but not its own window.
bool X11FrameWatch::windowManagerRuns() const {
    const xcb_atom_t check = atoms_.at(supportingWindowManagerCheck);
    const xcb_window_t named = checkWindowOf(connection_, root(), check);
    return named != XCB_WINDOW_NONE && checkWindowOf(connection_, named, check) == named;
}

bool X11FrameWatch::frameAwaited(const QMargins& qtFrame) const {
    constexpr std::uint32_t sides = 4;
    const auto extents = owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, id_, atoms_.at(frameExtents), XCB_ATOM_CARDINAL, 0, sides),
        nullptr));
    if (extents == nullptr || !windowManagerRuns()) {
        return false;
    }
    if (extents->format != 32 ||
        xcb_get_property_value_length(extents.get()) != static_cast<int>(sides * 4)) {
        return true;
    }
    // Left, right, top, bottom, as Qt takes them into its margins.
    std::array<std::uint32_t, sides> set{};
    std::memcpy(set.data(), xcb_get_property_value(extents.get()), sizeof(set));
    return qtFrame != QMargins(static_cast<int>(set[0]), static_cast<int>(set[2]),
                               static_cast<int>(set[1]), static_cast<int>(set[3]));
}

// A window manager that starts in the same instant as the game can drop the request to map
// it, with the events it discards as it starts: the window, shown as far as Qt knows, is then
// never seen. So when a window manager appears, a window that is neither on screen nor taken
// in (the window manager sets WM_STATE, as it does for a minimised one) asks again, at
// growing intervals for about a minute, since nothing says when it has started.
void X11FrameWatch::mapAgainIfDropped() {
    if (window_ == nullptr || !window_->isVisible() || mapsAsked_ >= mapLimit) {
        return;
    }
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, id_), nullptr));
    const auto managed = owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, id_, atoms_.at(windowManagerState), XCB_ATOM_ANY, 0, 0),
        nullptr));
    if (attributes == nullptr || managed == nullptr ||
        attributes->map_state != XCB_MAP_STATE_UNMAPPED || managed->type != XCB_ATOM_NONE ||
        !windowManagerRuns()) {
        return;
    }
    xcb_map_window(connection_, id_);
    xcb_flush(connection_);
    mapAgain_.start(std::min(firstMapWait * (1 << std::min(mapsAsked_, 8)), longestMapWait));
    ++mapsAsked_;
}

} // namespace window
