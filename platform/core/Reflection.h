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
#include "platform/core/AudioClipRef.h"
#include "platform/core/LayerMask.h"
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
    AudioClip,
    LayerMask,
    Binding,
    Record,
    List
};
inline constexpr size_t kFieldKindCount = size_t(FieldKind::List) + 1;

struct FieldInfo;
template <class S> class RecordBuilder;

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
template <> struct FieldTraits<AudioClipRef> {
    static constexpr FieldKind kind = FieldKind::AudioClip;
};
template <> struct FieldTraits<LayerMask> {
    static constexpr FieldKind kind = FieldKind::LayerMask;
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
// A plain struct with its own field table: `static void reflect(RecordBuilder<S>&)`.
template <class S>
    struct FieldTraits < S,
    std::enable_if_t < std::is_class_v<S>&& requires(RecordBuilder<S>& b) {
    S::reflect(b);
} >> {
    static constexpr FieldKind kind = FieldKind::Record;
};

// What a field is for: set by scenes, or runtime state that dumps show and scenes never set.
enum class FieldUsage { Data, State };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    std::type_index refType = typeid(void); // component type of a component reference
    std::vector<std::string> enumNames;     // for enums
    bool isStatic = false;                  // class-wide: survives scene loads
    // Of the field in its owner (a component or a record); ignored if static.
    std::function<void*(void*)> address;

    // Hints.
    std::string unit;      // "m", "s", "deg", ...
    bool hasRange = false; // numbers: checked on load
    double minValue = 0, maxValue = 0;
    FieldUsage usage = FieldUsage::Data;
    bool required = false; // a reference the component cannot work without

    // List access and the element's description; null unless kind is List.
    std::shared_ptr<FieldInfo> element;
    size_t (*listSize)(void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;
    // A record's own fields; null unless kind is Record.
    std::shared_ptr<std::vector<FieldInfo>> record;
    // Copies the value at the second address over the first (pooled instances are reset so).
    void (*copy)(void*, const void*) = nullptr;
    // Handle access of a reference; null unless a reference kind.
    Handle (*refHandle)(void*) = nullptr;
    void (*setRefHandle)(void*, Handle) = nullptr;

    bool isReference() const {
        return kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef;
    }
    // The description values are read with: the element of a list, else the field itself.
    const FieldInfo& leaf() const { return element ? element->leaf() : *this; }
    FieldInfo& leaf() { return element ? element->leaf() : *this; }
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
    HookPointerDown = 1u << 8,
    HookPointerUp = 1u << 9,
    HookPointerClick = 1u << 10,
    HookDrag = 1u << 11,
    HookAnimatorMove = 1u << 12,
    HookAnimatorIK = 1u << 13,
    HookDebugDraw = 1u << 14,
    // Any pointer hook: the type is a widget a click can reach.
    HookPointer = HookPointerDown | HookPointerUp | HookPointerClick | HookDrag,
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr; // whose fields and operations this type inherits
    // Components this one cannot work without on its own object; a scene lacking one is refused.
    std::vector<std::type_index> needs;
    int executionOrder = 0; // lower runs first inside one hook
    uint32_t hooks = 0;
    std::function<std::unique_ptr<Component>()> create; // null for an abstract type
    std::vector<FieldInfo> fields;                      // the base's first
    std::vector<OpInfo> ops;
    // Checks beyond field types, run by the scene loader once every field is set. Returns
    // "<field>: <problem>" (or ": <problem>" for the component as a whole); empty when fine.
    std::function<std::string(Component&)> validate;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    // This type or one derived from `other`.
    bool isA(const TypeInfo& other) const;
    bool isA(std::type_index other) const;
};

// "&lh::Type::member" (or "(& lh::Type::member)" for a static) -> "member", from the compiler's
// own spelling of the template argument.
template <auto M> constexpr std::string_view memberNameOf() {
    std::string_view p = __PRETTY_FUNCTION__;
    auto start = p.find("M = ") + 4;
    auto end = p.find_first_of(";]", start);
    std::string_view full = p.substr(start, end - start);
    while (!full.empty() && full.back() == ')')
        full.remove_suffix(1);
    auto colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

template <class T> class TypeBuilder;

// Every component type, by the name it was registered with and by C++ type.
class TypeRegistry {
  public:
    static TypeRegistry& get();

    // Registers T under `name` once (reading T::reflect) and returns its table. Registering it
    // again under the same name returns the same table; another type with a taken name, or T
    // under a second name, throws std::logic_error naming both.
    template <class T> const TypeInfo& add(std::string_view name);
    // The table of a registered T; throws std::logic_error when T was never registered.
    template <class T> const TypeInfo& info() const;
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }

  private:
    // Throws when `name` is taken by another type; null when T is new.
    const TypeInfo* existing(std::string_view name, std::type_index t) const;
    TypeInfo& insert(std::unique_ptr<TypeInfo> t);
    [[noreturn]] static void unregistered(const char* typeName);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

namespace detail {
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

template <class T> void fillFieldKinds(FieldInfo& f);

template <class S> std::shared_ptr<std::vector<FieldInfo>> recordFields() {
    auto fields = std::make_shared<std::vector<FieldInfo>>();
    RecordBuilder<S> b(*fields);
    S::reflect(b);
    return fields;
}

template <class T> void fillFieldKinds(FieldInfo& f) {
    using Traits = FieldTraits<T>;
    f.kind = Traits::kind;
    if constexpr (std::is_copy_assignable_v<T>)
        f.copy = [](void* to, const void* from) {
            *static_cast<T*>(to) = *static_cast<const T*>(from);
        };
    RefAccess<T>::fill(f);
    if constexpr (Traits::kind == FieldKind::ComponentRef)
        f.refType = typeid(typename Traits::Target);
    if constexpr (Traits::kind == FieldKind::List) {
        f.element = std::make_shared<FieldInfo>();
        f.element->name = f.name;
        fillFieldKinds<typename Traits::Element>(*f.element);
        f.listSize = [](void* v) { return static_cast<T*>(v)->size(); };
        f.listResize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
        f.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
    }
    if constexpr (Traits::kind == FieldKind::Record) f.record = recordFields<T>();
}

// The owner of a field seen through the void* a FieldInfo's address takes: components are passed
// as Component*, records as themselves.
template <class Owner> Owner* ownerFrom(void* p) {
    if constexpr (std::is_base_of_v<Component, Owner>)
        return static_cast<Owner*>(static_cast<Component*>(p));
    else
        return static_cast<Owner*>(p);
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

// Declares the fields of a component or record, with their hints; each call after a field adds
// a hint to it. `Self` is the builder returned, so calls chain.
template <class Owner, class Self> class FieldsBuilder {
  public:
    explicit FieldsBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}

    // A member or class-wide field, named after the member: field<&T::speed>().
    template <auto M> Self& field() { return field(std::string(memberNameOf<M>()), M); }
    // An enum field with the names of its values, in order.
    template <auto M> Self& field(std::vector<std::string> enumNames) {
        field<M>();
        last().leaf().enumNames = std::move(enumNames);
        return self();
    }
    // A field of a plain struct member (a block of settings), listed flat under its own name.
    template <auto Block, auto M> Self& field() {
        using B = std::remove_reference_t<decltype(std::declval<Owner&>().*Block)>;
        using F = std::remove_reference_t<decltype(std::declval<B&>().*M)>;
        return add<F>(std::string(memberNameOf<M>()),
                      [](void* c) -> void* { return &(detail::ownerFrom<Owner>(c)->*Block.*M); });
    }

    // Where the scene name differs from the member's.
    template <class F> Self& field(std::string name, F Owner::*member) {
        return add<F>(std::move(name), [member](void* c) -> void* {
            return &(detail::ownerFrom<Owner>(c)->*member);
        });
    }
    template <class F> Self& field(std::string name, F* global) {
        add<F>(std::move(name), [global](void*) -> void* { return global; });
        last().isStatic = true;
        return self();
    }

    // Hints of the last field declared.
    Self& unit(std::string u) {
        last().unit = std::move(u);
        return self();
    }
    Self& range(double lo, double hi) {
        FieldInfo& f = last().leaf();
        f.hasRange = true;
        f.minValue = lo;
        f.maxValue = hi;
        return self();
    }
    // Runtime state: dumped, never set by a scene.
    Self& state() {
        last().usage = FieldUsage::State;
        return self();
    }
    // A reference the component cannot work without: a scene leaving it unset is refused.
    Self& required() {
        last().required = true;
        return self();
    }

  protected:
    Self& self() { return static_cast<Self&>(*this); }
    FieldInfo& last() { return fields_.back(); }
    template <class F> Self& add(std::string name, std::function<void*(void*)> address) {
        FieldInfo f;
        f.name = std::move(name);
        detail::fillFieldKinds<F>(f);
        f.address = std::move(address);
        fields_.push_back(std::move(f));
        return self();
    }
    std::vector<FieldInfo>& fields_;
};

// The field table of a plain struct used as a record field.
template <class S> class RecordBuilder : public FieldsBuilder<S, RecordBuilder<S>> {
  public:
    using FieldsBuilder<S, RecordBuilder<S>>::FieldsBuilder;
};

// Declares one component type's fields and operations: the only list of them.
template <class T> class TypeBuilder : public FieldsBuilder<T, TypeBuilder<T>> {
  public:
    explicit TypeBuilder(TypeInfo& info)
        : FieldsBuilder<T, TypeBuilder<T>>(info.fields), info_(info) {}

    // Inherits the fields and operations of a registered base type.
    template <class B> TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        const TypeInfo& b = TypeRegistry::get().info<B>();
        info_.base = &b;
        info_.fields.insert(info_.fields.begin(), b.fields.begin(), b.fields.end());
        info_.ops.insert(info_.ops.begin(), b.ops.begin(), b.ops.end());
        info_.needs.insert(info_.needs.begin(), b.needs.begin(), b.needs.end());
        if (!info_.validate) info_.validate = b.validate;
        return *this;
    }

    // An operation named after the member function: op<&T::Pause_Button>().
    template <auto Fn> TypeBuilder& op() { return op(std::string(memberNameOf<Fn>()), Fn); }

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

    TypeBuilder& validate(std::function<std::string(T&)> check) {
        info_.validate = [check = std::move(check)](Component& c) {
            return check(static_cast<T&>(c));
        };
        return *this;
    }

    // A component of type C the object must carry (checked when a scene loads).
    template <class C> TypeBuilder& needs() {
        info_.needs.push_back(typeid(C));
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
