#pragma once

namespace rules {

// The base of the small interfaces that parts are handed by reference: deleted through
// the interface, and never copied or moved.
class Interface {
public:
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    Interface(Interface&&) = delete;
    Interface& operator=(Interface&&) = delete;
    virtual ~Interface() = default;

protected:
    Interface() = default;
};

} // namespace rules
