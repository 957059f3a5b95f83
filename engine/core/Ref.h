#pragma once
// Weak handles. Anything that may be destroyed while others hold it (objects,
// components, tweens, sounds) owns a Lifetime; a Ref<T> to it reads as none from the
// moment the owner is killed (Destroy), long before its memory goes away.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

namespace detail {
struct Life {
    uint32_t refs = 1;  // the owner's reference plus every handle's
    bool alive = true;
};
inline void Retain(Life* l) {
    if (l) ++l->refs;
}
// Out of line, so that the compiler does not follow a delete through one handle's
// release into the next handle's (a false use-after-free warning when several
// temporaries of one target end in one expression).
void FreeLife(Life* l);
inline void Release(Life* l) {
    if (l && --l->refs == 0) FreeLife(l);
}
}  // namespace detail

// Thrown when code goes through a handle whose target is gone.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owned by a destroyable thing. Copying gives the copy a fresh, living token.
class Lifetime {
public:
    Lifetime() : life_(new detail::Life) {}
    Lifetime(const Lifetime&) : life_(new detail::Life) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() {
        life_->alive = false;
        detail::Release(life_);
    }
    void Kill() { life_->alive = false; }
    bool Alive() const { return life_->alive; }
    detail::Life* Token() const { return life_; }

private:
    detail::Life* life_;
};

// A weak handle to T. T must provide `detail::Life* LifeToken() const`, unless every
// handle is made with the owner's token (Ref(p, life)).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->LifeToken() : nullptr) { detail::Retain(life_); }
    Ref(T& p) : Ref(&p) {}
    // A handle to `p`, a part of something else that owns `life` (an interface a
    // component implements): it reads as none from the moment that owner is killed.
    Ref(T* p, detail::Life* life) : ptr_(p), life_(p ? life : nullptr) { detail::Retain(life_); }
    Ref(const Ref& o) : ptr_(o.ptr_), life_(o.life_) { detail::Retain(life_); }
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), life_(o.life_) {
        o.ptr_ = nullptr;
        o.life_ = nullptr;
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}
    ~Ref() { detail::Release(life_); }
    Ref& operator=(const Ref& o) {
        if (this != &o) {
            detail::Retain(o.life_);
            detail::Release(life_);
            ptr_ = o.ptr_;
            life_ = o.life_;
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            detail::Release(life_);
            ptr_ = o.ptr_;
            life_ = o.life_;
            o.ptr_ = nullptr;
            o.life_ = nullptr;
        }
        return *this;
    }

    // The target, or nullptr once it was destroyed.
    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    void Reset() { *this = Ref(); }

    // Same target (both none counts as equal).
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    // The pointer as stored, alive or not; for identity checks only (template rewiring).
    T* Raw() const { return ptr_; }
    void SetRaw(T* p) { *this = Ref(p); }

private:
    T& Deref() const {
        T* p = Get();
        if (!p) throw MissingReference("a reference to a destroyed or unset object was used");
        return *p;
    }
    T* ptr_ = nullptr;
    detail::Life* life_ = nullptr;
};

}  // namespace engine
