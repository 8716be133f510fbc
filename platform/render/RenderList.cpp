/*
 * Turns the scene into one frame's draw lists on the CPU. build() empties last frame's views, then
 * gather() flattens mesh renderers and scattered copies into one item list with world bounding
 * spheres. fill() runs over that list up to three times, for the minimap, the camera and the sun's
 * shadow map, culling, choosing coarse meshes and batching. The passes share scratch vectors and
 * spare instance lists, so they must run one after another.
 */
#include "platform/render/RenderList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshScatter.h"
#include "platform/render/Minimap.h"
#include "platform/render/RenderSettings.h"
#include "platform/vehicle_package/MinimapIcon.h"

namespace lh {

namespace {

// Length of the longest axis column: a model scaled by (1, 3, 2) gives 3 however it is turned,
// enough for a bounding radius to cover the stretched mesh.
float maxScale(const Mat4& m) {
    auto len = [&](int c) {
        return std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) +
                         m.at(2, c) * m.at(2, c));
    };
    return std::max({len(0), len(1), len(2)});
}

// The six planes of a view-projection matrix, each (a, b, c, d) with a point inside when
// a x + b y + c z + d >= 0.
struct Frustum {
    float p[6][4];

    // A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's w row
    // plus or minus its x, y or z row.
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float sign = s == 0 ? 1.0f : -1.0f;
                float* q = p[i * 2 + s];
                for (int c = 0; c < 4; ++c)
                    q[c] = vp.at(3, c) + sign * vp.at(i, c);
                // With unit normals the plane value is a distance, which sees() can compare with a
                // radius.
                float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                for (int c = 0; c < 4; ++c)
                    q[c] /= n > 0 ? n : 1;
            }
    }
    // Rejects only a sphere wholly behind one plane, so one just outside a corner may still pass.
    bool sees(Vec3 c, float r) const {
        for (auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

template <class T> const T* running(const Engine& e) {
    return e.findObjectOfType<T>();
}

} // namespace

void RenderList::gather(const Engine& engine, MeshLibrary& meshes) {
    items_.clear();
    const Material* fallback = &Materials::get("Default");
    auto add = [&](const std::string& meshName, const MaterialRef& ref, const Mat4& model) {
        const MeshAsset& m = meshes.get(meshName);
        const Material* mat = ref.get();
        if (!mat) mat = fallback;
        items_.push_back({&m, mat, model, model.transformPoint(m.centre),
                          m.radius * maxScale(model), mat->guide});
    };
    for (SceneObject* root : engine.roots()) {
        renderers_.clear();
        scatters_.clear();
        root->collectInChildren(renderers_, false);
        root->collectInChildren(scatters_, false);
        for (MeshRenderer* mr : renderers_) {
            if (!mr->enabled() || mr->mesh.empty()) continue;
            const SceneObject& o = mr->object();
            add(mr->mesh, mr->material, Mat4::trs(o.position(), o.rotation(), o.lossyScale()));
        }
        for (MeshScatter* sc : scatters_) {
            if (!sc->enabled() || sc->mesh.empty()) continue;
            const SceneObject& o = sc->object();
            Mat4 base = Mat4::trs(o.position(), o.rotation(), o.lossyScale());
            for (int i = 0; i < sc->count; ++i) {
                MeshScatter::Copy c = sc->copy(i);
                // The copy's pose is applied first, then the object's, so moving or scaling the
                // object carries its whole scatter along.
                add(sc->mesh, sc->material,
                    base * Mat4::trs(c.position, Quat::euler(0, c.yaw, 0), Vec3::one() * c.scale));
            }
        }
    }
}

// The items a frustum sees, batched by mesh and material; sorted: by reach.
void RenderList::fill(RenderView& out, const Mat4& viewProj, Vec3 eye, bool sorted, bool casters,
                      const GuideRule* guides, Detail detail) {
    recycle(out);
    out.viewProj = viewProj;
    Frustum f(viewProj);
    const SceneObject* subject = guides ? guides->subject : nullptr;
    float subjectDepth = subject ? dot(subject->position() - guides->eye, guides->forward) : 0;
    order_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (casters && !it.material->castsShadows) continue;
        if (!f.sees(it.centre, it.radius)) {
            ++out.culled;
            continue;
        }
        if (it.guide && guides) {
            // With the subject 10 m ahead, a guide of radius 1 m is dropped until its centre is 11
            // m along the view. The shadow pass uses the same rule, so a guide hidden this way
            // casts no shadow either.
            bool near =
                subject ? dot(it.centre - guides->eye, guides->forward) < subjectDepth + it.radius
                        : distance(it.centre, guides->eye) < kGuideClearance;
            if (near) continue;
        }
        float d = distance(it.centre, eye);
        // Approximate radius on the target: at 600 px per metre, a 1 m sphere 50 m away is 12 px
        // and goes coarse; at 40 m it is 15 px and stays full. The 0.01 floor prevents a division
        // by zero at the centre.
        float pixels = it.radius * detail.perMetre / (detail.perspective ? std::max(d, 0.01f) : 1);
        order_.push_back({sorted ? d + it.radius : 0.0f, i, pixels < kCoarseBelowPixels});
    }
    if (sorted)
        // Ties keep the scene's order; a stable sort would allocate its buffer every frame.
        std::sort(order_.begin(), order_.end(), [](const Drawn& a, const Drawn& b) {
            return a.reach < b.reach || (a.reach == b.reach && a.item < b.item);
        });
    // A power of two lets a mask pick the slot. Having at least twice as many slots as items
    // leaves empty ones, without which batchFor() could probe forever; 20 items get 64 slots.
    size_t size = 16;
    while (size < order_.size() * 2)
        size *= 2;
    slots_.assign(size, Slot{nullptr, nullptr, 0});
    // In a sorted view this opens batches in order of their nearest instance. Full and coarse
    // versions are separate meshes here, so they get separate batches.
    for (const Drawn& o : order_) {
        const Item& it = items_[o.item];
        const MeshAsset* mesh = o.coarse ? it.mesh->coarse : it.mesh;
        out.batches[batchFor(out, mesh, it.material, o.reach)].instances.push_back(it.model);
    }
}

