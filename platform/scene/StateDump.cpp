/*
 * Builds a JSON snapshot of the engine by walking the object tree and reading fields through each
 * component's type table. dumpEngine() gathers the engine-wide parts, then sends each root through
 * dumpTree(), which relies on dumpObject() and dumpComponent() for the entries. The dump functions
 * do not check text encoding themselves; makeValidText() is a separate pass to run on the finished
 * value before writing it.
 */
#include "platform/scene/StateDump.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/render/Material.h"
#include "platform/scene/FieldCodec.h"

namespace lh {

using nlohmann::json;

namespace {
json vec(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

void dumpTree(const SceneObject& o, json& out) {
    // Returning before the children are visited leaves out the whole subtree of a hidden object.
    if (o.hidden) return;
    // The list is flat, parents first: a root A with children B and C gives A, B, C, and only the
    // paths show the nesting.
    out.push_back(dumpObject(o));
    for (SceneObject* c : o.children())
        dumpTree(*c, out);
}
} // namespace

json dumpComponent(Component& c) {
    // Starts as an object so that a component without instance fields gives {} rather than null.
    json fields = json::object();
    for (const FieldInfo& f : c.type().fields) {
        if (f.isStatic) continue; // class-wide fields are dumped once, not per component
        fields[f.name] = writeField(f, f.address(&c));
    }
    return json{{"type", c.type().name}, {"enabled", c.enabled()}, {"fields", std::move(fields)}};
}

json dumpObject(const SceneObject& o) {
    json comps = json::array();
    for (auto& c : o.components())
        if (!c->destroyed()) comps.push_back(dumpComponent(*c));
    return json{{"path", o.path()},
                {"active", o.activeSelf()},
                {"activeInHierarchy", o.activeInHierarchy()},
                {"tag", o.tag},
                {"layer", o.layer},
                {"position", vec(o.position())},
                {"rotation", vec(o.eulerAngles())},
                {"components", std::move(comps)}};
}

json dumpEngine(Engine& e) {
    json j;
    j["time"] = {{"unscaled", e.time.unscaledTime},
                 {"scaled", e.time.time},
                 {"timeScale", e.time.timeScale},
                 {"fixedDeltaTime", e.time.fixedDeltaTime},
                 {"targetFrameRate", e.time.targetFrameRate},
                 {"frame", e.time.frameCount}};
    j["scene"] = {{"name", e.activeSceneName()}, {"index", e.activeSceneIndex()}};
    j["log"] = Log::lines();
    j["logDropped"] = Log::dropped();
    json failures = json::array();
    for (auto& f : e.failures())
        failures.push_back({{"line", f.line}, {"count", f.count}});
    j["failures"] = std::move(failures);
    json services = json::array();
    for (auto& c : e.services.calls())
        services.push_back(
            {{"service", c.service}, {"call", c.call}, {"detail", c.detail}, {"time", c.time}});
    j["services"] = std::move(services);
    j["servicesDropped"] = e.services.dropped();
    json statics = json::object();
    // Static fields belong to no component, so their address is taken with a null pointer; the
    // type name in the key keeps equal field names of two types apart.
    for (auto& t : TypeRegistry::get().all())
        for (const FieldInfo& f : t->fields)
            if (f.isStatic) statics[t->name + "." + f.name] = writeField(f, f.address(nullptr));
    j["statics"] = std::move(statics);
    json materials = json::object();
    for (auto& [name, m] : Materials::all())
        materials[name] = m.mainTexture;
    j["materials"] = std::move(materials);
    json objects = json::array();
    for (SceneObject* r : e.roots())
        dumpTree(*r, objects);
    j["objects"] = std::move(objects);
    return j;
}

void makeValidText(json& j) {
    if (j.is_string()) {
        auto& s = j.get_ref<std::string&>();
        if (!isValidUtf8(s)) s = printable(s);
    } else if (j.is_array()) {
        for (json& e : j)
            makeValidText(e);
    } else if (j.is_object()) {
        // Renaming a key erases and inserts members, which must not happen while looping over
        // them, so the bad keys are collected first.
        std::vector<std::string> bad;
        for (auto& [k, v] : j.items()) {
            makeValidText(v);
            if (!isValidUtf8(k)) bad.push_back(k);
        }
        for (const std::string& k : bad) {
            // The value is moved out first because erasing the key destroys what it holds.
            json v = std::move(j[k]);
            j.erase(k);
            j[printable(k)] = std::move(v);
        }
    }
}

} // namespace lh
