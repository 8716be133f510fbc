#include "platform/scene/SceneLoader.h"

#include "platform/core/SceneObject.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneData.h"

namespace lh {

namespace {

// A component waiting for its fields, which may refer to any staged object.
struct PendingFields {
    Component* comp;
    const ComponentDesc* desc;
    SceneObject* base; // root that reference paths start from; null: the scene roots
    std::string path;
    std::string file;
};

SceneObject* findIn(const std::vector<SceneObject*>& roots, std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots)
        if (r->name == first)
            return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    return nullptr;
}

void applyFields(const StagedObjects& s, const std::vector<PendingFields>& pending) {
    for (auto& p : pending) {
        PathResolver resolve = [&](const std::string& path) -> SceneObject* {
            if (p.base) return path.empty() || path == "." ? p.base : p.base->find(path);
            return findIn(s.roots, path);
        };
        for (auto& [name, value] : p.desc->fields.items()) {
            const FieldInfo* f = p.desc->type->field(name);
            try {
                readField(*f, f->address(p.comp), value, resolve);
            } catch (const FieldError& e) {
                throw SceneError(p.file + ": " + p.path + ": " + p.desc->type->name + "." + name +
                                 ": " + e.what());
            }
        }
    }
    // After every field, so a check may look at the object's other components.
    for (auto& p : pending) {
        const TypeInfo& t = *p.desc->type;
        if (!t.validate) continue;
        std::string problem = t.validate(*p.comp);
        if (!problem.empty())
            throw SceneError(p.file + ": " + p.path + ": " + t.name +
                             (problem[0] == ':' ? "" : ".") + problem);
    }
}

} // namespace

struct SceneLoader::Builder {
    StagedObjects out;
    std::vector<PendingFields> pending;

    SceneObject* stage(const ObjectDesc& d, SceneObject* parent, SceneObject* base,
                       const std::string& parentPath) {
        out.objects.push_back(std::make_unique<SceneObject>(d.name));
        SceneObject* o = out.objects.back().get();
        o->tag = d.tag;
        o->layer = d.layer;
        o->localPosition = d.position;
        o->localRotation = Quat::euler(d.euler);
        o->localScale = d.scale;
        o->setActive(d.active);
        o->setParent(parent, false);
        if (d.templateRoot) base = o;
        std::string path = parentPath.empty() ? d.name : parentPath + "/" + d.name;
        for (auto& cd : d.components) {
            std::unique_ptr<Component> c = cd.type->create();
            c->setEnabled(cd.enabled);
            Component* raw = o->attach(std::move(c), *cd.type); // not in the scene: no hooks
            pending.push_back({raw, &cd, base, path, d.file});
        }
        for (auto& cd : d.children)
            stage(cd, o, base, path);
        return o;
    }
};

StagedObjects SceneLoader::scene(const SceneDesc& d) {
    Builder b;
    for (auto& r : d.roots)
        b.out.roots.push_back(b.stage(r, nullptr, nullptr, ""));
    applyFields(b.out, b.pending);
    return std::move(b.out);
}

StagedObjects SceneLoader::templ(const ObjectDesc& d) {
    Builder b;
    b.out.roots.push_back(b.stage(d, nullptr, nullptr, ""));
    applyFields(b.out, b.pending);
    return std::move(b.out);
}

} // namespace lh
