#pragma once
// Owns one heap object of a type the header only declares. Copies start empty: a
// component cloned from a template prototype gets its own physics objects when it
// joins a world, never a share of the prototype's.
#include <utility>

namespace engine::detail {

template <class T>
class Owned {
public:
    Owned() = default;
    Owned(const Owned&) noexcept {}
    Owned& operator=(const Owned&) noexcept { return *this; }
    ~Owned() { Reset(); }

    // Only where T is complete.
    template <class... Args>
    T& Emplace(Args&&... args) {
        Reset();
        ptr_ = new T(std::forward<Args>(args)...);
        delete_ = [](T* p) { delete p; };
        return *ptr_;
    }
    void Reset() {
        if (ptr_) delete_(ptr_);
        ptr_ = nullptr;
    }
    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
    void (*delete_)(T*) = nullptr;
};

}  // namespace engine::detail
