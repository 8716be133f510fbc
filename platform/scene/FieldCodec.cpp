/*
 * Converts fields between JSON and memory. readField, writeField and describeField look up the
 * field's kind in a table holding one struct of static functions per kind; lists and records come
 * back to that table for their elements and fields. The codecs cast the untyped address without a
 * check, so it must point at a value of the field's kind. Bad input throws FieldError, and each
 * enclosing list or record puts its index or key in front as the error passes, so the message
 * spells the way to the bad value.
 */
#include "platform/scene/FieldCodec.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "platform/core/Binding.h"
#include "platform/core/Engine.h"
#include "platform/core/Printable.h"
#include "platform/render/Material.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/LayerNames.h"

namespace lh {

using nlohmann::json;

namespace {

[[noreturn]] void expected(const std::string& what, const json& v) {
    throw FieldError("expected " + what + ", got " + jsonKindName(v));
}

// Numbers a file may spell too large for the field: converting those would be undefined.
int intOf(const json& v) {
    // The JSON library keeps large positive integers as unsigned; read as int64_t they could wrap
    // to a negative that passes, so they are compared unsigned first. Callers have already checked
    // that v is an integer. 2147483647 passes, 2147483648 throws.
    bool fits = v.is_number_unsigned()
                    ? v.get<uint64_t>() <= uint64_t(INT32_MAX)
                    : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    if (!fits) throw FieldError("integer out of range: " + v.dump());
    return int(v.get<int64_t>());
}

float floatOf(const json& v) {
    double d = v.get<double>();
    // 1e39 is a finite double but above the largest float (about 3.4e38), so finiteness alone is
    // not enough.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        throw FieldError("number out of range: " + v.dump());
    return float(d);
}

// Callers index the result without checking, relying on at least minN entries. One element that is
// not a number fails the whole array.
std::vector<float> numbers(const json& v, size_t minN, size_t maxN, const char* what) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) expected(what, v);
    std::vector<float> out;
    for (auto& e : v) {
        if (!e.is_number()) expected(what, v);
        out.push_back(floatOf(e));
    }
    return out;
}

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
std::string numberText(double x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

void checkRange(const FieldInfo& f, double x) {
    // Both bounds are allowed values. The test is written as "inside", so a NaN, which fails every
    // comparison, is refused when the field has a range.
    if (!f.hasRange || (x >= f.minValue && x <= f.maxValue)) return;
    throw FieldError("must be within " + numberText(f.minValue) + " to " + numberText(f.maxValue) +
                     (f.unit.empty() ? "" : " " + f.unit) + ", got " + numberText(x));
}

// A null result means the file said null. A path that finds no object throws instead, so a
// misspelt path cannot pass for an empty reference.
SceneObject* refTarget(const json& v, const PathResolver& resolve) {
    if (v.is_null()) return nullptr;
    if (!v.is_string()) expected("an object path or null", v);
    SceneObject* o = resolve(v.get<std::string>());
    if (!o) throw FieldError("no object \"" + v.get<std::string>() + "\"");
    return o;
}

// This form is for dumps only: it is an object that also tells whether the target is active, while
// refTarget reads a plain path string.
json refJson(SceneObject* o) {
    if (!o) return nullptr;
    return json{{"ref", o->path()}, {"active", o->activeInHierarchy()}};
}

// A name held by a field (templates, materials, clips): the name, or null for none.
template <class R> json nameJson(const R& r) {
    return r.name.empty() ? json(nullptr) : json(r.name);
}

// How values of one field kind are read from a scene file, written to a dump and described in
// messages. One struct per kind, gathered in kCodecs below.
struct Codec {
    void (*read)(const FieldInfo&, void*, const json&, const PathResolver&);
    json (*write)(const FieldInfo&, void*);
    std::string (*describe)(const FieldInfo&);
};

// Declared ahead because ListCodec needs the table and the table is built from ListCodec.
const Codec& codecOf(FieldKind k);

struct BoolCodec {
    static constexpr FieldKind kind = FieldKind::Bool;
    static std::string describe(const FieldInfo&) { return "a bool"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        if (!v.is_boolean()) expected(describe(f), v);
        *static_cast<bool*>(addr) = v.get<bool>();
    }
    static json write(const FieldInfo&, void* addr) { return *static_cast<bool*>(addr); }
};

struct IntCodec {
    static constexpr FieldKind kind = FieldKind::Int;
    static std::string describe(const FieldInfo&) { return "an integer"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        // 3.0 is a float to the JSON library and is refused here, even though its value is whole.
        if (!v.is_number_integer()) expected(describe(f), v);
        // Checked before the conversion, so a huge number in a field with a range gets the message
        // that names the range; without a range, intOf refuses it.
        checkRange(f, v.get<double>());
        *static_cast<int*>(addr) = intOf(v);
    }
    static json write(const FieldInfo&, void* addr) { return *static_cast<int*>(addr); }
};

struct FloatCodec {
    static constexpr FieldKind kind = FieldKind::Float;
    static std::string describe(const FieldInfo&) { return "a number"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        // Integers count as numbers, so 3 is accepted and stored as 3.0f.
        if (!v.is_number()) expected(describe(f), v);
        checkRange(f, v.get<double>());
        *static_cast<float*>(addr) = floatOf(v);
    }
    static json write(const FieldInfo&, void* addr) { return *static_cast<float*>(addr); }
};

struct StringCodec {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string describe(const FieldInfo&) { return "a string"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        if (!v.is_string()) expected(describe(f), v);
        *static_cast<std::string*>(addr) = v.get<std::string>();
    }
    static json write(const FieldInfo&, void* addr) { return *static_cast<std::string*>(addr); }
};

struct Vec3Codec {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static std::string describe(const FieldInfo&) { return "[x, y, z]"; }
    // The field's range and unit are not applied to vectors; only the number of entries and the
    // limits of float are checked.
    static void read(const FieldInfo&, void* addr, const json& v, const PathResolver&) {
        auto n = numbers(v, 3, 3, "[x, y, z]");
        *static_cast<Vec3*>(addr) = {n[0], n[1], n[2]};
    }
    static json write(const FieldInfo&, void* addr) {
        Vec3 p = *static_cast<Vec3*>(addr);
        return json::array({p.x, p.y, p.z});
    }
};

struct QuatCodec {
    static constexpr FieldKind kind = FieldKind::Quat;
    static std::string describe(const FieldInfo&) { return "Euler angles [x, y, z]"; }
    static void read(const FieldInfo&, void* addr, const json& v, const PathResolver&) {
        auto n = numbers(v, 3, 3, "Euler angles [x, y, z]");
        *static_cast<Quat*>(addr) = Quat::euler(n[0], n[1], n[2]);
    }
    static json write(const FieldInfo&, void* addr) {
        // The angles are worked out from the stored rotation. Several triples can describe one
        // rotation, so a dump may show other numbers than the scene file.
        Vec3 e = static_cast<Quat*>(addr)->eulerAngles();
        return json::array({e.x, e.y, e.z});
    }
};

struct ColorCodec {
    static constexpr FieldKind kind = FieldKind::Color;
    static std::string describe(const FieldInfo&) { return "a colour [r, g, b] or [r, g, b, a]"; }
    static void read(const FieldInfo&, void* addr, const json& v, const PathResolver&) {
        // Three numbers mean an opaque colour: [1, 0, 0] is stored as (1, 0, 0, 1), and a dump
        // shows all four. Channels are not clamped to 0..1.
        auto n = numbers(v, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
        *static_cast<Color*>(addr) = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
    }
    static json write(const FieldInfo&, void* addr) {
        Color c = *static_cast<Color*>(addr);
        return json::array({c.r, c.g, c.b, c.a});
    }
};

// By the name of the value; a number is accepted when it is one of the values.
struct EnumCodec {
    // The value is read and written through an int pointer, so an enum behind such a field must be
    // stored as an int.
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string describe(const FieldInfo& f) {
        std::string s = "one of";
        for (size_t i = 0; i < f.enumNames.size(); ++i)
            s += (i ? ", \"" : " \"") + f.enumNames[i] + "\"";
        return f.enumNames.empty() ? "a name" : s;
    }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        int value = -1;
        if (v.is_string()) {
            // The position in enumNames is the stored value: with names "Off", "On", the string
            // "On" gives 1. Matching is exact, including case, and -1 stands for not found.
            for (size_t i = 0; i < f.enumNames.size(); ++i)
                if (f.enumNames[i] == v.get<std::string>()) value = int(i);
            if (value < 0)
                throw FieldError("unknown value \"" + printable(v.get<std::string>()) +
                                 "\", expected " + describe(f));
        } else if (v.is_number_integer()) {
            value = intOf(v);
            // Without a list of names there is no upper limit to check, so any non-negative int is
            // taken.
            if (value < 0 || (!f.enumNames.empty() && size_t(value) >= f.enumNames.size()))
                throw FieldError("value out of range");
        } else {
            expected("a name", v);
        }
        *static_cast<int*>(addr) = value;
    }
    static json write(const FieldInfo& f, void* addr) {
        int i = *static_cast<int*>(addr);
        // A value without a name is dumped as its number rather than failing.
        if (i >= 0 && size_t(i) < f.enumNames.size()) return f.enumNames[i];
        return i;
    }
};

struct ObjectRefCodec {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static std::string describe(const FieldInfo&) { return "an object path or null"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver& resolve) {
        SceneObject* o = refTarget(v, resolve);
        // The field holds a handle, not a pointer. write() resolves it again, and a handle that
        // resolves to nothing is dumped as null.
        f.setRefHandle(addr, o ? o->handle() : Handle{});
    }
    static json write(const FieldInfo& f, void* addr) {
        return refJson(static_cast<SceneObject*>(HandleTable::get().resolve(f.refHandle(addr))));
    }
};

struct ComponentRefCodec {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static std::string describe(const FieldInfo&) { return "an object path or null"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver& resolve) {
        SceneObject* o = refTarget(v, resolve);
        Component* c = nullptr;
        if (o) {
            // The file names only the object; which component is meant follows from the field's
            // own type. An unregistered type leaves t null, and the error then says "no such
            // component".
            const TypeInfo* t = TypeRegistry::get().find(f.refType);
            if (t) c = o->getComponent(*t);
            if (!c)
                throw FieldError("object \"" + v.get<std::string>() + "\" has no " +
                                 (t ? t->name : std::string("such")) + " component");
        }
        f.setRefHandle(addr, c ? c->handle() : Handle{});
    }
    static json write(const FieldInfo& f, void* addr) {
        auto* c = static_cast<Component*>(HandleTable::get().resolve(f.refHandle(addr)));
        // Dumps the path of the object that owns the component, the same thing the file would
        // name.
        return refJson(c ? &c->object() : nullptr);
    }
};

struct TemplateRefCodec {
    static constexpr FieldKind kind = FieldKind::TemplateRef;
    static std::string describe(const FieldInfo&) { return "a template name"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        if (v.is_null()) {
            *static_cast<TemplateRef*>(addr) = {};
            return;
        }
        if (!v.is_string()) expected(describe(f), v);
        std::string name = v.get<std::string>();
        // Needs a running engine and a template that already exists. Materials and clips are
        // looser: a material is looked up in Materials once its name is stored, and a clip name is
        // only checked for being non-empty.
        if (!Engine::current().library().hasTemplate(name))
            throw FieldError("no template \"" + name + "\"");
        *static_cast<TemplateRef*>(addr) = {name};
    }
    static json write(const FieldInfo&, void* addr) {
        return nameJson(*static_cast<TemplateRef*>(addr));
    }
};

struct MaterialCodec {
    static constexpr FieldKind kind = FieldKind::Material;
    static std::string describe(const FieldInfo&) { return "a material name or null"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        if (v.is_null()) {
            *static_cast<MaterialRef*>(addr) = {};
            return;
        }
        if (!v.is_string()) expected(describe(f), v);
        if (v.get<std::string>().empty()) throw FieldError("a material name cannot be empty");
        *static_cast<MaterialRef*>(addr) = {v.get<std::string>()};
        Materials::get(v.get<std::string>()); // named in a scene: it exists from now on
    }
    static json write(const FieldInfo&, void* addr) {
        return nameJson(*static_cast<MaterialRef*>(addr));
    }
};

struct AudioClipCodec {
    static constexpr FieldKind kind = FieldKind::AudioClip;
    static std::string describe(const FieldInfo&) { return "a clip name or null"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        if (v.is_null()) {
            *static_cast<AudioClipRef*>(addr) = {};
            return;
        }
        if (!v.is_string()) expected(describe(f), v);
        if (v.get<std::string>().empty()) throw FieldError("a clip name cannot be empty");
        *static_cast<AudioClipRef*>(addr) = {v.get<std::string>()};
    }
    static json write(const FieldInfo&, void* addr) {
        return nameJson(*static_cast<AudioClipRef*>(addr));
    }
};

// A number (the bits) or a list of layer names and numbers.
struct LayerMaskCodec {
    static constexpr FieldKind kind = FieldKind::LayerMask;
    static std::string describe(const FieldInfo&) {
        return "a layer mask (a number or a list of layer names)";
    }
    static std::string dir() {
        // Engine::current() is asked only when an engine exists, so masks can be handled without
        // one, with an empty directory.
        return Engine::exists() ? Engine::current().library().assetsDir() : std::string();
    }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver&) {
        uint32_t bits = 0;
        if (v.is_number_integer()) {
            // Checked as int64_t before narrowing. An unsigned value too large for int64_t turns
            // negative here, so 18446744073709551615 becomes -1 and is refused too.
            if (v.get<int64_t>() < 0 || v.get<int64_t>() > int64_t(UINT32_MAX))
                throw FieldError("a layer mask must be within 0 to 4294967295");
            bits = v.get<uint32_t>();
        } else if (v.is_array()) {
            for (auto& e : v) {
                int layer = -1;
                if (e.is_string()) {
                    layer = layerNamed(dir(), e.get<std::string>());
                    if (layer < 0)
                        throw FieldError("unknown layer name \"" + printable(e.get<std::string>()) +
                                         "\"");
                } else if (e.is_number_integer()) {
                    layer = intOf(e);
                    if (layer < 0 || layer > 31) throw FieldError("layer must be 0 to 31");
                } else {
                    expected(describe(f), v);
                }
                // [0, 3] gives 1 | 8 = 9. A layer listed twice changes nothing, an empty list
                // gives 0, and the unsigned 1u keeps layer 31 well defined.
                bits |= 1u << layer;
            }
        } else {
            expected(describe(f), v);
        }
        static_cast<LayerMask*>(addr)->bits = bits;
    }
    // Names where every layer in it has one, else the number.
    static json write(const FieldInfo&, void* addr) {
        uint32_t bits = static_cast<LayerMask*>(addr)->bits;
        json names = json::array();
        for (int i = 0; i < 32; ++i) {
            if (!(bits >> i & 1u)) continue;
            std::string n = layerName(dir(), i);
            // One unnamed layer turns the whole result into the number: for 9 with no name for
            // layer 3, the dump holds 9, not a partial list. A mask of 0 gives an empty list.
            if (n.empty()) return bits;
            names.push_back(n);
        }
        return names;
    }
};

