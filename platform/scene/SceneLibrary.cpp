#include "platform/scene/SceneLibrary.h"

#include <algorithm>
#include <filesystem>

#include "platform/physics/Layers.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneData.h"
#include "platform/scene/SceneLoader.h"

#ifndef LONGHAUL_ASSETS_DIR
#define LONGHAUL_ASSETS_DIR "assets"
#endif

namespace lh {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

json readJson(const std::string& path) {
    json j;
    std::string error;
    if (!readJsonFile(path, j, error)) throw SceneError(path + ": " + error);
    return j;
}

struct Parser {
    std::string file;
    const std::map<std::string, int, std::less<>>& layers;
    SceneLibrary& lib;

    [[noreturn]] void fail(const std::string& path, const std::string& field,
                           const std::string& msg) const {
        std::string s = file + ": " + (path.empty() ? std::string("(top)") : path);
        if (!field.empty()) s += ": " + field;
        throw SceneError(s + ": " + msg);
    }

    Vec3 vec3(const json& v, const std::string& path, const char* field) const {
        if (!v.is_array() || v.size() != 3)
            fail(path, field, std::string("expected [x, y, z], got ") + jsonKindName(v));
        for (auto& e : v)
            if (!e.is_number()) fail(path, field, "expected [x, y, z] of numbers");
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    void object(const json& j, const std::string& parentPath, ObjectDesc& out) {
        if (!j.is_object())
            fail(parentPath, "", std::string("expected an object, got ") + jsonKindName(j));
        std::string path;
        if (j.contains("template")) {
            const json& t = j["template"];
            if (!t.is_string()) fail(parentPath, "template", "expected a template name");
            std::string tname = t.get<std::string>();
            if (!lib.hasTemplate(tname))
                fail(parentPath, "template", "no template \"" + tname + "\"");
            out = lib.templ(tname);
            out.templateRoot = true;
        }
        if (j.contains("name")) {
            if (!j["name"].is_string() || j["name"].get<std::string>().empty())
                fail(parentPath, "name", "expected a non-empty name");
            out.name = j["name"].get<std::string>();
        }
        if (out.name.empty()) fail(parentPath, "name", "every object needs a name");
        if (out.name.find('/') != std::string::npos)
            fail(parentPath, "name", "a name cannot contain \"/\"");
        path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        out.file = file;
        for (auto& [key, v] : j.items()) {
            if (key == "name" || key == "template") continue;
            if (key == "tag") {
                if (!v.is_string()) fail(path, key, "expected a string");
                out.tag = v.get<std::string>();
            } else if (key == "layer") {
                if (v.is_number_integer()) {
                    int l = v.get<int>();
                    if (l < 0 || l > 31) fail(path, key, "layer must be 0 to 31");
                    out.layer = l;
                } else if (v.is_string()) {
                    auto it = layers.find(v.get<std::string>());
                    if (it == layers.end())
                        fail(path, key, "unknown layer name \"" + v.get<std::string>() + "\"");
                    out.layer = it->second;
                } else {
                    fail(path, key, "expected a layer number or name");
                }
            } else if (key == "active") {
                if (!v.is_boolean())
                    fail(path, key, std::string("expected a bool, got ") + jsonKindName(v));
                out.active = v.get<bool>();
            } else if (key == "position") {
                out.position = vec3(v, path, "position");
            } else if (key == "rotation") {
                out.euler = vec3(v, path, "rotation");
            } else if (key == "scale") {
                out.scale = vec3(v, path, "scale");
            } else if (key == "components") {
                if (!v.is_array()) fail(path, key, "expected an array");
                for (auto& c : v)
                    component(c, path, out.components.emplace_back());
            } else if (key == "children") {
                if (!v.is_array()) fail(path, key, "expected an array");
                for (auto& c : v) {
                    ObjectDesc child;
                    object(c, path, child);
                    for (auto& sib : out.children)
                        if (sib.name == child.name)
                            fail(path + "/" + child.name, "name", "two children share this name");
                    out.children.push_back(std::move(child));
                }
            } else {
                fail(path, key, "unknown key");
            }
        }
    }

    void component(const json& j, const std::string& path, ComponentDesc& out) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            fail(path, "components", "each component needs a \"type\"");
        std::string type = j["type"].get<std::string>();
        out.type = TypeRegistry::get().find(type);
        if (!out.type) fail(path, "components", "unknown component type \"" + type + "\"");
        out.fields = json::object();
        for (auto& [key, v] : j.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!v.is_boolean()) fail(path, type + ".enabled", "expected a bool");
                out.enabled = v.get<bool>();
                continue;
            }
            const FieldInfo* f = out.type->field(key);
            if (!f) fail(path, type + "." + key, "unknown field");
            if (f->isStatic) fail(path, type + "." + key, "a class-wide field is not scene data");
            out.fields[key] = v;
        }
    }
};

