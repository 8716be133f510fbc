/*
 * Draws a frame with GL from a RenderList built out of the scene. render() builds the list,
 * uploads the instance matrices into one buffer, then draws the shadow map, the lit view, the sky,
 * the minimap and the overlay in that order. Meshes, textures and shadow maps are made on first
 * use and kept in Impl for later frames. The passes share GL state and a running offset into the
 * instance buffer, so their order has to match upload(). finishFrame() then reads the back buffer
 * if a screenshot was asked for.
 */
#include "platform/render/gl/GlRender.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderError.h"
#include "platform/render/RenderList.h"
#include "platform/render/gl/GlHandles.h"
#include "platform/render/gl/GlProgramBuild.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/ImageFile.h"
#include "platform/scene/SceneLibrary.h"

namespace lh {

namespace {

// One MeshAsset on the GPU. The vertex array remembers both buffers, so a draw binds it alone to
// get the indices; count is in indices, not triangles.
struct GlMesh {
    GlVertexArray vao;
    GlBuffer vbo, ebo;
    GLsizei count = 0;
};

// The lit program of one variant and where its uniforms are.
struct LitProgram {
    GlProgram program;
    // These hold no usable value until locate() has run on the linked program.
    GLint viewProj, lightViewProj, color, lightDir, lightColor, ambient, shadowStrength,
        normalOffset, eye, viewAxis, fog, worldUV, tiling, tex, shadow, fogColor, shadowTexel;

    void locate() {
        GLuint p = program.id();
        // GL gives -1 for a uniform the variant does not use, and glUniform* ignores -1, so one
        // list of names serves the six variants.
        auto at = [&](const char* n) { return glGetUniformLocation(p, n); };
        viewProj = at("uViewProj");
        lightViewProj = at("uLightViewProj");
        color = at("uColor");
        lightDir = at("uLightDir");
        lightColor = at("uLightColor");
        ambient = at("uAmbient");
        shadowStrength = at("uShadowStrength");
        normalOffset = at("uNormalOffset");
        eye = at("uEye");
        viewAxis = at("uViewAxis");
        fog = at("uFog");
        worldUV = at("uWorldUV");
        tiling = at("uTiling");
        tex = at("uTex");
        shadow = at("uShadow");
        fogColor = at("uFogColor");
        shadowTexel = at("uShadowTexel");
    }
};

// The frame-wide inputs of one pass of the lit program.
struct LitPass {
    // lightDir points from the surface towards the light: render() fills it from toSun, the
    // minimap with straight up.
    Mat4 viewProj, lightViewProj;
    Vec3 eye, viewAxis, lightDir;
    Color light, ambient, fogColor;
    // The defaults put the fog a million metres away, so a pass that leaves them alone, like the
    // minimap's, shows none.
    float fogStart = 1e6f, fogEnd = 2e6f;
    float shadowStrength = 0, normalOffset = 0, shadowTexel = 0;
    // 0 picks the program built without shadows, whatever the other shadow fields hold.
    int taps = 0;
};

// A square depth texture with the framebuffer that draws into it; size is its side in texels and
// the key shadowMap() looks it up by.
struct ShadowMap {
    int size = 0;
    GlTexture depth;
    GlFramebuffer fbo;
};

// The 3D view's target below full scale: made at the window's size, drawn in its corner.
struct Offscreen {
    // The allocated size, which is the window's and not the smaller area the view is drawn in.
    int width = 0, height = 0;
    GlTexture color;
    GlRenderbuffer depth;
    GlFramebuffer fbo;
};

// Maps a tap count to the second index of Impl::lit: 0 gives 0, 1 to 3 give 1, and 4 or more give
// 2. It has to agree with the SHADOW_TAPS values start() compiles in.
int tapsIndex(int taps) {
    return taps >= 4 ? 2 : taps >= 1 ? 1 : 0;
}

// Records the MeshVertex layout in the bound vertex array. The mesh's vertex buffer must be bound
// to GL_ARRAY_BUFFER at the call, since glVertexAttribPointer stores whichever buffer is bound
// there.
void setVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    // Attributes 3 to 6 are the four parts of the instance matrix and step once per instance.
    // Their pointers are left unset here; instancesFrom() sets them before a draw.
    for (GLuint i = 3; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
}

// Points the bound vertex array's instance attributes at `first` in the instance buffer.
void instancesFrom(size_t first) {
    // A matrix takes four attributes of four floats. For first = 3 and i = 2 the offset is 3 * 64
    // + 16 * 2 = 224 bytes. The instance buffer must be bound to GL_ARRAY_BUFFER.
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(
            GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
            reinterpret_cast<void*>(first * sizeof(Mat4) + sizeof(float) * 4 * size_t(i)));
}

} // namespace

// The GL objects, caches and scratch arrays behind GlRender. The handles delete their objects on
// destruction, so the GL context must still be current then.
struct GlRender::Impl {
    // started is set at the very end of start(); failed is set by render() after a RenderError and
    // stops it from trying again.
    bool started = false, failed = false;
    std::string assets;
    std::unique_ptr<MeshLibrary> meshes;
    LitProgram lit[2][3]; // [textured][no shadows, 1 tap, 4 taps]
    GlProgram depth, sky, flat;
    GLint depthViewProj = -1, skyInvProjRotation = -1, skyTop = -1, skyHorizon = -1, flatColor = -1;
    GlBuffer instances;
    // In bytes, not matrices; it grows and does not shrink.
    size_t instanceCapacity = 0;
    GlVertexArray emptyVao, flatVao;
    GlBuffer flatVbo;
    // Kept one per size, so going back to an earlier shadow quality reuses its map.
    std::vector<ShadowMap> shadowMaps;
    Offscreen offscreen;
    GlTexture white;
    // Keyed by address: a MeshAsset has to outlive its entry, or another one at the same address
    // would be drawn with the old buffers.
    std::unordered_map<const MeshAsset*, GlMesh> glMeshes;
    // Also holds empty handles for files that could not be read, so a missing texture costs one
    // read and not one per frame.
    std::map<std::string, GlTexture, std::less<>> textures;
    std::set<std::string, std::less<>> reported;
    RenderList list;
    // staging and flatVerts are members so that their memory is reused from one call to the next.
    std::vector<Mat4> staging;
    std::vector<float> flatVerts;