struct BindingCodec {
    static constexpr FieldKind kind = FieldKind::Binding;
    static std::string describe(const FieldInfo&) {
        return "a binding {\"target\", \"call\": \"Type.Operation\"}";
    }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver& resolve) {
        if (!v.is_object() || !v.contains("call") || !v["call"].is_string())
            expected(describe(f), v);
        // Filled on the side and moved into the field at the end, so a binding that fails a check
        // leaves the old one untouched.
        Binding b;
        if (v.contains("target")) b.target = Ref<SceneObject>(refTarget(v["target"], resolve));
        std::string call = v["call"].get<std::string>();
        // Splits at the first dot: "Door.Open" gives type "Door" and operation "Open". The type
        // must be found first, since the operation is looked up in it.
        auto dot = call.find('.');
        if (dot == std::string::npos)
            throw FieldError("call \"" + call + "\" is not Type.Operation");
        b.type = TypeRegistry::get().find(call.substr(0, dot));
        if (!b.type) throw FieldError("unknown component type in \"" + call + "\"");
        b.op = b.type->op(call.substr(dot + 1));
        if (!b.op) throw FieldError("unknown operation \"" + call + "\"");
        // The target is optional. When it is missing or null this check is skipped, and only the
        // type and operation are verified.
        if (b.target && !b.target->getComponent(*b.type))
            throw FieldError("target has no " + b.type->name + " component");
        if (v.contains("arg")) b.arg = jsonToArg(v["arg"]);
        // Refusing other keys turns a slip such as "args" into an error instead of an argument
        // silently lost.
        for (auto& [key, _] : v.items())
            if (key != "target" && key != "call" && key != "arg")
                throw FieldError("unknown key \"" + key + "\" in a binding");
        *static_cast<Binding*>(addr) = std::move(b);
    }
    static json write(const FieldInfo&, void* addr) {
        auto& b = *static_cast<Binding*>(addr);
        json j{{"call", (b.type ? b.type->name : "") + "." + (b.op ? b.op->name : "")}};
        j["target"] = b.target ? json(b.target->path()) : json(nullptr);
        // Index 0 is what a default Arg holds, meaning no argument was given, so the key is left
        // out.
        if (b.arg.index() != 0) j["arg"] = argToJson(b.arg);
        return j;
    }
};

