#include "platform/scene/FieldCodec.h"

#include "platform/scene/JsonFile.h"

#include "platform/core/Binding.h"
#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/scene/SceneLibrary.h"

namespace lh {

using nlohmann::json;

namespace {

[[noreturn]] void expected(const char* what, const json& v) {
    throw FieldError(std::string("expected ") + what + ", got " + jsonKindName(v));
}

std::vector<float> numbers(const json& v, size_t minN, size_t maxN, const char* what) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) expected(what, v);
    std::vector<float> out;
    for (auto& e : v) {
        if (!e.is_number()) expected(what, v);
        out.push_back(e.get<float>());
    }
    return out;
}

SceneObject* refTarget(const json& v, const PathResolver& resolve) {
    if (v.is_null()) return nullptr;
    if (!v.is_string()) expected("an object path or null", v);
    SceneObject* o = resolve(v.get<std::string>());
    if (!o) throw FieldError("no object \"" + v.get<std::string>() + "\"");
    return o;
}

void readOne(FieldKind kind, const FieldInfo& f, void* addr, const json& v,
             const PathResolver& resolve) {
    switch (kind) {
    case FieldKind::Bool:
        if (!v.is_boolean()) expected("a bool", v);
        *static_cast<bool*>(addr) = v.get<bool>();
        break;
    case FieldKind::Int:
        if (!v.is_number_integer()) expected("an integer", v);
        *static_cast<int*>(addr) = v.get<int>();
        break;
    case FieldKind::Float:
        if (!v.is_number()) expected("a number", v);
        *static_cast<float*>(addr) = v.get<float>();
        break;
    case FieldKind::String:
        if (!v.is_string()) expected("a string", v);
        *static_cast<std::string*>(addr) = v.get<std::string>();
        break;
    case FieldKind::Vec3: {
        auto n = numbers(v, 3, 3, "[x, y, z]");
        *static_cast<Vec3*>(addr) = {n[0], n[1], n[2]};
        break;
    }
    case FieldKind::Quat: {
        auto n = numbers(v, 3, 3, "Euler angles [x, y, z]");
        *static_cast<Quat*>(addr) = Quat::euler(n[0], n[1], n[2]);
        break;
    }
    case FieldKind::Color: {
        auto n = numbers(v, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
        *static_cast<Color*>(addr) = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
        break;
    }
    case FieldKind::Enum: {
        int value = -1;
        if (v.is_string()) {
            for (size_t i = 0; i < f.enumNames.size(); ++i)
                if (f.enumNames[i] == v.get<std::string>()) value = int(i);
            if (value < 0) throw FieldError("unknown value \"" + v.get<std::string>() + "\"");
        } else if (v.is_number_integer()) {
            value = v.get<int>();
            if (value < 0 || (!f.enumNames.empty() && size_t(value) >= f.enumNames.size()))
                throw FieldError("value out of range");
        } else {
            expected("a name", v);
        }
        *static_cast<int*>(addr) = value;
        break;
    }
    case FieldKind::ObjectRef: {
        SceneObject* o = refTarget(v, resolve);
        f.setRefHandle(addr, o ? o->handle() : Handle{});
        break;
    }
    case FieldKind::ComponentRef: {
        SceneObject* o = refTarget(v, resolve);
        Component* c = nullptr;
        if (o) {
            const TypeInfo* t = TypeRegistry::get().find(f.refType);
            if (t) c = o->getComponent(*t);
            if (!c)
                throw FieldError("object \"" + v.get<std::string>() + "\" has no " +
                                 (t ? t->name : std::string("such")) + " component");
        }
        f.setRefHandle(addr, c ? c->handle() : Handle{});
        break;
    }
    case FieldKind::TemplateRef: {
        if (v.is_null()) {
            *static_cast<TemplateRef*>(addr) = {};
            break;
        }
        if (!v.is_string()) expected("a template name", v);
        std::string name = v.get<std::string>();
        if (!Engine::current().library().hasTemplate(name))
            throw FieldError("no template \"" + name + "\"");
        *static_cast<TemplateRef*>(addr) = {name};
        break;
    }
    case FieldKind::Material: {
        if (v.is_null()) {
            *static_cast<MaterialRef*>(addr) = {};
            break;
        }
        if (!v.is_string()) expected("a material name or null", v);
        if (v.get<std::string>().empty()) throw FieldError("a material name cannot be empty");
        *static_cast<MaterialRef*>(addr) = {v.get<std::string>()};
        Materials::get(v.get<std::string>()); // named in a scene: it exists from now on
        break;
    }
    case FieldKind::Binding: {
        if (!v.is_object() || !v.contains("call") || !v["call"].is_string())
            expected("a binding {\"target\", \"call\": \"Type.Operation\"}", v);
        Binding b;
        if (v.contains("target")) b.target = Ref<SceneObject>(refTarget(v["target"], resolve));
        std::string call = v["call"].get<std::string>();
        auto dot = call.find('.');
        if (dot == std::string::npos)
            throw FieldError("call \"" + call + "\" is not Type.Operation");
        b.type = TypeRegistry::get().find(call.substr(0, dot));
        if (!b.type) throw FieldError("unknown component type in \"" + call + "\"");
        b.op = b.type->op(call.substr(dot + 1));
        if (!b.op) throw FieldError("unknown operation \"" + call + "\"");
        if (b.target && !b.target->getComponent(*b.type))
            throw FieldError("target has no " + b.type->name + " component");
        if (v.contains("arg")) b.arg = jsonToArg(v["arg"]);
        for (auto& [key, _] : v.items())
            if (key != "target" && key != "call" && key != "arg")
                throw FieldError("unknown key \"" + key + "\" in a binding");
        *static_cast<Binding*>(addr) = std::move(b);
        break;
    }
    case FieldKind::AudioClip:
    case FieldKind::LayerMask:
    case FieldKind::Record:
    case FieldKind::List:
        throw FieldError("lists of lists are not supported");
    }
}

json refJson(SceneObject* o) {
    if (!o) return nullptr;
    return json{{"ref", o->path()}, {"active", o->activeInHierarchy()}};
}

json writeOne(FieldKind kind, const FieldInfo& f, void* addr) {
    switch (kind) {
    case FieldKind::Bool:
        return *static_cast<bool*>(addr);
    case FieldKind::Int:
        return *static_cast<int*>(addr);
    case FieldKind::Float:
        return *static_cast<float*>(addr);
    case FieldKind::String:
        return *static_cast<std::string*>(addr);
    case FieldKind::Vec3: {
        Vec3 p = *static_cast<Vec3*>(addr);
        return json::array({p.x, p.y, p.z});
    }
    case FieldKind::Quat: {
        Vec3 e = static_cast<Quat*>(addr)->eulerAngles();
        return json::array({e.x, e.y, e.z});
    }
    case FieldKind::Color: {
        Color c = *static_cast<Color*>(addr);
        return json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Enum: {
        int i = *static_cast<int*>(addr);
        if (i >= 0 && size_t(i) < f.enumNames.size()) return f.enumNames[i];
        return i;
    }
    case FieldKind::ObjectRef:
        return refJson(static_cast<SceneObject*>(HandleTable::get().resolve(f.refHandle(addr))));
    case FieldKind::ComponentRef: {
        auto* c = static_cast<Component*>(HandleTable::get().resolve(f.refHandle(addr)));
        return refJson(c ? &c->object() : nullptr);
    }
    case FieldKind::TemplateRef: {
        auto& t = *static_cast<TemplateRef*>(addr);
        return t.empty() ? json(nullptr) : json(t.name);
    }
    case FieldKind::Material: {
        auto& m = *static_cast<MaterialRef*>(addr);
        return m.name.empty() ? json(nullptr) : json(m.name);
    }
    case FieldKind::Binding: {
        auto& b = *static_cast<Binding*>(addr);
        json j{{"call", (b.type ? b.type->name : "") + "." + (b.op ? b.op->name : "")}};
        j["target"] = b.target ? json(b.target->path()) : json(nullptr);
        if (b.arg.index() != 0) j["arg"] = argToJson(b.arg);
        return j;
    }
    case FieldKind::AudioClip:
    case FieldKind::LayerMask:
    case FieldKind::Record:
    case FieldKind::List:
        return nullptr;
    }
    return nullptr;
}

} // namespace

void readField(const FieldInfo& f, void* addr, const json& v, const PathResolver& resolve) {
    if (f.kind != FieldKind::List) return readOne(f.kind, f, addr, v, resolve);
    if (!v.is_array()) expected("an array", v);
    f.listResize(addr, v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            readOne(f.element->kind, *f.element, f.listAt(addr, i), v[i], resolve);
        } catch (const FieldError& e) {
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
}

json writeField(const FieldInfo& f, void* addr) {
    if (f.kind != FieldKind::List) return writeOne(f.kind, f, addr);
    json a = json::array();
    for (size_t i = 0, n = f.listSize(addr); i < n; ++i)
        a.push_back(writeOne(f.element->kind, *f.element, f.listAt(addr, i)));
    return a;
}

Arg jsonToArg(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    throw FieldError(std::string("expected a bool, number or string argument, got ") +
                     jsonKindName(v));
}

json argToJson(const Arg& a) {
    return std::visit(
        [](auto&& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else
                return x;
        },
        a);
}

} // namespace lh
