/*
 * Turns scene and template files into object descriptions and caches each by name once it has
 * loaded without error. A Parser walks one file's JSON; where an object names a template,
 * loadTemplate runs a further Parser on that file, and the finished description is copied in and
 * then changed by the entry's own keys. Object counts, text size and depth add up through this
 * recursion and are held to fixed limits. The constructor reads the build list first, because
 * scene looks files up by the names recorded there. Bad input is thrown as SceneError, and
 * stageScene and stageTemplate pass finished descriptions to SceneLoader.
 */
#include "platform/scene/SceneLibrary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Printable.h"
#include "platform/physics/Layers.h"
#include "platform/scene/AssetPath.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneData.h"
#include "platform/scene/SceneLimits.h"
#include "platform/scene/SceneLoader.h"

#ifndef LONGHAUL_ASSETS_DIR
// Used when the build doesn't define the folder. It is a relative path, so it depends on the
// working directory.
#define LONGHAUL_ASSETS_DIR "assets"
#endif

namespace lh {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Turns readJsonFile's false and message into a SceneError that starts with the file's path.
json readJson(const std::string& path, size_t* bytes = nullptr) {
    json j;
    std::string error;
    if (!readJsonFile(path, j, error, bytes)) throw SceneError(printable(path) + ": " + error);
    return j;
}

// Empty when the file's "format" is one this build reads.
std::string formatProblem(const json& top) {
    // A file without "format" is accepted. One that has it must give a JSON integer, so 1.0 or "1"
    // is refused like a wrong number.
    auto f = top.find("format");
    if (f == top.end()) return {};
    if (!f->is_number_integer() || f->get<long long>() != kSceneFormat)
        return "format " + printable(f->dump()) + " is not supported (this build reads format " +
               std::to_string(kSceneFormat) + ")";
    return {};
}

} // namespace

// A loaded template as the cache keeps it. The sizes are relative to the template's own root, so
// one entry can be charged to any file that instances it, at any level.
struct SceneLibrary::Template {
    ObjectDesc desc;
    size_t objects = 0; // with its templates expanded
    size_t bytes = 0;   // text with its templates' counted once per instance
    int depth = 0;      // levels of objects below and including its root
    bool pooled = false;
};

// One file's objects. Every object's level counts from the scene's roots through the templates
// that hold it, so that nesting is bounded however the files instance each other.
struct SceneLibrary::Parser {
    SceneLibrary& lib;
    const std::string* file;
    int baseDepth;             // levels above this file's objects
    const json* top = nullptr; // the template file's top object, which may carry "format"
    size_t objects = 0;        // with the templates instanced so far
    size_t bytes = 0;          // the same for text
    int deepest = 0;           // absolute level reached

    // Builds "file: object path: field: message", with "(top)" for an empty path and the field
    // left out when empty. It never returns, so callers go on without checking a result.
    [[noreturn]] void fail(const std::string& path, const std::string& field,
                           const std::string& msg) const {
        std::string s = printable(*file) + ": " + (path.empty() ? "(top)" : printable(path));
        if (!field.empty()) s += ": " + printable(field);
        throw SceneError(s + ": " + msg);
    }

    // Adds to the running totals and fails as soon as one passes its limit. `level` is absolute,
    // counted from the scene's roots. Callers charge a template before copying it, so files that
    // multiply each other are refused before the copy is made.
    void grow(const std::string& path, size_t objs, size_t text, int level) {
        objects += objs;
        bytes += text;
        deepest = std::max(deepest, level);
        if (level > limits::kObjectDepth)
            fail(path, "",
                 "objects nested deeper than the limit of " + std::to_string(limits::kObjectDepth) +
                     " levels, templates included");
        if (objects > limits::kObjects)
            fail(path, "",
                 "more than the limit of " + std::to_string(limits::kObjects) +
                     " objects, templates included");
        if (bytes > limits::kExpandedBytes)
            fail(path, "",
                 std::string("more than the limit of ") + limits::kExpandedBytesText +
                     " of text with each template counted per instance");
    }

    Vec3 vec3(const json& v, const std::string& path, const char* field) const {
        if (!v.is_array() || v.size() != 3)
            fail(path, field, std::string("expected [x, y, z], got ") + jsonKindName(v));
        float out[3];
        for (int i = 0; i < 3; ++i) {
            if (!v[i].is_number()) fail(path, field, "expected [x, y, z] of numbers");
            // Checked as a double first, because converting a value outside float's range is
            // undefined.
            double d = v[i].get<double>();
            if (std::abs(d) > FLT_MAX) fail(path, field, "a number too large for a float");
            out[i] = float(d);
        }
        return {out[0], out[1], out[2]};
    }

