/*
 * Builds a fresh engine around a scene and records its objects by path before any frame runs.
 * Tests can then go on using the path from the scene file after an object has been moved to
 * another parent.
 */
#include "tests/support/SceneFixture.h"

namespace lh::test {

void SceneFixture::load(const std::string& scene, const std::string& assets) {
    engine.reset();
    start(std::make_shared<SceneLibrary>(assets), scene);
}

void SceneFixture::loadFile(const std::string& file, const std::string& assets) {
    engine.reset();
    auto scenes = std::make_shared<SceneLibrary>(assets);
    std::string name = scenes->addSceneFile(file);
    start(std::move(scenes), name);
}

void SceneFixture::start(std::shared_ptr<SceneLibrary> scenes, const std::string& scene) {
    engine = bootstrap(std::move(scenes));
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
    // The object recorded at load comes first; if its reference is empty or the path was not
    // recorded, as for one created later, the engine searches the current scene.
    SceneObject* o = it != byPath.end() && it->second ? it->second.get() : engine->find(path);
    if (!o)
        throw std::runtime_error("no object " + path + " in scene " + engine->activeSceneName());
    return *o;
}

} // namespace lh::test
