#include "platform/core/Reflection.h"

#include "platform/core/Component.h"

namespace lh {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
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

TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> t) {
    types_.push_back(std::move(t));
    return *types_.back();
}

std::string describe(const Arg& a) {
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
    return false;
}
template <> int argAs<int>(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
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