    // `level`: this object's level from the scene's roots. `inst`: template instances entered
    // in this file on the way to this object, itself included. `override`: `out` came from a
    // template and this entry changes it.
    void object(json& j, const std::string& parentPath, ObjectDesc& out, int level, int inst,
                bool override) {
        if (!j.is_object())
            fail(parentPath, "", std::string("expected an object, got ") + jsonKindName(j));
        // True when `out` already holds a template's parts, through an override or the copy below.
        // components() and children() then match entries against those parts instead of only
        // adding new ones.
        bool fromTemplate = override;
        if (!override) {
            auto t = j.find("template");
            if (t != j.end()) {
                if (!t->is_string()) fail(parentPath, "template", "expected a template name");
                const std::string& tname = t->get_ref<const std::string&>();
                // Asked before loading so that the message can name the object. The object's path
                // isn't built yet, so it is pieced together from the raw "name" when there is one.
                if (std::string problem = lib.templateProblem(tname); !problem.empty()) {
                    auto n = j.find("name");
                    std::string at = n == j.end() || !n->is_string() ? parentPath
                                     : parentPath.empty()
                                         ? n->get<std::string>()
                                         : parentPath + "/" + n->get<std::string>();
                    fail(at, "template", problem);
                }
                grow(parentPath, 0, 0, level); // before the template's own levels load
                const Template& tp = lib.loadTemplate(tname, level);
                // The template's count already includes its root, so the instance adds nothing for
                // itself. With `level` 3 and a template 3 levels deep, the deepest object is at 3
                // - 1 + 3 = 5.
                grow(parentPath, tp.objects, tp.bytes, level - 1 + tp.depth);
                // Replaces all of `out`, so it has to come before the name and the other keys are
                // applied on top.
                out = tp.desc;
                out.templateRoot = true;
                fromTemplate = true;
                if (&j != top) ++inst; // a template made from another is one root, not two
            } else {
                // A plain object counts as one. Its text is already in the file's size, so no
                // bytes are added. An override reaches neither charge, since its object was
                // counted with the template.
                grow(parentPath, 1, 0, level);
            }
        } else if (out.templateRoot) {
            // The entry changes a template's child that is itself the root of another template.
            // Values written here come from outside that inner template, so their reference paths
            // climb one root more.
            ++inst;
        }
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string() || n->get_ref<const std::string&>().empty())
                fail(parentPath, "name", "expected a non-empty name");
            out.name = n->get<std::string>();
        }
        if (out.name.empty()) fail(parentPath, "name", "every object needs a name");
        // Paths join names with "/", so a slash inside a name would make a path ambiguous.
        if (out.name.find('/') != std::string::npos)
            fail(parentPath, "name", "a name cannot contain \"/\"");
        std::string path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        // A new instance is reported under the file that instances it; an overridden child keeps
        // the file it came from.
        if (!override) out.file = file;
        // "name" and "template" were handled above, whatever their order in the file, because the
        // path and the starting values depend on them.
        for (auto& [key, v] : j.items()) {
            if (key == "name" || key == "template") continue;
            if (key == "tag") {
                if (!v.is_string()) fail(path, key, "expected a string");
                out.tag = v.get<std::string>();
            } else if (key == "layer") {
                out.layer = layer(v, path);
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
                components(v, path, out, inst, fromTemplate);
            } else if (key == "children") {
                children(v, path, out, level, inst, fromTemplate);
            } else if ((key == "format" || key == "pooled") && &j == top) {
                // Allowed only on a template file's top object. For scenes `top` is null, so these
                // keys on a scene's object are refused as unknown.
                continue; // read with the file
            } else {
                fail(path, key, "unknown key");
            }
        }
    }

    int layer(const json& v, const std::string& path) const {
        // The parser stores integers from 0 up as unsigned, so an integer that gets past this
        // branch is negative and is refused next. The comparison is made before narrowing to int,
        // so a huge number can't wrap into range.
        if (v.is_number_unsigned()) {
            if (v.get<unsigned long long>() > 31) fail(path, "layer", "layer must be 0 to 31");
            return int(v.get<unsigned long long>());
        }
        if (v.is_number_integer()) fail(path, "layer", "layer must be 0 to 31");
        if (!v.is_string()) fail(path, "layer", "expected a layer number or name");
        const LayerNames& names = lib.layers();
        auto it = names.find(v.get_ref<const std::string&>());
        if (it == names.end())
            fail(path, "layer", "unknown layer name " + inQuotes(v.get_ref<const std::string&>()));
        return it->second;
    }

    // Over a template's object, the n-th entry of a type changes the template's n-th component
    // of that type; entries past those the template has are added.
    void components(json& v, const std::string& path, ObjectDesc& out, int inst,
                    bool fromTemplate) {
        if (!v.is_array()) fail(path, "components", "expected an array");
        // Fixed before the loop, so components added by this list are never taken for the
        // template's own. It is 0 for a plain object, where each entry adds a component.
        const size_t given = fromTemplate ? out.components.size() : 0;
        std::unordered_map<const TypeInfo*, size_t> seen;
        for (auto& c : v) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                fail(path, "components", "each component needs a \"type\"");
            const std::string& type = c["type"].get_ref<const std::string&>();
            const TypeInfo* t = TypeRegistry::get().find(type);
            if (!t) fail(path, "components", "unknown component type " + inQuotes(type));
            ComponentDesc* target = nullptr;
            if (given) {
                size_t nth = seen[t]++;
                // `nth` counts down over components of the same type. For the second entry of a
                // type it starts at 1: the first match lowers it to 0 and is passed over, and the
                // second match becomes the target. If the template has only one, no target is
                // found and a new component is added.
                for (size_t i = 0; i < given && !target; ++i)
                    if (out.components[i].type == t && nth-- == 0) target = &out.components[i];
            }
            if (!target) {
                target = &out.components.emplace_back();
                target->type = t;
            }
            component(c, path, *target, inst);
        }
    }

    void component(json& j, const std::string& path, ComponentDesc& out, int inst) {
        const std::string& type = out.type->name;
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
            if (f->usage == FieldUsage::State)
                fail(path, type + "." + key, "runtime state, not scene data");
            // Replaces the template's value for this field if there is one, together with its
            // scope and file, so the outermost file to set a field wins. Fields not mentioned keep
            // what the template gave.
            FieldValue& fv = out.fields[key];
            fv.info = f;
            // This empties the value inside the parsed JSON, so component fields can't be read
            // from it afterwards. Keys outside "components" are left intact, and loadTemplate
            // still reads "name" and "pooled" later.
            fv.value = std::move(v); // the file's text is not needed again
            fv.scope = inst;
            fv.file = file;
        }
    }

    // Over a template's object, an entry named like one of the template's children changes
    // that child; other entries add children.
    void children(json& v, const std::string& path, ObjectDesc& out, int level, int inst,
                  bool fromTemplate) {
        if (!v.is_array()) fail(path, "children", "expected an array");
        // Owned names: adding children moves the ones already there.
        std::unordered_map<std::string, size_t> given;
        if (fromTemplate)
            for (size_t i = 0; i < out.children.size(); ++i)
                given.emplace(out.children[i].name, i);
        std::unordered_set<std::string> names, changed;
        for (auto& c : v) {
            // An entry with its own "template" is never an override: it makes a new child, and the
            // check below refuses it if its name belongs to one of the template's children.
            if (!given.empty() && c.is_object() && !c.contains("template")) {
                auto n = c.find("name");
                if (n != c.end() && n->is_string()) {
                    auto it = given.find(n->get_ref<const std::string&>());
                    if (it != given.end()) {
                        if (!changed.insert(it->first).second)
                            fail(path + "/" + it->first, "name", "two entries change this child");
                        // Looked up by index, because children added by earlier entries may have
                        // moved the vector's storage.
                        object(c, path, out.children[it->second], level + 1, inst, true);
                        continue;
                    }
                }
            }
            ObjectDesc child;
            object(c, path, child, level + 1, inst, false);
            // Sibling names have to be unique for a path to lead to one object. The child's name
            // is known only after object() has run, since it may come from the child's template.
            if (given.count(child.name) || !names.insert(child.name).second)
                fail(path + "/" + child.name, "name", "two children share this name");
            out.children.push_back(std::move(child));
        }
    }
};

