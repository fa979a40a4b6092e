#include "bench/x_input.h"

#include "bench/frame_buffer.h"
#include "bench/polling.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

namespace {

constexpr unsigned int leftButton = 1;

// A window can go between finding it and asking about it; the reply says so, and Xlib's
// default handler would end the process instead.
int ignoreError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

template <typename T>
struct XFreeDeleter {
    void operator()(T* data) const { XFree(data); }
};

std::string utf8Name(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    constexpr long longestTitle = 256;
    if (XGetWindowProperty(display, window, name, 0, longestTitle, False, utf8, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr) {
        return {};
    }
    const std::unique_ptr<unsigned char, XFreeDeleter<unsigned char>> owned(data);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the property is UTF-8 text
    return {reinterpret_cast<const char*>(data), count};
}

} // namespace

void XInput::CloseDisplay::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

XInput::XInput(const std::string& display)
    : display_(XOpenDisplay(display.c_str())) {
    if (!display_) {
        throw std::runtime_error("cannot connect to the X server at " + display);
    }
    XSetErrorHandler(ignoreError);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display_.get(), &event, &error, &major, &minor) == 0) {
        throw std::runtime_error("the X server at " + display + " has no XTest");
    }
}

std::optional<unsigned long> XInput::findWindow(std::string_view title) const {
    Display* display = display_.get();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, XDefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    const std::unique_ptr<Window, XFreeDeleter<Window>> owned(children);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (utf8Name(display, children[i]) == title &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            return children[i];
        }
    }
    return std::nullopt;
}

std::optional<ScreenRect> XInput::placeOf(unsigned long window) const {
    Display* display = display_.get();
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0;
    int y = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, XDefaultRootWindow(display), 0, 0, &x, &y, &child) ==
            0) {
        return std::nullopt;
    }
    return ScreenRect{x, y, attributes.width, attributes.height};
}

void XInput::focus(unsigned long window) const {
    XSetInputFocus(display_.get(), window, RevertToPointerRoot, CurrentTime);
    XSync(display_.get(), False);
}

void XInput::movePointer(ScreenPoint point) const {
    XTestFakeMotionEvent(display_.get(), -1, point.x, point.y, CurrentTime);
    XSync(display_.get(), False);
}

Clock::time_point XInput::press() const {
    XTestFakeButtonEvent(display_.get(), leftButton, True, CurrentTime);
    const Clock::time_point pressed = Clock::now();
    XFlush(display_.get());
    return pressed;
}

void XInput::release() const {
    XTestFakeButtonEvent(display_.get(), leftButton, False, CurrentTime);
    XSync(display_.get(), False);
}

Clock::time_point XInput::click() const {
    XTestFakeButtonEvent(display_.get(), leftButton, True, CurrentTime);
    XTestFakeButtonEvent(display_.get(), leftButton, False, CurrentTime);
    const Clock::time_point pressed = Clock::now();
    XFlush(display_.get());
    return pressed;
}

void XInput::typeWithAlt(std::string_view keyName) const {
    Display* display = display_.get();
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(std::string(keyName).c_str()));
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    XSync(display, False);
}

} // namespace bench
