#include "tests/support/SceneFixture.h"

namespace lh::test {

void SceneFixture::load(const std::string& scene, const std::string& assets) {
    engine.reset();
    engine = bootstrap(std::make_shared<SceneLibrary>(assets));
    engine->loadSceneNow(scene);
    byPath.clear();
    std::vector<SceneObject*> stack(engine->roots().begin(), engine->roots().end());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        byPath[o->path()] = o;
        for (SceneObject* c : o->children())
            stack.push_back(c);
    }
}

SceneObject& SceneFixture::obj(const std::string& path) {
    auto it = byPath.find(path);
    SceneObject* o = it != byPath.end() && it->second ? it->second.get() : engine->find(path);
    if (!o)
        throw std::runtime_error("no object " + path + " in scene " + engine->activeSceneName());
    return *o;
}

} // namespace lh::test