// Reads build.json and records each scene's name and file without opening the scene files. The
// order of the list becomes the build index. Names are checked before they go into a path, and an
// empty or repeated name is refused.
SceneLibrary::SceneLibrary(std::string assetsDir) : dir_(std::move(assetsDir)) {
    std::string path = dir_ + "/build.json";
    json j = readJson(path);
    std::string shown = printable(path);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw SceneError(shown + ": scenes: expected an array of scene names");
    if (std::string problem = formatProblem(j); !problem.empty())
        throw SceneError(shown + ": format: " + problem);
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const json& s = j["scenes"][i];
        std::string where = shown + ": scenes[" + std::to_string(i) + "]: ";
        if (!s.is_string() || s.get<std::string>().empty())
            throw SceneError(where + "expected a scene name");
        std::string name = s.get<std::string>();
        if (std::string problem = assetNameProblem(name); !problem.empty())
            throw SceneError(where + "scene name " + inQuotes(name) + ": " + problem);
        if (files_.count(name)) throw SceneError(where + "duplicate scene name " + inQuotes(name));
        files_[name] = dir_ + "/scenes/" + name + ".json";
        build_.push_back(name);
    }
}

SceneLibrary::~SceneLibrary() = default;

// Looks beside the executable first, then in the share folder next to its parent, and takes the
// first folder that holds a build.json. A program in /usr/bin tries /usr/bin/assets and then a
// folder under /usr/share. If neither fits, or the link can't be read, the compiled-in path is
// returned unchecked.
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

