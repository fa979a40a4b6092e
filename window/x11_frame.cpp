#include "window/x11_frame.h"

#include "window/frame_fit.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace window {

namespace {

// xcb hands out replies that the caller frees with free().
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

enum Atom : std::uint8_t {
    frameExtents,
    supportingWindowManagerCheck,
    windowManagerState,
    windowState,
    maximisedVertically,
    maximisedHorizontally,
    fullScreen,
    atomCount
};

constexpr std::array<std::string_view, atomCount> atomNames{
    "_NET_FRAME_EXTENTS",      "_NET_SUPPORTING_WM_CHECK",     "WM_STATE",
    "_NET_WM_STATE",           "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN"};

// Made when missing: a window manager that starts after the game uses the same atoms.
std::array<xcb_atom_t, atomCount> internAtoms(xcb_connection_t* connection) {
    std::array<xcb_intern_atom_cookie_t, atomCount> cookies{};
    for (std::size_t i = 0; i < atomCount; ++i) {
        cookies.at(i) =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(atomNames.at(i).size()),
                            atomNames.at(i).data());
    }
    std::array<xcb_atom_t, atomCount> atoms{};
    for (std::size_t i = 0; i < atomCount; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(connection, cookies.at(i), nullptr));
        atoms.at(i) = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
    }
    return atoms;
}

// The 32-bit values of a property, empty when it is not set.
template <std::size_t Count>
std::optional<std::array<std::uint32_t, Count>>
propertyValues(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
               xcb_atom_t type) {
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, Count), nullptr));
    if (reply == nullptr || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != static_cast<int>(4 * Count)) {
        return std::nullopt;
    }
    std::array<std::uint32_t, Count> values{};
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), sizeof(values));
    return values;
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window,
                                 xcb_atom_t property) {
    constexpr std::uint32_t most = 64;
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, most),
        nullptr));
    if (reply == nullptr || reply->format != 32) {
        return {};
    }
    const auto count =
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    std::vector<xcb_atom_t> atoms(count);
    if (count > 0) {
        std::memcpy(atoms.data(), xcb_get_property_value(reply.get()), count * sizeof(xcb_atom_t));
    }
    return atoms;
}

} // namespace

std::unique_ptr<X11FramedWindow> X11FramedWindow::open(QWidget& window, Listener listener) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return nullptr;
    }
    return std::make_unique<X11FramedWindow>(window, x11->connection(), std::move(listener));
}

X11FramedWindow::X11FramedWindow(QWidget& window, xcb_connection_t* connection, Listener listener)
    : window_(&window)
    , connection_(connection)
    , id_(static_cast<xcb_window_t>(window.winId()))
    , atoms_(internAtoms(connection))
    , listener_(std::move(listener)) {
    static_assert(watchedAtoms == atomCount);
    // Qt has not yet taken an event into account while its filters run, so the listener
    // hears of it afterwards, once for a burst of them.
    later_.setSingleShot(true);
    later_.setInterval(0);
    QObject::connect(&later_, &QTimer::timeout, &later_, [this] { tell(); });
    mapAgain_.setSingleShot(true);
    QObject::connect(&mapAgain_, &QTimer::timeout, &mapAgain_, [this] { mapAgainIfDropped(); });
    // The window manager may have appeared between the request and now.
    mapAgain_.start(firstMapWait);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11FramedWindow::~X11FramedWindow() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11FramedWindow::nativeEventFilter(const QByteArray& eventType, void* message,
                                        qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    xcb_generic_event_t event{};
    std::memcpy(&event, message, sizeof(event));
    // The top bit marks events that a client sent, as window managers send answers.
    switch (event.response_type & 0x7FU) {
    case XCB_CONFIGURE_NOTIFY: {
        xcb_configure_notify_event_t notify{};
        std::memcpy(&notify, message, sizeof(notify));
        if (notify.window == id_) {
            configured_ = true;
            later_.start();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        xcb_property_notify_event_t notify{};
        std::memcpy(&notify, message, sizeof(notify));
        if (notify.window == id_ && notify.atom == atom(frameExtents)) {
            frameChanged_ = true;
            later_.start();
        } else if (notify.window == root() && notify.atom == atom(supportingWindowManagerCheck)) {
            managerChanged_ = true;
            later_.start();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

const xcb_screen_t* X11FramedWindow::firstScreen() const {
    return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
}

std::uint32_t X11FramedWindow::root() const {
    return firstScreen()->root;
}

// A new frame first: the answer to a request is read against it.
void X11FramedWindow::tell() {
    if (std::exchange(managerChanged_, false)) {
        mapsAsked_ = 0;
        mapAgainIfDropped();
    }
    if (std::exchange(frameChanged_, false) && listener_.frameChanged) {
        listener_.frameChanged();
    }
    if (std::exchange(configured_, false) && listener_.configured) {
        listener_.configured();
    }
}

// A window manager that starts in the same instant as the game can drop the request to map
// it, with the events it discards as it starts: the window, shown as far as Qt knows, is then
// never seen. So when a window manager appears, a window that is neither on screen nor taken
// in (the window manager sets WM_STATE, as it does for a minimised one) asks again, at
// growing intervals for about a minute, since nothing says when it has started.
void X11FramedWindow::mapAgainIfDropped() {
    if (window_ == nullptr || !window_->isVisible() || mapsAsked_ >= mapLimit) {
        return;
    }
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, id_), nullptr));
    const auto managed = owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, id_, atom(windowManagerState), XCB_ATOM_ANY, 0, 0),
        nullptr));
    if (attributes == nullptr || managed == nullptr ||
        attributes->map_state != XCB_MAP_STATE_UNMAPPED || managed->type != XCB_ATOM_NONE ||
        !answersRequests()) {
        return;
    }
    xcb_map_window(connection_, id_);
    xcb_flush(connection_);
    mapAgain_.start(std::min(firstMapWait * (1 << std::min(mapsAsked_, 8)), longestMapWait));
    ++mapsAsked_;
}

