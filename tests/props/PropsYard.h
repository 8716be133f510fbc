#pragma once

#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "props/Bullet.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {

// Open ground with the character and the camera rig off at (30, 0, -30), and in lanes:
//   a wall whose face is at z = 9.5 for x in -15..15; a thin panel (0.05 m) at x = -10, z = 5;
//   objects tagged "Player" (z = 5) and "Bullet" (z = 7) at x = 10; a kinematic wall "Mover"
//   at (-25, 2, 20) with its face at z = 19.5; a 0.1 m wall "ThinWall" at x = 20 with its face
//   at z = 39.95; breakable crates "Crate" at (-30, 0.5, 0) and "CrateNoCopy" (no broken copy)
//   at (-34, 0.5, 0).
class PropsYard : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        reload();
        fresh_ = true;
    }
    void reload() {
        loadFile(LONGHAUL_FIXTURES_DIR "/props/Yard.json");
        tick();
    }
    // For each case of a table: the yard as loaded, anew after the first case.
    void again() {
        if (!fresh_) reload();
        fresh_ = false;
    }
    // A bullet as a weapon makes it: at `from` looking along `dir`, aimed at what the ray meets
    // when `aimed` (else at nothing). Its first frame is the next one.
    Bullet& fire(const char* tmpl, Vec3 from, Vec3 dir, bool aimed = true) {
        SceneObject* b = engine->instantiate(TemplateRef{tmpl}, from, Quat::lookRotation(dir));
        if (!b) throw std::runtime_error(std::string("no bullet template ") + tmpl);
        Bullet& bullet = b->require<Bullet>();
        RaycastHit hit;
        if (aimed && Physics::raycast(from, dir, 500, hit)) {
            bullet.FinalPoint = hit.point;
            bullet.DestroyBulletRotation = hit.normal;
        }
        return bullet;
    }
    // Live objects of that name anywhere in the scene.
    std::vector<SceneObject*> named(std::string_view name) {
        std::vector<SceneObject*> out;
        std::vector<SceneObject*> stack(engine->roots().begin(), engine->roots().end());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (o->destroyed()) continue;
            if (o->name == name) out.push_back(o);
            stack.insert(stack.end(), o->children().begin(), o->children().end());
        }
        return out;
    }
    int count(std::string_view name) { return int(named(name).size()); }

  private:
    bool fresh_ = true;
};

} // namespace lh::test