std::map<std::string, int, std::less<>> readLayers(const std::string& dir) {
    std::string path = dir + "/layers.json";
    physics::LayerTable table;
    if (fs::exists(path)) {
        try {
            table = physics::LayerTable::load(path);
        } catch (const physics::PhysicsError& e) {
            throw SceneError(path + ": " + e.what());
        }
    }
    std::map<std::string, int, std::less<>> m;
    for (int i = 0; i < physics::kLayerCount; ++i)
        if (!table.name(i).empty()) m[table.name(i)] = i;
    return m;
}

} // namespace

SceneLibrary::SceneLibrary(std::string assetsDir) : dir_(std::move(assetsDir)) {
    std::string path = dir_ + "/build.json";
    json j = readJson(path);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw SceneError(path + ": scenes: expected an array of scene names");
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const json& s = j["scenes"][i];
        if (!s.is_string() || s.get<std::string>().empty())
            throw SceneError(path + ": scenes[" + std::to_string(i) + "]: expected a scene name");
        std::string name = s.get<std::string>();
        if (files_.count(name))
            throw SceneError(path + ": scenes[" + std::to_string(i) + "]: duplicate scene name \"" +
                             name + "\"");
        files_[name] = dir_ + "/scenes/" + name + ".json";
        build_.push_back(name);
    }
}

SceneLibrary::~SceneLibrary() = default;

std::string SceneLibrary::defaultAssetsDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path p :
             {exe.parent_path() / "assets", exe.parent_path() / "../share/longhaul/assets"})
            if (fs::exists(p / "build.json")) return p.lexically_normal().string();
    }
    return LONGHAUL_ASSETS_DIR;
}

int SceneLibrary::buildIndex(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i] == name) return int(i);
    return -1;
}

std::string SceneLibrary::addSceneFile(const std::string& path) {
    std::string name = fs::path(path).stem().string();
    auto it = files_.find(name);
    if (it != files_.end() && it->second != path)
        throw SceneError(path + ": a scene named \"" + name + "\" is already in the build list");
    if (it == files_.end()) {
        files_[name] = path;
        build_.push_back(name);
    }
    return name;
}

const SceneDesc& SceneLibrary::scene(std::string_view name) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return *it->second;
    auto f = files_.find(name);
    if (f == files_.end())
        throw SceneError("no scene \"" + std::string(name) + "\" in the build list");
    json j = readJson(f->second);
    auto layers = readLayers(dir_);
    Parser p{f->second, layers, *this};
    auto desc = std::make_unique<SceneDesc>();
    desc->name = std::string(name);
    desc->file = f->second;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        p.fail("", "objects", "expected an array of objects");
    for (auto& [key, v] : j.items())
        if (key != "objects" && key != "name") p.fail("", key, "unknown key");
    for (auto& o : j["objects"]) {
        ObjectDesc d;
        p.object(o, "", d);
        for (auto& r : desc->roots)
            if (r.name == d.name) p.fail(d.name, "name", "two root objects share this name");
        desc->roots.push_back(std::move(d));
    }
    return *scenes_.emplace(std::string(name), std::move(desc)).first->second;
}

StagedObjects SceneLibrary::stageScene(std::string_view name) {
    return SceneLoader::scene(scene(name));
}

StagedObjects SceneLibrary::stageTemplate(std::string_view name) {
    return SceneLoader::templ(templ(name));
}

bool SceneLibrary::hasTemplate(std::string_view name) {
    if (templates_.count(name)) return true;
    return fs::exists(dir_ + "/templates/" + std::string(name) + ".json");
}

const ObjectDesc& SceneLibrary::templ(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    std::string path = dir_ + "/templates/" + std::string(name) + ".json";
    if (!fs::exists(path)) throw SceneError("no template \"" + std::string(name) + "\"");
    if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), name) !=
        loadingTemplates_.end())
        throw SceneError(path + ": the template contains itself");
    loadingTemplates_.emplace_back(name);
    struct Done {
        std::vector<std::string>& v;
        ~Done() { v.pop_back(); }
    } done{loadingTemplates_};
    json j = readJson(path);
    auto layers = readLayers(dir_);
    Parser p{path, layers, *this};
    auto d = std::make_unique<ObjectDesc>();
    if (!j.contains("name")) j["name"] = std::string(name);
    p.object(j, "", *d);
    d->templateRoot = true;
    return *templates_.emplace(std::string(name), std::move(d)).first->second;
}

} // namespace lh