// Registers a scene file from any path under its name without folder and extension:
// "tests/ramp.json" becomes "ramp". A new name goes to the end of the build list, so existing
// indices don't change. Adding the same path again is harmless, but a different path with a known
// name throws.
std::string SceneLibrary::addSceneFile(const std::string& path) {
    std::string name = fs::path(path).stem().string();
    auto it = files_.find(name);
    if (it != files_.end() && it->second != path)
        throw SceneError(printable(path) + ": a scene named " + inQuotes(name) +
                         " is already in the build list");
    if (it == files_.end()) {
        files_[name] = path;
        build_.push_back(name);
    }
    return name;
}

// Loaded on first use and kept. A missing table file is no error, but a bad one throws and leaves
// the cache empty, so the next call tries again. Unnamed layers are left out, so they can be
// reached by number only.
const SceneLibrary::LayerNames& SceneLibrary::layers() {
    if (layers_) return *layers_;
    std::string path = dir_ + "/layers.json";
    physics::LayerTable table;
    if (fs::exists(path)) {
        try {
            table = physics::LayerTable::load(path);
        } catch (const physics::PhysicsError& e) {
            throw SceneError(printable(path) + ": " + e.what());
        }
    }
    LayerNames m;
    for (int i = 0; i < physics::kLayerCount; ++i)
        if (!table.name(i).empty()) m[table.name(i)] = i;
    return layers_.emplace(std::move(m));
}

// Keeps one copy of each path and returns its address. Descriptions store that pointer for
// messages instead of a string, so the entry has to outlive them.
const std::string* SceneLibrary::fileName(const std::string& path) {
    return &*fileNames_.insert(path).first;
}

const SceneDesc& SceneLibrary::scene(std::string_view name) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return *it->second;
    auto f = files_.find(name);
    if (f == files_.end()) throw SceneError("no scene " + inQuotes(name) + " in the build list");
    const std::string& path = f->second;
    // Applies only to paths under the scenes folder; a file added from elsewhere through
    // addSceneFile is read from where it is.
    if (buildIndex(name) >= 0 && path.rfind(dir_ + "/scenes/", 0) == 0 &&
        !staysInside(dir_ + "/scenes", path))
        throw SceneError(printable(path) + ": leads out of the scenes folder");
    size_t bytes = 0;
    json j = readJson(path, &bytes);
    layers(); // a bad layer table is refused even where no layer is named
    Parser p{*this, fileName(path), 0};
    // The scene's own text counts toward the expanded size, and each template instance adds to it.
    // A 1000-byte scene with three instances of a 200-byte template comes to 1600.
    p.bytes = bytes;
    auto desc = std::make_unique<SceneDesc>();
    desc->name = std::string(name);
    desc->file = path;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        p.fail("", "objects", "expected an array of objects");
    if (std::string problem = formatProblem(j); !problem.empty()) p.fail("", "format", problem);
    for (auto& [key, v] : j.items())
        if (key != "objects" && key != "name" && key != "format") p.fail("", key, "unknown key");
    std::unordered_set<std::string> names;
    for (auto& o : j["objects"]) {
        ObjectDesc d;
        // Roots are at level 1, inside no template.
        p.object(o, "", d, 1, 0, false);
        if (!names.insert(d.name).second)
            p.fail(d.name, "name", "two root objects share this name");
        desc->roots.push_back(std::move(d));
    }
    // Stored only after the whole file has passed, so a failed load is read afresh next time. The
    // description is held by pointer, so the returned reference doesn't depend on where the cache
    // keeps its entries.
    return *scenes_.emplace(std::string(name), std::move(desc)).first->second;
}

