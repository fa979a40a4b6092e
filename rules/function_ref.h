#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace rules {

template <class Signature>
class FunctionRef;

// A mutable callable, other than a reference itself, that a FunctionRef of Result(Args...) can
// stand for.
template <class Callable, class Reference, class Result, class... Args>
concept ReferableAs = !std::is_same_v<std::remove_cvref_t<Callable>, Reference> &&
                      !std::is_const_v<std::remove_reference_t<Callable>> &&
                      std::is_invocable_r_v<Result, Callable&, Args...>;

// A non-owning reference to a callable: one indirect call, no allocation, which keeps
// the per-target visit of a tick cheap. The callable must outlive the reference.
template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
public:
    // Taken implicitly from any mutable callable, so that a lambda can be passed straight in.
    template <ReferableAs<FunctionRef, Result, Args...> Callable>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload,google-explicit-constructor)
    FunctionRef(Callable&& callable)
        : object_(static_cast<void*>(std::addressof(callable)))
        , call_([](void* object, Args... args) -> Result {
            return std::invoke(*static_cast<std::remove_reference_t<Callable>*>(object),
                               std::forward<Args>(args)...);
        }) {}

    Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    Result (*call_)(void*, Args...);
};

} // namespace rules
