#include "platform/scene/SceneLoader.h"

#include <unordered_map>

#include "platform/core/Printable.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneData.h"

namespace lh {

namespace {

// A component waiting for its fields, which may refer to any staged object.
struct PendingFields {
    Component* comp;
    const ComponentDesc* desc;
    std::vector<SceneObject*> bases; // template roots around the object, innermost last
    std::string path;
    const std::string* file;
};

std::string shown(const std::string* file) {
    return file ? printable(*file) : std::string("(built)");
}

// A field's message may quote the value it refused: keep it on one line without escaping twice
// what is escaped already.
std::string oneLine(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return printable(text);
    return isValidUtf8(text) ? text : printable(text);
}

} // namespace

struct SceneLoader::Builder {
    StagedObjects out;
    std::vector<PendingFields> pending;
    // Every staged object by its path from the staged roots, so that resolving a reference costs
    // the same in a scene of ten objects or of ten thousand.
    std::unordered_map<std::string, SceneObject*> byPath;
    std::unordered_map<const SceneObject*, std::string> rootPath; // of template roots
    std::vector<SceneObject*> bases;

    SceneObject* stage(const ObjectDesc& d, SceneObject* parent, const std::string& parentPath) {
        out.objects.push_back(std::make_unique<SceneObject>(d.name));
        SceneObject* o = out.objects.back().get();
        o->tag = d.tag;
        o->layer = d.layer;
        o->setLocalPosition(d.position);
        o->setLocalRotation(Quat::euler(d.euler));
        o->setLocalScale(d.scale);
        o->setActive(d.active);
        o->setParent(parent, false);
        std::string path = parentPath.empty() ? d.name : parentPath + "/" + d.name;
        byPath.emplace(path, o);
        if (d.templateRoot) {
            bases.push_back(o);
            rootPath.emplace(o, path);
        }
        for (auto& cd : d.components) {
            std::unique_ptr<Component> c = cd.type->create();
            c->setEnabled(cd.enabled);
            Component* raw = o->attach(std::move(c), *cd.type); // not in the scene: no hooks
            pending.push_back({raw, &cd, bases, path, d.file});
        }
        for (auto& cd : d.children)
            stage(cd, o, path);
        if (d.templateRoot) bases.pop_back();
        return o;
    }

    SceneObject* resolve(const std::vector<SceneObject*>& around, int scope,
                         const std::string& path) const {
        SceneObject* base =
            size_t(scope) < around.size() ? around[around.size() - 1 - size_t(scope)] : nullptr;
        if (base && (path.empty() || path == ".")) return base;
        auto it = byPath.find(base ? rootPath.at(base) + "/" + path : path);
        if (it != byPath.end()) return it->second;
        // Paths the index does not spell the same way ("A/"): the plain search decides.
        if (base) return base->find(path);
        auto slash = path.find('/');
        std::string_view first = std::string_view(path).substr(0, slash);
        for (SceneObject* r : out.roots)
            if (r->name == first)
                return slash == std::string::npos ? r : r->find(path.substr(slash + 1));
        return nullptr;
    }

    void applyFields() {
        for (auto& p : pending) {
            for (auto& [name, fv] : p.desc->fields) {
                // clang 14 cannot capture a structured binding.
                const auto& scope = fv.scope;
                PathResolver resolve = [&](const std::string& path) {
                    return this->resolve(p.bases, scope, path);
                };
                try {
                    readField(*fv.info, fv.info->address(p.comp), fv.value, resolve);
                } catch (const FieldError& e) {
                    throw SceneError(shown(fv.file) + ": " + printable(p.path) + ": " +
                                     p.desc->type->name + "." + name + ": " + oneLine(e.what()));
                }
            }
        }
        // Everything missing of what components require, in one message.
        std::string missing;
        for (auto& p : pending)
            for (const std::string& m : p.comp->missingRequirements())
                missing +=
                    (missing.empty() ? shown(p.file) + ": " : "; ") + printable(p.path) + ": " + m;
        if (!missing.empty()) throw SceneError(missing);
        // After every field, so a check may look at the object's other components.
        for (auto& p : pending) {
            const TypeInfo& t = *p.desc->type;
            if (!t.validate) continue;
            std::string problem = t.validate(*p.comp);
            if (!problem.empty())
                throw SceneError(shown(p.file) + ": " + printable(p.path) + ": " + t.name +
                                 (problem[0] == ':' ? "" : ".") + oneLine(problem));
        }
    }
};

StagedObjects SceneLoader::scene(const SceneDesc& d) {
    Builder b;
    b.out.objects.reserve(d.roots.size());
    for (auto& r : d.roots)
        b.out.roots.push_back(b.stage(r, nullptr, ""));
    b.applyFields();
    return std::move(b.out);
}

StagedObjects SceneLoader::templ(const ObjectDesc& d) {
    Builder b;
    b.out.roots.push_back(b.stage(d, nullptr, ""));
    b.applyFields();
    return std::move(b.out);
}

} // namespace lh
