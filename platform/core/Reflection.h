#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Arg.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"

namespace lh {

class Component;
class SceneObject;
class Routine;
struct TemplateRef;
struct MaterialRef;
struct Binding;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Quat,
    Color,
    Enum,
    ObjectRef,
    ComponentRef,
    TemplateRef,
    Material,
    Binding,
    List
};

// How a C++ field type maps onto a field kind; specialised below.
template <class T, class = void> struct FieldTraits;
template <> struct FieldTraits<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct FieldTraits<int> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct FieldTraits<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
};
template <> struct FieldTraits<Vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldTraits<Quat> { static constexpr FieldKind kind = FieldKind::Quat; };
template <> struct FieldTraits<Color> { static constexpr FieldKind kind = FieldKind::Color; };
template <> struct FieldTraits<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::TemplateRef;
};
template <> struct FieldTraits<MaterialRef> {
    static constexpr FieldKind kind = FieldKind::Material;
};
template <> struct FieldTraits<Binding> { static constexpr FieldKind kind = FieldKind::Binding; };
template <> struct FieldTraits<Ref<SceneObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
};
template <class T> struct FieldTraits<Ref<T>, std::enable_if_t<!std::is_same_v<T, SceneObject>>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    using Target = T;
};
template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(sizeof(E) == sizeof(int), "enum fields are stored as int");
    static constexpr FieldKind kind = FieldKind::Enum;
};
template <class T> struct FieldTraits<std::vector<T>> {
    static constexpr FieldKind kind = FieldKind::List;
    using Element = T;
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    FieldKind elementKind = FieldKind::Int;   // for lists
    std::type_index refType = typeid(void);   // component type of a (list of) component refs
    std::vector<std::string> enumNames;       // for (lists of) enums
    bool isStatic = false;                    // class-wide: survives scene loads
    std::function<void*(Component*)> address; // of the field in a component (ignored if static)
    // List access; null unless kind is List.
    size_t (*listSize)(void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;
    // Handle access of a (list element) reference; null unless a reference kind.
    Handle (*refHandle)(void*) = nullptr;
    void (*setRefHandle)(void*, Handle) = nullptr;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> invoke;
};

enum Hook : uint32_t {
    HookAwake = 1u << 0,
    HookOnEnable = 1u << 1,
    HookOnDisable = 1u << 2,
    HookStart = 1u << 3,
    HookUpdate = 1u << 4,
    HookLateUpdate = 1u << 5,
    HookFixedUpdate = 1u << 6,
    HookOnDestroy = 1u << 7,
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    int executionOrder = 0; // lower runs first inside one hook
    uint32_t hooks = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Checks beyond field types, run by the scene loader once every field is set. Returns
    // "<field>: <problem>" (or ": <problem>" for the component as a whole); empty when fine.
    std::function<std::string(Component&)> validate;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

// "lh::GamePlayManager" -> "GamePlayManager", from the compiler's own spelling of the type.
template <class T> constexpr std::string_view typeNameOf() {
    std::string_view p = __PRETTY_FUNCTION__;
    auto start = p.find("T = ") + 4;
    auto end = p.find_first_of(";]", start);
    std::string_view full = p.substr(start, end - start);
    auto colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

template <class T> class TypeBuilder;

// Every component type, by name and by C++ type.
class TypeRegistry {
  public:
    static TypeRegistry& get();

    // Registers T once (reading T::reflect) and returns its table.
    template <class T> const TypeInfo& add();
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }

  private:
    TypeInfo& insert(std::unique_ptr<TypeInfo> t);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

namespace detail {
template <class T> constexpr FieldKind elementKindOf() {
    if constexpr (FieldTraits<T>::kind == FieldKind::List)
        return FieldTraits<typename FieldTraits<T>::Element>::kind;
    else
        return FieldTraits<T>::kind;
}

template <class T> std::type_index refTypeOf() {
    using Traits = FieldTraits<T>;
    if constexpr (Traits::kind == FieldKind::List) {
        return refTypeOf<typename Traits::Element>();
    } else if constexpr (Traits::kind == FieldKind::ComponentRef) {
        return typeid(typename Traits::Target);
    } else {
        return typeid(void);
    }
}

template <class T> struct RefAccess {
    static void fill(FieldInfo&) {}
};
template <class T> struct RefAccess<Ref<T>> {
    static void fill(FieldInfo& f) {
        f.refHandle = [](void* p) { return static_cast<Ref<T>*>(p)->handle(); };
        f.setRefHandle = [](void* p, Handle h) {
            *static_cast<Ref<T>*>(p) = Ref<T>::fromHandle(h);
        };
    }
};
template <class T> struct RefAccess<std::vector<Ref<T>>> : RefAccess<Ref<T>> {};

template <class T> void fillFieldKinds(FieldInfo& f) {
    RefAccess<T>::fill(f);
    f.kind = FieldTraits<T>::kind;
    f.elementKind = elementKindOf<T>();
    f.refType = refTypeOf<T>();
    if constexpr (FieldTraits<T>::kind == FieldKind::List) {
        f.listSize = [](void* v) { return static_cast<T*>(v)->size(); };
        f.listResize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
        f.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
    }
}

template <class A> A argAs(const Arg& a);
template <class A> constexpr ArgKind argKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else
        return ArgKind::String;
}
void startRoutineOn(Component& c, Routine r);
} // namespace detail

// Declares one component type's fields and operations: the only list of them.
template <class T> class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F> TypeBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        detail::fillFieldKinds<F>(f);
        f.address = [member](Component* c) -> void* { return &(static_cast<T*>(c)->*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class F>
    TypeBuilder& field(std::string name, F T::*member, std::vector<std::string> enumNames) {
        field(std::move(name), member);
        info_.fields.back().enumNames = std::move(enumNames);
        return *this;
    }
    // A class-wide field.
    template <class F> TypeBuilder& field(std::string name, F* global) {
        FieldInfo f;
        f.name = std::move(name);
        f.isStatic = true;
        detail::fillFieldKinds<F>(f);
        f.address = [global](Component*) -> void* { return global; };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& op(std::string name, void (T::*fn)()) {
        info_.ops.push_back({std::move(name), ArgKind::None,
                             [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class A> TypeBuilder& op(std::string name, void (T::*fn)(A)) {
        info_.ops.push_back(
            {std::move(name), detail::argKindOf<A>(), [fn](Component& c, const Arg& a) {
                 (static_cast<T&>(c).*fn)(detail::argAs<std::decay_t<A>>(a));
             }});
        return *this;
    }
    // A timed routine started by name.
    TypeBuilder& op(std::string name, Routine (T::*fn)()) {
        info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Arg&) {
                                 detail::startRoutineOn(c, (static_cast<T&>(c).*fn)());
                             }});
        return *this;
    }

    // A field of a plain struct member (a block of settings), listed flat under its own name.
    template <class S, class F> TypeBuilder& field(std::string name, S T::*block, F S::*member) {
        FieldInfo f;
        f.name = std::move(name);
        detail::fillFieldKinds<F>(f);
        f.address = [block, member](Component* c) -> void* {
            return &(static_cast<T*>(c)->*block.*member);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& validate(std::function<std::string(T&)> check) {
        info_.validate = [check = std::move(check)](Component& c) {
            return check(static_cast<T&>(c));
        };
        return *this;
    }

    TypeBuilder& executionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

  private:
    TypeInfo& info_;
};

} // namespace lh
