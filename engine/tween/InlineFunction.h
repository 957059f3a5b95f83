#pragma once
// A callable stored in place: the small-buffer replacement of std::function that the
// tween library uses for callbacks, so creating a tween with callbacks does not touch
// the heap. A callable bigger than the buffer (or not nothrow-movable) is kept on the
// heap instead; keep captures to a few pointers and values to stay allocation-free.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> && std::is_invocable_r_v<R, F&, Args...>)
        InlineFunction(F&& f) {
        Assign(std::forward<F>(f));
    }
    InlineFunction(InlineFunction&& o) noexcept { MoveFrom(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            MoveFrom(o);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, F&, Args...>) InlineFunction&
    operator=(F&& f) {
        Reset();
        Assign(std::forward<F>(f));
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    explicit operator bool() const { return invoke_ != nullptr; }
    R operator()(Args... args) const {
        return invoke_(const_cast<std::byte*>(buffer_), std::forward<Args>(args)...);
    }

    void Reset() {
        if (manage_) manage_(buffer_, nullptr);
        invoke_ = nullptr;
        manage_ = nullptr;
    }

    // Whether a callable of type F would be stored in place.
    template <class F>
    static constexpr bool FitsInline() {
        return sizeof(F) <= Capacity && alignof(F) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<F>;
    }

private:
    template <class F>
    void Assign(F&& f) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Fn> || std::is_member_pointer_v<Fn>) {
            if (!f) return;
        }
        if constexpr (FitsInline<Fn>()) {
            ::new (static_cast<void*>(buffer_)) Fn(std::forward<F>(f));
            invoke_ = [](std::byte* b, Args... args) -> R {
                return (*std::launder(reinterpret_cast<Fn*>(b)))(std::forward<Args>(args)...);
            };
            manage_ = [](std::byte* self, std::byte* from) {
                if (from) {
                    Fn* src = std::launder(reinterpret_cast<Fn*>(from));
                    ::new (static_cast<void*>(self)) Fn(std::move(*src));
                    src->~Fn();
                } else {
                    std::launder(reinterpret_cast<Fn*>(self))->~Fn();
                }
            };
        } else {
            Fn* heap = new Fn(std::forward<F>(f));
            ::new (static_cast<void*>(buffer_)) Fn*(heap);
            invoke_ = [](std::byte* b, Args... args) -> R {
                return (**std::launder(reinterpret_cast<Fn**>(b)))(std::forward<Args>(args)...);
            };
            manage_ = [](std::byte* self, std::byte* from) {
                if (from) {
                    ::new (static_cast<void*>(self)) Fn*(*std::launder(reinterpret_cast<Fn**>(from)));
                } else {
                    delete *std::launder(reinterpret_cast<Fn**>(self));
                }
            };
        }
    }
    void MoveFrom(InlineFunction& o) {
        if (!o.invoke_) return;
        o.manage_(buffer_, o.buffer_);
        invoke_ = o.invoke_;
        manage_ = o.manage_;
        o.invoke_ = nullptr;
        o.manage_ = nullptr;
    }

    alignas(std::max_align_t) std::byte buffer_[Capacity];
    R (*invoke_)(std::byte*, Args...) = nullptr;
    // Moves from `from` into `self` (destroying the source), or destroys `self` when `from` is null.
    void (*manage_)(std::byte* self, std::byte* from) = nullptr;
};

}  // namespace engine
