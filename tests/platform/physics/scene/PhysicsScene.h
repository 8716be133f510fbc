#pragma once

// A tiny scene with physics, stepped one fixed step per frame, and a probe that records the
// physics hooks it receives.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {

// Records "<label> <hook> <other object's path>" for each physics hook.
class PhysicsProbe : public Component {
  public:
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    std::string label;
    bool throwOnEnter = false;
    std::vector<Collision> collisions; // enters and stays, in order
    std::vector<Collider*> triggerOthers;

    void onTriggerEnter(Collider& other) override {
        note("triggerEnter", other);
        triggerOthers.push_back(&other);
        if (throwOnEnter) throw std::runtime_error("probe asked to fail");
    }
    void onTriggerExit(Collider& other) override { note("triggerExit", other); }
    void onCollisionEnter(const Collision& c) override {
        note("collisionEnter", *c.collider);
        collisions.push_back(c);
    }
    void onCollisionStay(const Collision& c) override { collisions.push_back(c); }
    void note(const char* hook, Collider& other) {
        log().push_back(label + " " + hook + " " + other.object().path());
    }
    static void reflect(TypeBuilder<PhysicsProbe>& b) {
        b.field<&PhysicsProbe::label>().field<&PhysicsProbe::throwOnEnter>();
    }
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's own assets (layer names, key bindings, templates), next to the fixtures.
inline std::string gameAsset(const std::string& rel) {
    return readText(std::string(LONGHAUL_FIXTURES_DIR) + "/../../assets/" + rel);
}

constexpr float kStep = 0.02f;

class PhysicsScene {
  public:
    explicit PhysicsScene(const std::string& sceneJson) {
        registerAllTypes();
        TypeRegistry::get().add<PhysicsProbe>("PhysicsProbe");
        PhysicsProbe::log().clear();
        Log::clear();
        assets.write("layers.json", gameAsset("layers.json"));
        assets.write("input.json", gameAsset("input.json"));
        assets.templ("Truck6x6", gameAsset("templates/Truck6x6.json"));
        engine = bootstrap(assets.scene("S", sceneJson).library());
        engine->loadSceneNow("S");
    }
    // Frames of exactly one physics step.
    void run(float seconds) {
        for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i)
            engine->tick(kStep);
    }
    SceneObject& obj(const std::string& path) {
        SceneObject* o = engine->find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T> T& get(const std::string& path) {
        T* c = obj(path).getComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    static std::vector<std::string> hooks(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& l : PhysicsProbe::log())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    TempAssets assets;
    std::unique_ptr<Engine> engine;
};

// A 40 m square floor whose top is at y = 0, on the Terrain layer.
inline const char* kFloor =
    R"({"name": "Floor", "layer": "Terrain", "position": [0, -0.5, 0],
        "components": [{"type": "Collider", "size": [40, 1, 40]}]})";

} // namespace lh::test