std::string SceneLibrary::templateFile(std::string_view name) const {
    return dir_ + "/templates/" + std::string(name) + ".json";
}

// Returns an empty string when the template can be loaded as far as its name and place tell; the
// contents aren't read. A template already cached skips the file checks. The name is checked
// before a path is made from it.
std::string SceneLibrary::templateProblem(std::string_view name) const {
    if (templates_.count(name)) return {};
    if (std::string problem = assetNameProblem(name); !problem.empty())
        return "template name " + inQuotes(name) + ": " + problem;
    std::string path = templateFile(name);
    std::error_code ec;
    if (!fs::exists(path, ec)) return "no template " + inQuotes(name);
    if (!staysInside(dir_ + "/templates", path))
        return "template " + inQuotes(name) + " leads out of the templates folder";
    return {};
}

// A file with bad contents still counts as present here; its errors show when it is loaded.
bool SceneLibrary::hasTemplate(std::string_view name) {
    return templateProblem(name).empty();
}

bool SceneLibrary::pooled(std::string_view name) {
    try {
        return loadTemplate(name, 1).pooled;
    } catch (const SceneError&) {
        return false; // instantiate reports it
    }
}

// Returns the cached template or parses its file. `depth` is the absolute level its root will
// have, so the depth limit also holds while templates load each other. On any error nothing is
// cached.
const SceneLibrary::Template& SceneLibrary::loadTemplate(std::string_view name, int depth) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    if (std::string problem = templateProblem(name); !problem.empty()) throw SceneError(problem);
    std::string path = templateFile(name);
    // The list holds the templates being loaded, outermost first. If A holds B and B names A, A is
    // still in the list when it is asked for again, and the recursion stops here.
    if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), name) !=
        loadingTemplates_.end())
        throw SceneError(printable(path) + ": the template contains itself");
    loadingTemplates_.emplace_back(name);
    // Removes the name on a throw as well; a leftover name would make the next attempt look like a
    // template that contains itself.
    struct Done {
        std::vector<std::string>& v;
        ~Done() { v.pop_back(); }
    } done{loadingTemplates_};
    size_t bytes = 0;
    json j = readJson(path, &bytes);
    layers();
    Parser p{*this, fileName(path), depth - 1, &j};
    p.bytes = bytes;
    if (!j.is_object()) p.fail("", "", std::string("expected an object, got ") + jsonKindName(j));
    if (std::string problem = formatProblem(j); !problem.empty()) p.fail("", "format", problem);
    auto t = std::make_unique<Template>();
    t->desc.name = std::string(name); // unless the file names it
    p.object(j, "", t->desc, depth, 0, false);
    // When the top object is made from another template, the copy brought that template's name
    // along. Without a "name" of its own the file name has to be put back.
    if (!j.contains("name")) t->desc.name = std::string(name);
    t->desc.templateRoot = true;
    // Read from this file only: a template made from a pooled one isn't pooled unless it says so
    // itself.
    if (auto it = j.find("pooled"); it != j.end()) {
        if (!it->is_boolean())
            p.fail("", "pooled", std::string("expected a bool, got ") + jsonKindName(*it));
        t->pooled = it->get<bool>();
    }
    t->objects = p.objects;
    t->bytes = p.bytes;
    // Turns the absolute level back into a relative one for the cache. Loaded at level 3 and
    // reaching level 5, the template is 5 - 2 = 3 levels deep, wherever it is used later.
    t->depth = p.deepest - (depth - 1);
    return *templates_.emplace(std::string(name), std::move(t)).first->second;
}

const ObjectDesc& SceneLibrary::templ(std::string_view name) {
    return loadTemplate(name, 1).desc;
}

// Loads the scene if it isn't cached yet, so this can throw for a bad file. Staging it again
// reuses the cached description, and later changes to the file go unnoticed.
StagedObjects SceneLibrary::stageScene(std::string_view name) {
    return SceneLoader::scene(scene(name));
}

StagedObjects SceneLibrary::stageTemplate(std::string_view name) {
    return SceneLoader::templ(templ(name));
}

} // namespace lh
