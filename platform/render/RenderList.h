#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mat4.h"
#include "platform/render/RenderQuality.h"

namespace lh {

class Engine;
class MeshLibrary;
class MeshRenderer;
class MeshScatter;
class MinimapIcon;
class SceneObject;
struct Material;
struct MeshAsset;

// One mesh with one material, drawn once per transform.
struct RenderBatch {
    const MeshAsset* mesh = nullptr;
    const Material* material = nullptr;
    std::vector<Mat4> instances; ///< world transforms, nearest to the eye first
    // m from the eye to the far side of the first instance's bounds: what the view sorts by, so
    // that something as large as the ground comes after what stands on it.
    float reach = 0;
};

// What one camera sees: the batches inside its frustum.
struct RenderView {
    Vec3 eye;
    Quat rotation;
    Mat4 viewProj; ///< world to clip space
    // The sky's: clip-space points to world directions from the eye.
    Mat4 invProjRotation;
    std::vector<RenderBatch> batches; ///< main view: opaque, by reach
    int culled = 0;                   ///< instances left out by the frustum
};

// The first enabled sun on an active object, and its shadow map.
struct SunLight {
    Vec3 toSun{0, 1, 0};
    Color light; ///< colour times intensity
    float shadowStrength = 0;
    int shadowMapSize = 0;  ///< texels a side; 0: no shadows this frame
    int shadowTaps = 0;     ///< filtered lookups per pixel: 1 (low) or 4 (high)
    float normalOffset = 0; ///< m a lookup moves along the surface's normal, against acne
    Mat4 viewProj;          ///< world to the shadow map's clip space
    RenderView casters;     ///< what the shadow map holds
};

// The sky, fog and ambient light (RenderSettings, or its defaults).
struct Surroundings {
    Color sky, horizon, ambient;
    float fogStart = 0, fogEnd = 1; ///< m from the eye
};

// A map icon, in screen pixels (origin top left, y down).
struct MinimapMark {
    enum class Shape { Arrow, Diamond };
    Shape shape = Shape::Arrow;
    Vec3 at;                  ///< centre
    Vec3 direction{0, -1, 0}; ///< where an arrow points, on screen
    float size = 9;           ///< px from the centre to the tip
    Color color;
    const SceneObject* source = nullptr;
};

// The minimap's layout this frame.
struct MinimapLayout {
    bool shown = false;
    int x = 0, y = 0, side = 0; ///< screen pixels, origin top left, y down
    int frame = 3;              ///< px of dark frame around it
    Vec3 centre;                ///< world point at its middle
    Mat4 viewProj;              ///< the ground seen from straight above, north up
    RenderView view;
    std::vector<MinimapMark> marks;
};

// The frame's drawing, built from the scene without a GPU: the current camera's view of every
// enabled mesh renderer and scattered copy on an active object, batched by mesh and material and
// culled by the frustum; the sun with its shadow casters; the surroundings; the minimap. A
// backend uploads and draws it as it stands. Pointers go into the scene and the mesh library:
// use the list before either changes.
class RenderList {
  public:
    struct Settings {
        Vec3 screen{1280, 720, 0}; ///< window pixels
        RenderQuality quality;
        bool minimapShown = true; ///< the player's choice; the scene's minimap must also be on
    };

    void build(const Engine& engine, MeshLibrary& meshes, const Settings& settings);

    bool hasView = false;              ///< false: no camera, only the background is drawn
    int viewWidth = 0, viewHeight = 0; ///< the 3D view's pixels (the screen at render scale)
    RenderView view;
    SunLight sun;
    Surroundings surroundings;
    MinimapLayout minimap;

    // Guides are left out of the view while their centre is not clearly beyond what the camera
    // follows (nearer along the view than it, plus their own radius), or, with nothing
    // followed, within this many metres of the eye.
    static constexpr float kGuideClearance = 6;
    static constexpr float kNear = 0.3f, kFar = 2000; ///< m
    // An instance drawn smaller than this (its bounds' radius in the target's pixels) takes its
    // mesh's coarse version: far trees cost the rasteriser as much per triangle as near ones.
    static constexpr float kCoarseBelowPixels = 14;

  private:
    struct Item {
        const MeshAsset* mesh;
        const Material* material;
        Mat4 model;
        Vec3 centre; // world bounding sphere
        float radius;
        bool guide;
    };
    void gather(const Engine& engine, MeshLibrary& meshes);
    // Where guides must keep clear: the main camera's eye and axis, and what it follows.
    struct GuideRule {
        Vec3 eye, forward;
        const SceneObject* subject;
    };
    // How large a metre is in the target's pixels: `perMetre`, divided by the distance from the
    // eye in a perspective view.
    struct Detail {
        float perMetre;
        bool perspective;
    };
    void fill(RenderView& out, const Mat4& viewProj, Vec3 eye, bool sorted, bool casters,
              const GuideRule* guides, Detail detail);

    // Every frame refills the same vectors: emptied views hand their batches' instance lists to
    // `spare_`, and new batches take them back, so a steady scene allocates nothing.
    void recycle(RenderView& v);
    size_t batchFor(RenderView& out, const MeshAsset* mesh, const Material* material, float reach);

    std::vector<Item> items_;
    std::vector<std::vector<Mat4>> spare_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<MeshScatter*> scatters_;
    std::vector<MinimapIcon*> icons_;
    // Open-addressed (mesh, material) -> batch index; an empty slot has no mesh.
    struct Slot {
        const MeshAsset* mesh;
        const Material* material;
        size_t batch;
    };
    std::vector<Slot> slots_;
    struct Drawn {
        float reach;
        size_t item;
        bool coarse;
    };
    std::vector<Drawn> order_;
};

} // namespace lh