    void start(const std::string& assetsDir);
    GlMesh& mesh(const MeshAsset& m);
    GLuint texture(const std::string& name);
    ShadowMap& shadowMap(int size);
    void fitOffscreen(int width, int height);
    size_t upload();
    void useLit(LitProgram& p, const LitPass& pass);
    int drawLit(const RenderView& v, size_t first, const LitPass& pass);
    int drawDepth(const RenderView& v, size_t first);
    void draw(const RenderBatch& b, size_t first);
    void flatTriangles(const std::vector<float>& xy, Color c, float w, float h);
    void drawMinimap(size_t first, int width, int height, RenderStats& stats);
};

// Builds the programs and the fixed GL objects. It throws RenderError when a shader fails, and as
// started is set last, a half-finished start does not count as one.
void GlRender::Impl::start(const std::string& assetsDir) {
    std::string v = gl_shaders::kVersion;
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 3; ++s) {
            // The version text goes first because GLSL allows no code ahead of #version. The loop
            // index s = 0, 1, 2 becomes SHADOW_TAPS 0, 1, 4, the order tapsIndex() relies on.
            std::string defs = v + "#define TEXTURED " + std::to_string(t) +
                               "\n#define SHADOW_TAPS " + std::to_string(s == 2 ? 4 : s) + "\n";
            lit[t][s].program =
                buildProgram("lit", defs + gl_shaders::kLitVertex, defs + gl_shaders::kLitFragment);
            lit[t][s].locate();
        }
    depth = buildProgram("depth", v + gl_shaders::kDepthVertex, v + gl_shaders::kDepthFragment);
    depthViewProj = glGetUniformLocation(depth.id(), "uViewProj");
    sky = buildProgram("sky", v + gl_shaders::kSkyVertex, v + gl_shaders::kSkyFragment);
    skyInvProjRotation = glGetUniformLocation(sky.id(), "uInvProjRotation");
    skyTop = glGetUniformLocation(sky.id(), "uTop");
    skyHorizon = glGetUniformLocation(sky.id(), "uHorizon");
    flat = buildProgram("flat", v + gl_shaders::kFlatVertex, v + gl_shaders::kFlatFragment);
    flatColor = glGetUniformLocation(flat.id(), "uColor");
    loadMaterialFile(assetsDir);
    assets = assetsDir;
    meshes = std::make_unique<MeshLibrary>(assetsDir);

