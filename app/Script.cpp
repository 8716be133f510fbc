#include "app/Script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonFile.h"

namespace lh {

using nlohmann::json;

namespace {

const std::pair<const char*, Action::Kind> kKinds[] = {
    {"call", Action::Kind::Call},       {"click", Action::Kind::Click},
    {"press", Action::Kind::Press},     {"hold", Action::Kind::Hold},
    {"release", Action::Kind::Release}, {"key", Action::Kind::Key},
    {"move", Action::Kind::Move},       {"set", Action::Kind::Set},
    {"dump", Action::Kind::Dump},
};

const char* kindWord(Action::Kind k) {
    for (auto& [word, kind] : kKinds)
        if (kind == k) return word;
    return "?";
}

// Keys each kind allows besides "at" and its own.
bool allowedKey(Action::Kind k, const std::string& key) {
    switch (k) {
    case Action::Kind::Call:
        return key == "arg";
    case Action::Kind::Hold:
        return key == "value";
    case Action::Kind::Move:
        return key == "to" || key == "position";
    case Action::Kind::Set:
        return key == "value";
    default:
        return false;
    }
}

std::pair<std::string, std::string> splitDotted(const std::string& s) {
    auto dot = s.find('.');
    if (dot == std::string::npos) return {s, ""};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

} // namespace

std::string Action::label() const {
    return "action " + std::to_string(index) + " (" + kindWord(kind) + ")";
}

std::vector<Action> parseScript(const json& j, const std::string& file) {
    if (!j.is_array()) throw ScriptError(file + ": expected a JSON array of actions");
    std::vector<Action> out;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& a = j[i];
        std::string where = file + ": action " + std::to_string(i);
        if (!a.is_object()) throw ScriptError(where + ": expected an object");
        Action act;
        act.index = i;
        int kinds = 0;
        for (auto& [word, kind] : kKinds)
            if (a.contains(word)) {
                act.kind = kind;
                ++kinds;
            }
        if (kinds != 1) {
            std::string keys;
            for (auto& [k, _] : a.items())
                if (k != "at") keys += (keys.empty() ? "" : ", ") + k;
            throw ScriptError(where + ": " +
                              (kinds == 0 ? "unknown action (keys: " + keys + ")"
                                          : std::string("more than one action in one entry")));
        }
        where += " (" + std::string(kindWord(act.kind)) + ")";
        if (!a.contains("at") || !a["at"].is_number() || a["at"].get<double>() < 0)
            throw ScriptError(where + ": \"at\" must be a number of seconds >= 0");
        act.at = a["at"].get<double>();
        const json& t = a[kindWord(act.kind)];
        if (!t.is_string() || t.get<std::string>().empty())
            throw ScriptError(where + ": expected a name after \"" + kindWord(act.kind) + "\"");
        act.target = t.get<std::string>();
        for (auto& [k, _] : a.items())
            if (k != "at" && k != kindWord(act.kind) && !allowedKey(act.kind, k))
                throw ScriptError(where + ": unknown key \"" + k + "\"");

        switch (act.kind) {
        case Action::Kind::Call: {
            auto [type, op] = splitDotted(act.target);
            act.type = TypeRegistry::get().find(type);
            if (!act.type) throw ScriptError(where + ": unknown component type \"" + type + "\"");
            act.op = act.type->op(op);
            if (!act.op)
                throw ScriptError(where + ": " + type + " has no operation \"" + op + "\"");
            if (a.contains("arg")) {
                if (act.op->arg == ArgKind::None)
                    throw ScriptError(where + ": " + act.target + " takes no argument");
                act.arg = a["arg"];
                try {
                    jsonToArg(act.arg);
                } catch (const FieldError& e) {
                    throw ScriptError(where + ": arg: " + e.what());
                }
            } else if (act.op->arg != ArgKind::None) {
                throw ScriptError(where + ": " + act.target + " needs an \"arg\"");
            }
            break;
        }
        case Action::Kind::Set: {
            auto [type, field] = splitDotted(act.target);
            act.type = TypeRegistry::get().find(type);
            if (!act.type) throw ScriptError(where + ": unknown component type \"" + type + "\"");
            act.field = act.type->field(field);
            if (!act.field)
                throw ScriptError(where + ": " + type + " has no field \"" + field + "\"");
            if (!a.contains("value")) throw ScriptError(where + ": needs a \"value\"");
            act.arg = a["value"];
            break;
        }
        case Action::Kind::Hold:
            if (a.contains("value")) {
                if (!a["value"].is_number()) throw ScriptError(where + ": value must be a number");
                act.value = a["value"].get<float>();
            }
            break;
        case Action::Kind::Move:
            if (a.contains("to") == a.contains("position"))
                throw ScriptError(where + ": needs either \"to\" or \"position\"");
            if (a.contains("to")) {
                if (!a["to"].is_string())
                    throw ScriptError(where + ": \"to\" must be an object path");
                act.to = a["to"].get<std::string>();
            } else {
                const json& p = a["position"];
                if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
                    !p[2].is_number())
                    throw ScriptError(where + ": \"position\" must be [x, y, z]");
                act.hasPosition = true;
                act.position = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
            }
            break;
        default:
            break;
        }
        out.push_back(std::move(act));
    }
    std::stable_sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.at < y.at; });
    return out;
}

std::vector<Action> readScript(const std::string& path) {
    json j;
    std::string error;
    if (!readJsonFile(path, j, error)) throw ScriptError(path + ": " + error);
    return parseScript(j, path);
}

void runAction(Engine& e, const Action& a, json& snapshots, json (*snapshot)(Engine&)) {
    auto fail = [&](const std::string& msg) { throw ScriptError(a.label() + ": " + msg); };
    auto object = [&](const std::string& path) {
        SceneObject* o = e.find(path);
        if (!o) fail("no object \"" + path + "\" in scene " + e.activeSceneName());
        return o;
    };
    switch (a.kind) {
    case Action::Kind::Call: {
        Component* c = e.findComponent(*a.type, true);
        if (!c) fail("no active " + a.type->name + " in scene " + e.activeSceneName());
        Arg arg = a.arg.is_null() ? Arg{} : jsonToArg(a.arg);
        e.guarded(*c, a.op->name.c_str(), [&] { a.op->invoke(*c, arg); });
        break;
    }
    case Action::Kind::Set: {
        Component* c = nullptr;
        if (!a.field->isStatic) {
            c = e.findComponent(*a.type, true);
            if (!c) fail("no active " + a.type->name + " in scene " + e.activeSceneName());
        }
        try {
            readField(*a.field, a.field->address(c), a.arg,
                      [&](const std::string& p) { return e.find(p); });
        } catch (const FieldError& err) {
            fail(a.target + ": " + err.what());
        }
        break;
    }
    case Action::Kind::Click:
        e.queueClick(*object(a.target));
        break;
    case Action::Kind::Press:
        Input::current().setValue(a.target, 1);
        break;
    case Action::Kind::Hold:
        Input::current().setValue(a.target, a.value);
        break;
    case Action::Kind::Release:
        Input::current().setValue(a.target, 0);
        break;
    case Action::Kind::Key:
        Input::current().setKey(a.target, true);
        break;
    case Action::Kind::Move: {
        SceneObject* o = object(a.target);
        if (a.hasPosition) {
            o->setPosition(a.position);
        } else {
            SceneObject* to = object(a.to);
            o->setPosition(to->position());
            o->setRotation(to->rotation());
        }
        break;
    }
    case Action::Kind::Dump:
        snapshots[a.target] = snapshot(e);
        break;
    }
}

} // namespace lh
