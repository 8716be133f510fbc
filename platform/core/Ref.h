#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/core/Handle.h"

namespace lh {

class SceneObject;
class Component;

// Thrown when code uses a reference that is unset or whose target was destroyed. The frame loop
// catches it per hook call and logs it, so one bad reference never stops the game.
struct MissingReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throwMissingReference(const char* typeName);

// A reference to a scene object or component that reads as null once its target is destroyed.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? handleOf(p) : Handle{}) {}

    T* get() const {
        void* p = HandleTable::get().resolve(handle_);
        if constexpr (std::is_same_v<T, SceneObject>) {
            return static_cast<SceneObject*>(p);
        } else {
            return static_cast<T*>(static_cast<Component*>(p));
        }
    }
    T* operator->() const {
        T* p = get();
        if (!p) throwMissingReference(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    Handle handle() const { return handle_; }
    static Ref fromHandle(Handle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

  private:
    static Handle handleOf(T* p) { return p->handle(); }
    Handle handle_;
};

} // namespace lh