// Finds the pair's batch or opens one, probing slot by slot from the hashed position. `reach`
// counts only for a new batch, so the first instance sets it.
size_t RenderList::batchFor(RenderView& out, const MeshAsset* mesh, const Material* material,
                            float reach) {
    uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(mesh)) * 0x9E3779B97F4A7C15ull ^
                   uint64_t(reinterpret_cast<uintptr_t>(material));
    size_t mask = slots_.size() - 1;
    for (size_t i = (key ^ (key >> 29)) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.mesh == mesh && s.material == material) return s.batch;
        if (s.mesh) continue;
        s = {mesh, material, out.batches.size()};
        RenderBatch& b = out.batches.emplace_back();
        b.mesh = mesh;
        b.material = material;
        b.reach = reach;
        if (!spare_.empty()) {
            b.instances = std::move(spare_.back());
            spare_.pop_back();
        }
        return s.batch;
    }
}

void RenderList::recycle(RenderView& v) {
    for (RenderBatch& b : v.batches) {
        b.instances.clear();
        spare_.push_back(std::move(b.instances));
    }
    v.batches.clear();
    v.culled = 0;
}

void RenderList::build(const Engine& engine, MeshLibrary& meshes, const Settings& settings) {
    hasView = false;
    // Back to their defaults, but keeping the storage of their lists.
    RenderView freshView;
    // The batches must survive the reset, since recycle() below takes the instance lists out of
    // them.
    freshView.batches = std::move(view.batches);
    view = std::move(freshView);
    SunLight freshSun;
    freshSun.casters.batches = std::move(sun.casters.batches);
    sun = std::move(freshSun);
    MinimapLayout freshMap;
    freshMap.view.batches = std::move(minimap.view.batches);
    freshMap.marks = std::move(minimap.marks);
    freshMap.marks.clear();
    minimap = std::move(freshMap);
    recycle(view);
    recycle(sun.casters);
    recycle(minimap.view);
    items_.clear();

    RenderSettings defaults;
    const RenderSettings* rs = running<RenderSettings>(engine);
    if (!rs) rs = &defaults;
    // The fog's end stays at least 1 m past its start: a start of 100 and an end of 50 give 101.
    surroundings = {rs->skyColor, rs->horizonColor, rs->ambientLight, rs->fogStart,
                    std::max(rs->fogEnd, rs->fogStart + 1)};

    float scale = std::clamp(settings.quality.renderScale, 0.5f, 1.0f);
    int width = std::max(1, int(settings.screen.x)), height = std::max(1, int(settings.screen.y));
    viewWidth = std::max(1, int(std::lround(float(width) * scale)));
    viewHeight = std::max(1, int(std::lround(float(height) * scale)));

    const Camera* cam = running<Camera>(engine);
    if (!cam) return;
    hasView = true;
    gather(engine, meshes);

    const SceneObject& co = cam->object();
    view.eye = co.position();
    view.rotation = co.rotation();
    Vec3 forward = view.rotation.forward();
    float aspect = float(width) / float(height);
    Mat4 proj = Mat4::perspective(cam->fieldOfView, aspect, kNear, kFar);
    // The projection's inverse written out, given clip z = a z + b and clip w = z: view z is then
    // clip w, and view w is (clip z - a clip w) / b.
    Mat4 invProj;
    invProj.at(0, 0) = 1 / proj.at(0, 0);
    invProj.at(1, 1) = 1 / proj.at(1, 1);
    invProj.at(2, 2) = 0;
    invProj.at(2, 3) = 1;
    invProj.at(3, 2) = 1 / proj.at(2, 3);
    invProj.at(3, 3) = -proj.at(2, 2) / proj.at(2, 3);
    view.invProjRotation = Mat4::trs({}, view.rotation, Vec3::one()) * invProj;

    // The minimap first: what it follows is what guides must not hide.
    const Minimap* map = running<Minimap>(engine);
    const SceneObject* followed = map ? map->follow.get() : nullptr;
    if (map && settings.minimapShown) {
        MinimapLayout& m = minimap;
        m.shown = true;
        m.side = std::max(16, int(float(height) * map->screenSize));
        m.x = width - m.side - int(map->margin);
        m.y = int(map->margin);
        m.centre = followed ? followed->position() : view.eye;
        float h = map->viewSize * 0.5f;
        m.viewProj = Mat4::ortho(-h, h, -h, h, 1, 1000) *
                     Mat4::view(m.centre + Vec3{0, 500, 0}, Quat::euler(90, 0, 0));
        float s = float(m.side), px = s / map->viewSize; // pixels per metre
        icons_.clear();
        for (SceneObject* root : engine.roots())
            root->collectInChildren(icons_, false);
        for (MinimapIcon* icon : icons_) {
            if (!icon->enabled()) continue;
            const SceneObject& o = icon->object();
            Vec3 p = o.position() - m.centre;
            MinimapMark mark;
            mark.source = &o;
            // Icons beyond the map stick 6 px inside its edge: with 216 px for 160 m, one 100 m
            // east would land at 243 and is held at 210. z is subtracted because screen y runs
            // down.
            mark.at = {float(m.x) + clamp(s * 0.5f + p.x * px, 6, s - 6),
                       float(m.y) + clamp(s * 0.5f - p.z * px, 6, s - 6), 0};
            if (icon->icon == "marker") {
                mark.shape = MinimapMark::Shape::Diamond;
                mark.size = 7;
                mark.color = {0.95f, 0.15f, 0.12f, 1};
            } else {
                mark.color =
                    icon->icon == "car" ? Color{0.2f, 0.6f, 1, 1} : Color{1, 0.8f, 0.1f, 1};
                Vec3 fw = icon->rotateWithObject ? o.forward() : Vec3::forward();
                Vec3 dir = Vec3{fw.x, -fw.z, 0}.normalized();
                mark.direction = dir == Vec3::zero() ? Vec3{0, -1, 0} : dir;
            }
            m.marks.push_back(mark);
        }
        fill(m.view, m.viewProj, m.centre, false, false, nullptr, {px, false});
    }

    GuideRule guides{view.eye, forward, followed};
    // Culled at the fog's end too: past it the fog (by view depth) hides everything.
    Mat4 toView = Mat4::view(view.eye, view.rotation);
    Mat4 fogged =
        Mat4::perspective(cam->fieldOfView, aspect, kNear, std::min(kFar, surroundings.fogEnd));
    // Pixels per metre at 1 m: a projection term of 1.73 and 720 rows give 623, so a 1 m radius
    // goes coarse past about 44 m.
    fill(view, fogged * toView, view.eye, true, false, &guides,
         {proj.at(1, 1) * float(viewHeight) * 0.5f, true});
    // fill() stored the fog-limited matrix it culled with, so the full-range one must be put back
    // after it.
    view.viewProj = proj * toView;

    // The sun, and its shadow map over the part of the world in front of the camera.
    const Light* light = running<Light>(engine);
    Quat sunRot = light ? light->object().rotation() : Quat::euler(50, -30, 0);
    Color c = light ? light->color : Color{1, 0.96f, 0.88f, 1};
    float intensity = light ? light->intensity : 1;
    sun.toSun = -(sunRot * Vec3::forward());
    sun.light = {c.r * intensity, c.g * intensity, c.b * intensity, 1};
    sun.shadowStrength = light ? light->shadowStrength : 0.7f;
    using S = RenderQuality::Shadows;
    if (settings.quality.shadows == S::Off || sun.shadowStrength <= 0) return;
    sun.shadowMapSize = settings.quality.shadows == S::High ? 2048 : 1024;
    sun.shadowTaps = settings.quality.shadows == S::High ? 4 : 1;
    float reach = light ? light->shadowDistance : 90;
    Vec3 flatForward = Vec3{forward.x, 0, forward.z}.normalized();
    // At a reach of 90 m the box is centred 36 m ahead and extends 54 m each way, from about 18 m
    // behind the eye to 90 m ahead.
    Vec3 focus = view.eye + flatForward * (reach * 0.4f);
    float half = reach * 0.6f;
    // Snapped to whole texels in the light's space, so edges do not crawl as the camera moves.
    Quat invSun = sunRot.inverse();
    Vec3 fl = invSun * focus;
    // At that reach, 108 m over 2048 texels is about 0.053 m each. Only x and y are snapped, as a
    // shift along the light's z moves no texel sideways.
    float texel = 2 * half / float(sun.shadowMapSize);
    fl.x = std::floor(fl.x / texel) * texel;
    fl.y = std::floor(fl.y / texel) * texel;
    Vec3 snapped = sunRot * fl;
    sun.normalOffset = texel * 1.5f;
    // The light's eye sits 400 m back along its rays, so the focus falls mid-range and casters
    // well above it are kept.
    sun.viewProj = Mat4::ortho(-half, half, -half, half, 0.5f, 800) *
                   Mat4::view(snapped - sunRot.forward() * 400, sunRot);
    // Culled by the light's box, not the camera's frustum, so things off screen can still cast
    // shadows into view.
    fill(sun.casters, sun.viewProj, view.eye, false, true, &guides, {1 / texel, false});
}

} // namespace lh