    instances = glMake<GlBuffer>(glGenBuffers);
    emptyVao = glMake<GlVertexArray>(glGenVertexArrays);
    flatVao = glMake<GlVertexArray>(glGenVertexArrays);
    flatVbo = glMake<GlBuffer>(glGenBuffers);
    glBindVertexArray(flatVao.id());
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo.id());
    glEnableVertexAttribArray(0);
    // Two floats a vertex, tightly packed. The vertex array keeps the link to flatVbo, so
    // flatTriangles() can refill the buffer without describing it again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);

    uint8_t px[4] = {255, 255, 255, 255};
    white = glMake<GlTexture>(glGenTextures);
    glBindTexture(GL_TEXTURE_2D, white.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    started = true;
}

// Returns the GL copy of a mesh, uploading it on first use. The upload leaves vertex array 0
// bound. References into an unordered_map survive rehashing, so the result stays valid as more
// meshes are added.
GlMesh& GlRender::Impl::mesh(const MeshAsset& m) {
    auto it = glMeshes.find(&m);
    if (it != glMeshes.end()) return it->second;
    GlMesh g;
    g.vao = glMake<GlVertexArray>(glGenVertexArrays);
    g.vbo = glMake<GlBuffer>(glGenBuffers);
    g.ebo = glMake<GlBuffer>(glGenBuffers);
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.data.vertices.size() * sizeof(MeshVertex)),
                 m.data.vertices.data(), GL_STATIC_DRAW);
    setVertexLayout();
    // The index buffer binding is part of the vertex array's state, so it is made while g.vao is
    // bound and stays until that is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.data.indices.size() * sizeof(uint32_t)),
                 m.data.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.count = GLsizei(m.data.indices.size());
    return glMeshes.emplace(&m, std::move(g)).first->second;
}

