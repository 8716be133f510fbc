/*
 * Finds component types, fields and operations by linear search, and converts operation arguments.
 * TypeBuilder fills a TypeInfo, the registry owns it, and lookups return pointers into it, or null
 * when nothing matches. An operation's invoke passes its Arg through argAs to get the parameter
 * type its member function takes.
 */
#include "platform/core/Reflection.h"

#include "platform/core/Component.h"

#include <stdexcept>

namespace lh {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    // The first match wins, and base() puts inherited operations at the front, so they are found
    // before the type's own.
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    // The walk starts at this type itself, so a type counts as its own kind.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

bool TypeInfo::isA(std::type_index other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->type == other) return true;
    return false;
}

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index ti) const {
    for (auto& t : types_)
        if (t->type == ti) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::existing(std::string_view name, std::type_index t) const {
    const TypeInfo* byType = find(t);
    const TypeInfo* byName = find(name);
    if (byType && byType->name != name)
        throw std::logic_error("component type \"" + byType->name +
                               "\" cannot be registered again as \"" + std::string(name) + "\"");
    // Also catches a new type under a taken name: byType is then null while byName is not.
    if (byName && byName != byType)
        throw std::logic_error("two component types are registered as \"" + std::string(name) +
                               "\"");
    if (name.empty()) throw std::logic_error("a component type needs a name");
    return byType;
}

void TypeRegistry::unregistered(const char* typeName) {
    throw std::logic_error(std::string("component type ") + typeName + " is not registered");
}

TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> t) {
    // The vector holds pointers, so a TypeInfo keeps its address as the list grows and base
    // pointers stay valid.
    types_.push_back(std::move(t));
    return *types_.back();
}

std::string describe(const Arg& a) {
    // Numbers go through std::to_string, so the float 2.5 becomes "2.500000"; an empty Arg gives
    // an empty string.
    return std::visit(
        [](auto&& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "";
            else if constexpr (std::is_same_v<T, bool>)
                return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>)
                return x;
            else
                return std::to_string(x);
        },
        a);
}

namespace detail {

template <> bool argAs<bool>(const Arg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    if (auto* f = std::get_if<float>(&a)) return *f != 0;
    // Strings are not parsed: the text "true" ends here as false, as does an empty Arg.
    return false;
}
template <> int argAs<int>(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    // The cast drops the fraction, so 2.7 becomes 2 and -2.7 becomes -2.
    if (auto* f = std::get_if<float>(&a)) return int(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    return 0;
}
template <> float argAs<float>(const Arg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return float(*i);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
    return 0;
}
template <> std::string argAs<std::string>(const Arg& a) {
    return describe(a);
}

void startRoutineOn(Component& c, Routine r) {
    c.startRoutine(std::move(r));
}

} // namespace detail

} // namespace lh