// A plain struct as an object of its own fields; fields left out keep their defaults.
struct RecordCodec {
    static constexpr FieldKind kind = FieldKind::Record;
    static std::string describe(const FieldInfo& f) {
        std::string s = "an object with";
        for (size_t i = 0; i < f.record->size(); ++i)
            s += (i ? ", " : " ") + (*f.record)[i].name;
        return s;
    }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver& resolve) {
        if (!v.is_object()) expected(describe(f), v);
        // Walks the keys in the file, not the record's fields, which is why a field left out is
        // never touched.
        for (auto& [key, value] : v.items()) {
            const FieldInfo* sub = nullptr;
            for (auto& r : *f.record)
                if (r.name == key) sub = &r;
            if (!sub) throw FieldError(printable(key) + ": unknown field");
            // State fields are refused here, yet write() includes them, so a record's dump can
            // hold keys that read() rejects.
            if (sub->usage == FieldUsage::State)
                throw FieldError(key + ": runtime state, not scene data");
            try {
                readField(*sub, sub->address(addr), value, resolve);
            } catch (const FieldError& e) {
                // Prefixes build up from the inside out: a bad speed in the third entry of items
                // reads "items: [2]: speed: ...".
                throw FieldError(key + ": " + e.what());
            }
        }
    }
    static json write(const FieldInfo& f, void* addr) {
        json j = json::object();
        for (auto& r : *f.record)
            j[r.name] = writeField(r, r.address(addr));
        return j;
    }
};