// 0 for no texture, or one whose file cannot be read (reported once).
GLuint GlRender::Impl::texture(const std::string& name) {
    if (name.empty()) return 0;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second.id();
    std::string file = assets + "/textures/" + name + ".png";
    ImageRgba img = readImage(file);
    GlTexture t;
    if (img.width == 0) {
        if (reported.insert(name).second)
            Log::error("Material: no texture " + inQuotes(name) + " (" + printable(file) + ")");
    } else {
        t = glMake<GlTexture>(glGenTextures);
        glBindTexture(GL_TEXTURE_2D, t.id());
        // Rows go bottom up in GL: v = 0 is the image's last row, as texture coordinates expect.
        std::vector<uint8_t> flipped(img.pixels.size());
        // Four bytes a pixel. In an image 4 rows high, row 0 of the flipped copy comes from row 3
        // and row 3 from row 0.
        size_t row = size_t(img.width) * 4;
        for (int y = 0; y < img.height; ++y)
            std::copy_n(&img.pixels[size_t(img.height - 1 - y) * row], row,
                        &flipped[size_t(y) * row]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // One mipmap level per lookup: a software rasteriser pays twice for blending two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // Read before the move below, which leaves t with id 0. For an unreadable file the id is 0
    // already, and that is what gets cached and returned.
    GLuint id = t.id();
    textures.emplace(name, std::move(t));
    return id;
}

// Finds or makes the map of one size. The reference points into a vector, so a later call that
// adds a map may invalidate it; render() asks for one map a frame.
ShadowMap& GlRender::Impl::shadowMap(int size) {
    for (ShadowMap& s : shadowMaps)
        if (s.size == size) return s;
    ShadowMap s;
    s.size = size;
    s.depth = glMake<GlTexture>(glGenTextures);
    glBindTexture(GL_TEXTURE_2D, s.depth.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Outside the map the stored depth reads as 1, the farthest, so the comparison below passes
    // and surfaces beyond the map's reach count as lit.
    float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Sampling returns the result of comparing the reference depth with the stored one, not the
    // depth itself: 1 where the reference is less or equal, so lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    s.fbo = glMake<GlFramebuffer>(glGenFramebuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.depth.id(), 0);
    // There is no colour attachment, and GL 3.3 calls a framebuffer incomplete when its draw or
    // read buffer names a missing one. The setting belongs to this framebuffer; the window's is
    // untouched.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowMaps.push_back(std::move(s));
    return shadowMaps.back();
}

// Remakes the target when the window's size changes. A change of render scale needs no new one,
// because the view just fills a smaller corner of it.
void GlRender::Impl::fitOffscreen(int width, int height) {
    Offscreen& o = offscreen;
    if (o.fbo && o.width == width && o.height == height) return;
    // Frees the old texture, renderbuffer and framebuffer before the new ones are allocated, so
    // both sets are not held at once.
    o = {};
    o.width = width;
    o.height = height;
    o.color = glMake<GlTexture>(glGenTextures);
    glBindTexture(GL_TEXTURE_2D, o.color.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    o.depth = glMake<GlRenderbuffer>(glGenRenderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, o.depth.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    o.fbo = glMake<GlFramebuffer>(glGenFramebuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, o.fbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.color.id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o.depth.id());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Every instance of the frame in one buffer: the shadow casters, the view, the minimap.
size_t GlRender::Impl::upload() {
    // The order of the three views here is the order in which render() advances its offset; change
    // one and the other must follow, or batches are drawn with another batch's matrices.
    staging.clear();
    for (const RenderView* v : {&list.sun.casters, &list.view, &list.minimap.view})
        for (const RenderBatch& b : v->batches)
            staging.insert(staging.end(), b.instances.begin(), b.instances.end());
    glBindBuffer(GL_ARRAY_BUFFER, instances.id());
    size_t bytes = staging.size() * sizeof(Mat4);
    // At least doubles when it grows: from room for 100 matrices (6400 bytes), a frame with 101
    // needs 6464 and gets 12800.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // A fresh store each frame, so the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), staging.data());
    return staging.size();
}

// Makes p current and sets what stays the same through a pass. Uniform values belong to a program,
// so each program a pass uses needs its own call.
void GlRender::Impl::useLit(LitProgram& p, const LitPass& s) {
    glUseProgram(p.program.id());
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, s.viewProj.m);
    glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, s.lightViewProj.m);
    glUniform3f(p.lightDir, s.lightDir.x, s.lightDir.y, s.lightDir.z);
    glUniform3f(p.lightColor, s.light.r, s.light.g, s.light.b);
    glUniform3f(p.ambient, s.ambient.r, s.ambient.g, s.ambient.b);
    glUniform1f(p.shadowStrength, s.shadowStrength);
    glUniform1f(p.normalOffset, s.normalOffset);
    glUniform3f(p.eye, s.eye.x, s.eye.y, s.eye.z);
    glUniform3f(p.viewAxis, s.viewAxis.x, s.viewAxis.y, s.viewAxis.z);
    glUniform2f(p.fog, s.fogStart, s.fogEnd);
    glUniform3f(p.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);
    glUniform1f(p.shadowTexel, s.shadowTexel);
    // Samplers take texture unit numbers, not texture ids: 0 for the material's texture, 1 for the
    // shadow map.
    glUniform1i(p.tex, 0);
    glUniform1i(p.shadow, 1);
}

// Draws a view's batches in their order; the instances start at `first` in the buffer.
int GlRender::Impl::drawLit(const RenderView& v, size_t first, const LitPass& pass) {
    int calls = 0;
    // Whether the plain and the textured program have this pass's uniforms. It is kept per call
    // because the minimap may use the same programs as the main view with other values. For
    // batches plain, textured, plain, useLit() runs twice and the third batch just switches the
    // program back.
    bool ready[2] = {false, false};
    LitProgram* current = nullptr;
    for (const RenderBatch& b : v.batches) {
        const Material& m = *b.material;
        GLuint tex = texture(m.mainTexture);
        // A texture that is missing or unreadable has id 0, so its material is drawn in its plain
        // colour.
        int t = tex ? 1 : 0;
        LitProgram& p = lit[t][tapsIndex(pass.taps)];
        if (!ready[t]) {
            useLit(p, pass);
            ready[t] = true;
        } else if (current != &p) {
            glUseProgram(p.program.id());
        }
        current = &p;
        // The material's uniforms are set for every batch, since the program still holds those of
        // the last batch it drew.
        glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform1f(p.worldUV, m.worldUV ? 1.0f : 0.0f);
        glUniform1f(p.tiling, m.tiling);
        if (tex) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        draw(b, first);
        // Counted in matrices, so the next batch starts right after this one's.
        first += b.instances.size();
        ++calls;
    }
    glBindVertexArray(0);
    return calls;
}

// Draws batches for depth alone, without looking at materials. The caller binds the depth program,
// its matrix and the framebuffer first; the result is the number of draw calls.
int GlRender::Impl::drawDepth(const RenderView& v, size_t first) {
    for (const RenderBatch& b : v.batches) {
        draw(b, first);
        first += b.instances.size();
    }
    glBindVertexArray(0);
    return int(v.batches.size());
}

// One instanced call for a batch whose instances start at `first` in the buffer.
void GlRender::Impl::draw(const RenderBatch& b, size_t first) {
    // Comes before the binds below, because a first upload changes both the vertex array and the
    // array buffer.
    GlMesh& g = mesh(*b.mesh);
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, instances.id());
    // Repointed for each batch because GL 3.3 has no instanced draw that takes a base instance.
    instancesFrom(first);
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr,
                            GLsizei(b.instances.size()));
}

// Triangles in pixels of the current viewport (w x h, origin bottom left), in one colour.
void GlRender::Impl::flatTriangles(const std::vector<float>& xy, Color c, float w, float h) {
    if (xy.empty()) return;
    flatVerts.resize(xy.size());
    // Takes x, y pairs from pixels to clip space, -1..1: with w = 200, x = 0 becomes -1, 50
    // becomes -0.5 and 200 becomes 1.
    for (size_t i = 0; i < xy.size(); i += 2) {
        flatVerts[i] = xy[i] / w * 2 - 1;
        flatVerts[i + 1] = xy[i + 1] / h * 2 - 1;
    }
    glUseProgram(flat.id());
    glUniform4f(flatColor, c.r, c.g, c.b, c.a);
    glBindVertexArray(flatVao.id());
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(flatVerts.size() * sizeof(float)), flatVerts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(flatVerts.size() / 2));
    glBindVertexArray(0);
}

// The minimap, top right: a dark frame, the ground from above, then the marks.
void GlRender::Impl::drawMinimap(size_t first, int width, int height, RenderStats& stats) {
    const MinimapLayout& m = list.minimap;
    // The layout measures y from the top: in a window 720 high, a map at y = 20 with a side of 200
    // starts at GL row 500.
    int x0 = m.x, y0 = height - m.y - m.side; // GL's rows go bottom up
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but keeps to the scissor box, so the box shapes both clears.
    // The first covers the map and its frame, the second the map alone, which leaves the frame's
    // colour as a border. The depth clear keeps the main view's depth from hiding the ground.
    glScissor(x0 - m.frame, y0 - m.frame, m.side + 2 * m.frame, m.side + 2 * m.frame);
    glClearColor(0.08f, 0.09f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glScissor(x0, y0, m.side, m.side);
    glViewport(x0, y0, m.side, m.side);
    glClearColor(0.25f, 0.33f, 0.22f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    // No shadow fields are set, so the map uses the programs without shadows.
    LitPass pass;
    pass.viewProj = m.viewProj;
    pass.eye = m.centre;
    pass.viewAxis = Vec3::down();
    pass.lightDir = Vec3::up();
    pass.light = list.sun.light;
    pass.ambient = list.surroundings.ambient;
    pass.fogColor = list.surroundings.horizon;
    stats.drawCalls += drawLit(m.view, first, pass);

    // The marks go over the ground in list order, whatever its height.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    float s = float(m.side);
    std::vector<float> tri;
    // With the map at (1060, 20) and a side of 200, a mark at window pixel (1160, 70) lands at
    // (100, 150). The scissor box still holds, so a mark at the edge is cut off there.
    for (const MinimapMark& mark : m.marks) {
        // In the map's own pixels, origin bottom left.
        Vec3 c{mark.at.x - float(m.x), float(m.y + m.side) - mark.at.y, 0};
        float r = mark.size;
        if (mark.shape == MinimapMark::Shape::Diamond) {
            // Two triangles that share the vertical diagonal.
            tri = {c.x, c.y + r, c.x + r, c.y,     c.x,     c.y - r,
                   c.x, c.y + r, c.x,     c.y - r, c.x - r, c.y};
        } else {
            // y is flipped because the mark's direction is in window pixels, where y runs down.
            // For a unit direction pointing up and r = 10, the tip is 10 above the centre and the
            // two back corners are 7 below it and 7 to either side. A direction of another length
            // scales the arrow with it.
            Vec3 dir{mark.direction.x, -mark.direction.y, 0};
            Vec3 side{dir.y, -dir.x, 0};
            Vec3 tip = c + dir * r;
            Vec3 l = c - dir * (r * 0.7f) + side * (r * 0.7f);
            Vec3 rr = c - dir * (r * 0.7f) - side * (r * 0.7f);
            tri = {tip.x, tip.y, l.x, l.y, rr.x, rr.y};
        }
        flatTriangles(tri, mark.color, s, s);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
}

GlRender::GlRender() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
GlRender::~GlRender() = default;

// Starts the renderer ahead of the first frame. A RenderError reaches the caller from here, while
// render() catches and logs the one from its own attempt.
void GlRender::start(const std::string& assetsDir) {
    impl_->start(assetsDir);
}

const RenderList& GlRender::list() const {
    return impl_->list;
}

Vec3 GlRender::screenSize() const {
    return {float(width_), float(height_), 0};
}

void GlRender::setScreenSize(int width, int height) {
    // At least 1 by 1, so a window reported as empty still gives a valid viewport and screenshot
    // size.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

// True means the request was taken, not that the file is written: finishFrame() does that. A
// second request before then replaces the first.
bool GlRender::screenshot(const std::string& path) {
    pendingShot_ = path;
    return true;
}

void GlRender::sceneUnloaded() {
    // The list points into the scene; the meshes and materials outlive it.
    impl_->list = {};
}

void GlRender::render() {
    if (!drawsThisFrame()) return;
    Impl& d = *impl_;
    stats_ = {};
    if (!d.started && !d.failed) {
        try {
            d.start(engine().library().assetsDir());
        } catch (const RenderError& e) {
            // One failure is logged once; later frames skip the start and still clear the window
            // and run the overlay.
            d.failed = true;
            Log::error(e.what());
        }
    }
    RenderList& l = d.list;
    if (d.started) {
        RenderList::Settings settings;
        settings.screen = screenSize();
        settings.quality = quality_;
        settings.minimapShown = minimapShown_;
        l.build(engine(), *d.meshes, settings);
    } else {
        l = {};
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    // The clear below would otherwise be confined to a scissor box left enabled.
    glDisable(GL_SCISSOR_TEST);
    const Color& horizon = l.surroundings.horizon;
    glClearColor(horizon.r, horizon.g, horizon.b, 1);
    // With a view, the world and the sky cover every pixel.
    glClear(l.hasView ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (l.hasView) {
        // The index of the next pass's first matrix in the instance buffer. With 5 casters and 20
        // instances in view, the view starts at 5 and the minimap at 25.
        size_t first = 0;
        d.upload();
        stats_.viewWidth = l.viewWidth;
        stats_.viewHeight = l.viewHeight;
        stats_.instances = 0;
        for (const RenderBatch& b : l.view.batches) {
            stats_.instances += int(b.instances.size());
            // Three indices a triangle: 10 instances of a mesh with 36 indices count as 120.
            stats_.triangles += int(b.instances.size() * b.mesh->data.indices.size() / 3);
        }
        stats_.culled = l.view.culled;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        // Clockwise faces are the front ones for the shadow map, the view and the minimap alike;
        // the culling below depends on it.
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);

        const SunLight& sun = l.sun;
        // A size of 0 means no shadows: the depth pass is skipped and the lit pass keeps its
        // shadowless defaults.
        ShadowMap* map = sun.shadowMapSize ? &d.shadowMap(sun.shadowMapSize) : nullptr;
        if (map) {
            glBindFramebuffer(GL_FRAMEBUFFER, map->fbo.id());
            glViewport(0, 0, map->size, map->size);
            glClear(GL_DEPTH_BUFFER_BIT);
            // The faces turned from the sun go in the map, so lit faces are never compared with
            // their own depth; the slope-scaled offset keeps the rest from shadowing itself.
            glCullFace(GL_FRONT);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 2.0f);
            glUseProgram(d.depth.id());
            glUniformMatrix4fv(d.depthViewProj, 1, GL_FALSE, sun.viewProj.m);
            stats_.drawCalls += d.drawDepth(sun.casters, first);
            glDisable(GL_POLYGON_OFFSET_FILL);
            for (const RenderBatch& b : sun.casters.batches)
                stats_.shadowCasters += int(b.instances.size());
            stats_.shadowMapSize = map->size;
        }
        // Done with or without a shadow map, because upload() puts the casters' matrices in the
        // buffer either way.
        for (const RenderBatch& b : sun.casters.batches)
            first += b.instances.size();
        glCullFace(GL_BACK);

        bool scaled = l.viewWidth < width_ || l.viewHeight < height_;
        if (scaled) {
            d.fitOffscreen(width_, height_);
            glBindFramebuffer(GL_FRAMEBUFFER, d.offscreen.fbo.id());
            // Colour is not cleared, as the world and the sky overwrite it across the viewport.
            glClear(GL_DEPTH_BUFFER_BIT);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glViewport(0, 0, l.viewWidth, l.viewHeight);
        LitPass pass;
        pass.viewProj = l.view.viewProj;
        pass.lightViewProj = sun.viewProj;
        pass.eye = l.view.eye;
        pass.viewAxis = l.view.rotation.forward();
        pass.lightDir = sun.toSun;
        pass.light = sun.light;
        pass.ambient = l.surroundings.ambient;
        pass.fogColor = l.surroundings.horizon;
        pass.fogStart = l.surroundings.fogStart;
        pass.fogEnd = l.surroundings.fogEnd;
        if (map) {
            pass.taps = sun.shadowTaps;
            pass.shadowStrength = sun.shadowStrength;
            pass.normalOffset = sun.normalOffset;
            // One texel's width in texture coordinates: 1/2048 for a map 2048 wide.
            pass.shadowTexel = 1.0f / float(map->size);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, map->depth.id());
        }
        stats_.drawCalls += d.drawLit(l.view, first, pass);
        for (const RenderBatch& b : l.view.batches)
            first += b.instances.size();

        // The sky where nothing was drawn.
        glDepthFunc(GL_LEQUAL);
        // The sky is tested against the world's depth but leaves none of its own.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(d.sky.id());
        glUniformMatrix4fv(d.skyInvProjRotation, 1, GL_FALSE, l.view.invProjRotation.m);
        const Surroundings& su = l.surroundings;
        glUniform3f(d.skyTop, su.sky.r, su.sky.g, su.sky.b);
        glUniform3f(d.skyHorizon, su.horizon.r, su.horizon.g, su.horizon.b);
        // The sky's three vertices read no attributes, but a core profile draw still needs a
        // vertex array bound.
        glBindVertexArray(d.emptyVao.id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        // Depth clears obey the depth mask, so without this the minimap's clear and the next
        // frame's first one would do nothing.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);

        if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, d.offscreen.fbo.id());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // At exactly half size each pixel becomes a 2x2 block: nothing to blend, and a
            // software blit without filtering costs far less.
            bool half = l.viewWidth * 2 == width_ && l.viewHeight * 2 == height_;
            // Stretches the drawn corner over the whole window. The minimap and the overlay come
            // after it, so they are drawn at full resolution.
            glBlitFramebuffer(0, 0, l.viewWidth, l.viewHeight, 0, 0, width_, height_,
                              GL_COLOR_BUFFER_BIT, half ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glViewport(0, 0, width_, height_);
        if (l.minimap.shown) d.drawMinimap(first, width_, height_, stats_);
    }

    // The overlay starts with no depth test, culling, vertex array or program in force, and it
    // runs even in a frame without a view.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
    if (overlay) overlay();
}

// Writes the screenshot asked for, if there is one; false means the file could not be written.
// Call it after render() and before the buffers are swapped, since the back buffer's content is
// undefined after a swap.
bool GlRender::finishFrame() {
    if (pendingShot_.empty()) return true;
    std::string path = std::move(pendingShot_);
    // A moved-from string may still hold text. Cleared before the write, the request is dropped
    // even when the write fails, so the next frame does not try again.
    pendingShot_.clear();
    ImageRgba img;
    img.width = width_;
    img.height = height_;
    img.pixels.resize(size_t(width_) * size_t(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL's rows go bottom up; files go top down.
    size_t row = size_t(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in; with an odd height the middle row stays: for 5 rows, 0 and 4
    // swap, 1 and 3 swap, and 2 is left.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &img.pixels[size_t(y) * row];
        uint8_t* b = &img.pixels[size_t(height_ - 1 - y) * row];
        std::copy_n(a, row, tmp.data());
        std::copy_n(b, row, a);
        std::copy_n(tmp.data(), row, b);
    }
    // Makes the picture opaque, whatever alpha the draws left in the back buffer.
    for (size_t i = 3; i < img.pixels.size(); i += 4)
        img.pixels[i] = 255;
    if (!writeImage(path, img)) {
        std::fprintf(stderr, "longhaul: screenshot: cannot write %s\n", printable(path).c_str());
        return false;
    }
    return true;
}

} // namespace lh