// The property gives left, right, top, bottom; QMargins takes left, top, right, bottom. A
// frame leaves room for the window on the screen: anything else, such as a window manager's
// garbage read as a negative width, is no frame at all.
std::optional<QMargins> frameMarginsFromExtents(const std::array<std::uint32_t, 4>& extents,
                                                QSize screen) {
    const auto& [left, right, top, bottom] = extents;
    // Summed in 64 bits, where two 32-bit sides cannot wrap around.
    const auto across = std::uint64_t{left} + right;
    const auto down = std::uint64_t{top} + bottom;
    if (screen.width() <= 0 || screen.height() <= 0 ||
        across >= static_cast<std::uint64_t>(screen.width()) ||
        down >= static_cast<std::uint64_t>(screen.height())) {
        return std::nullopt;
    }
    return QMargins{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                    static_cast<int>(bottom)};
}

std::optional<FrameReading> X11FramedWindow::reading() const {
    xcb_connection_t* connection = connection_;
    const xcb_window_t id = id_;
    FrameReading reading;
    std::optional<QMargins> frame;
    if (const auto extents =
            propertyValues<4>(connection, id, atom(frameExtents), XCB_ATOM_CARDINAL)) {
        const xcb_screen_t* screen = firstScreen();
        frame = frameMarginsFromExtents(*extents,
                                        QSize(screen->width_in_pixels, screen->height_in_pixels));
    }
    if (frame) {
        reading.frame = *frame;
    } else if (answersRequests()) {
        // A frame yet to come, or one that cannot be: the window stays as it is.
        return std::nullopt;
    }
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
    reading.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    return reading;
}

bool X11FramedWindow::answersRequests() const {
    const xcb_atom_t check = atom(supportingWindowManagerCheck);
    const auto named = propertyValues<1>(connection_, root(), check, XCB_ATOM_WINDOW);
    if (!named) {
        return false;
    }
    // A window manager that has gone leaves the root's word behind, but not its own window.
    const auto itself = propertyValues<1>(connection_, named->front(), check, XCB_ATOM_WINDOW);
    return itself && itself->front() == named->front();
}

bool X11FramedWindow::sizedByWindowManager() const {
    const std::vector<xcb_atom_t> states = atomList(connection_, id_, atom(windowState));
    const auto holds = [&states](xcb_atom_t state) {
        return std::find(states.begin(), states.end(), state) != states.end();
    };
    return holds(atom(fullScreen)) ||
           (holds(atom(maximisedVertically)) && holds(atom(maximisedHorizontally)));
}

void X11FramedWindow::request(const QRect& client) {
    if (QWidget* window = window_; window != nullptr) {
        window->setGeometry(client);
    }
}

} // namespace window