struct ListCodec {
    static constexpr FieldKind kind = FieldKind::List;
    static std::string describe(const FieldInfo&) { return "an array"; }
    static void read(const FieldInfo& f, void* addr, const json& v, const PathResolver& resolve) {
        if (!v.is_array()) expected(describe(f), v);
        const Codec& element = codecOf(f.element->kind);
        // The list takes the array's length first, then each element is read in place. If one
        // throws, those before it are already overwritten.
        f.listResize(addr, v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                // The element's own FieldInfo is passed on, so a range set on it is checked for
                // each entry.
                element.read(*f.element, f.listAt(addr, i), v[i], resolve);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static json write(const FieldInfo& f, void* addr) {
        const Codec& element = codecOf(f.element->kind);
        json a = json::array();
        for (size_t i = 0, n = f.listSize(addr); i < n; ++i)
            a.push_back(element.write(*f.element, f.listAt(addr, i)));
        return a;
    }
};

// Each codec lands at the index of its own kind, so the order of the arguments does not matter. A
// kind not listed keeps null pointers; if two codecs shared a kind, the later one would win
// without an error.
template <class... C> constexpr std::array<Codec, kFieldKindCount> codecTable() {
    std::array<Codec, kFieldKindCount> t{};
    ((t[size_t(C::kind)] = Codec{&C::read, &C::write, &C::describe}), ...);
    return t;
}

constexpr auto kCodecs =
    codecTable<BoolCodec, IntCodec, FloatCodec, StringCodec, Vec3Codec, QuatCodec, ColorCodec,
               EnumCodec, ObjectRefCodec, ComponentRefCodec, TemplateRefCodec, MaterialCodec,
               AudioClipCodec, LayerMaskCodec, BindingCodec, RecordCodec, ListCodec>();

// Runs at compile time through the static_assert below, so a new FieldKind counted in
// kFieldKindCount does not build until it has a codec.
constexpr bool everyKindHasACodec() {
    for (const Codec& c : kCodecs)
        if (!c.read || !c.write || !c.describe) return false;
    return true;
}
static_assert(everyKindHasACodec(), "a field kind without a codec");

// The index is not checked: k must be one of the declared kinds.
const Codec& codecOf(FieldKind k) {
    return kCodecs[size_t(k)];
}

} // namespace

// Usage is not looked at here; a caller that must refuse State fields checks first, as RecordCodec
// does. After a throw, a list or record may be partly written.
void readField(const FieldInfo& f, void* addr, const json& v, const PathResolver& resolve) {
    codecOf(f.kind).read(f, addr, v, resolve);
}

json writeField(const FieldInfo& f, void* addr) {
    return codecOf(f.kind).write(f, addr);
}

// A number with range 0 to 10 and unit "m" becomes "a number within 0 to 10 (m)". For a list the
// element's text, with its own range and unit, comes before the list's.
std::string describeField(const FieldInfo& f) {
    std::string s = codecOf(f.kind).describe(f);
    if (f.kind == FieldKind::List) s += " of " + describeField(*f.element);
    if (f.hasRange) s += " within " + numberText(f.minValue) + " to " + numberText(f.maxValue);
    if (!f.unit.empty()) s += " (" + f.unit + ")";
    return s;
}

Arg jsonToArg(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    // Must come before is_number, which is true for integers as well: 3 becomes an int argument,
    // 3.0 a float.
    if (v.is_number_integer()) return intOf(v);
    if (v.is_number()) return floatOf(v);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    throw FieldError(std::string("expected a bool, number or string argument, got ") +
                     jsonKindName(v));
}

json argToJson(const Arg& a) {
    return std::visit(
        [](auto&& x) -> json {
            using T = std::decay_t<decltype(x)>;
            // Chosen at compile time, because std::monostate has no JSON form and the other branch
            // would not compile for it.
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else
                return x;
        },
        a);
}

} // namespace lh
