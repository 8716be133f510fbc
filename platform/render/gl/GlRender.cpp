#include "platform/render/gl/GlRender.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mat4.h"
#include "platform/render/Material.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshScatter.h"
#include "platform/render/Minimap.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/ImageFile.h"
#include "platform/vehicle_package/MinimapIcon.h"

namespace lh {

namespace {

constexpr float kNear = 0.3f;
constexpr float kFar = 2000;
constexpr int kShadowSize = 2048;

struct GlMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    Vec3 centre;
    float radius = 0; // of the bounding sphere, in mesh units
};

struct Batch {
    GlMesh* mesh = nullptr;
    Material* material = nullptr;
    std::vector<Mat4> models;  // every instance this frame
    std::vector<float> radii;  // world bounding-sphere radius per instance
    std::vector<Vec3> centres; // world bounding-sphere centre per instance
    std::vector<Mat4> visible; // the instances a pass draws
};

GLuint compile(GLenum kind, const char* src, const char* what) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "longhaul: shader %s: %s\n", what, log);
    }
    return s;
}

GLuint program(const char* vs, const char* fs, const char* what) {
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs, what);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "longhaul: shader %s: %s\n", what, log);
    }
    return p;
}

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

    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float sign = s == 0 ? 1.0f : -1.0f;
                float* q = p[i * 2 + s];
                for (int c = 0; c < 4; ++c)
                    q[c] = vp.at(3, c) + sign * vp.at(i, c);
                float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                for (int c = 0; c < 4; ++c)
                    q[c] /= n > 0 ? n : 1;
            }
    }
    bool sees(Vec3 c, float r) const {
        for (auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

struct Uniforms {
    GLint viewProj, lightViewProj, color, tex, shadow, lightDir, lightColor, ambient, eye, fogColor,
        fog, shadowStrength, useShadow, worldUV, tiling;
};

} // namespace

struct GlRender::Impl {
    bool ready = false;
    std::string assets;
    GLuint lit = 0, depth = 0, sky = 0, flat = 0;
    Uniforms u{};
    GLint depthViewProj = -1;
    GLint skyInvViewProj = -1, skyEye = -1, skyTop = -1, skyHorizon = -1;
    GLint flatColor = -1;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    GLuint emptyVao = 0;
    GLuint flatVao = 0, flatVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint white = 0;
    std::map<std::string, GlMesh, std::less<>> meshes;
    std::map<std::string, GLuint, std::less<>> textures;
    std::set<std::string, std::less<>> reported;
    std::unordered_map<uint64_t, Batch> batches;
    std::vector<Batch*> order;
    std::vector<MeshRenderer*> renderers;
    std::vector<MeshScatter*> scatters;
    std::vector<float> flatVerts;

    void init();
    void loadMaterials();
    GlMesh* mesh(const std::string& name);
    GLuint texture(const std::string& name);
    void report(const std::string& key, const std::string& line) {
        if (reported.insert(key).second) Log::error(line);
    }
    void gather(Engine& e);
    void upload(const std::vector<Mat4>& models);
    void drawBatches(bool shadowPass, const Frustum& f, RenderStats* stats, GLint modelLoc);
    void flatTriangles(const std::vector<float>& xy, Color c, float w, float h);
};

namespace {

void bindInstances(GLuint vbo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(GLuint(3 + i));
        glVertexAttribPointer(GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(sizeof(float) * 4 * size_t(i)));
        glVertexAttribDivisor(GLuint(3 + i), 1);
    }
}

} // namespace

void GlRender::Impl::init() {
    ready = true;
    assets = Engine::exists() ? engine().library().assetsDir() : std::string();
    lit = program(gl_shaders::kLitVertex, gl_shaders::kLitFragment, "lit");
    u.viewProj = glGetUniformLocation(lit, "uViewProj");
    u.lightViewProj = glGetUniformLocation(lit, "uLightViewProj");
    u.color = glGetUniformLocation(lit, "uColor");
    u.tex = glGetUniformLocation(lit, "uTex");
    u.shadow = glGetUniformLocation(lit, "uShadow");
    u.lightDir = glGetUniformLocation(lit, "uLightDir");
    u.lightColor = glGetUniformLocation(lit, "uLightColor");
    u.ambient = glGetUniformLocation(lit, "uAmbient");
    u.eye = glGetUniformLocation(lit, "uEye");
    u.fogColor = glGetUniformLocation(lit, "uFogColor");
    u.fog = glGetUniformLocation(lit, "uFog");
    u.shadowStrength = glGetUniformLocation(lit, "uShadowStrength");
    u.useShadow = glGetUniformLocation(lit, "uUseShadow");
    u.worldUV = glGetUniformLocation(lit, "uWorldUV");
    u.tiling = glGetUniformLocation(lit, "uTiling");
    depth = program(gl_shaders::kDepthVertex, gl_shaders::kDepthFragment, "depth");
    depthViewProj = glGetUniformLocation(depth, "uViewProj");
    sky = program(gl_shaders::kSkyVertex, gl_shaders::kSkyFragment, "sky");
    skyInvViewProj = glGetUniformLocation(sky, "uInvViewProj");
    skyEye = glGetUniformLocation(sky, "uEye");
    skyTop = glGetUniformLocation(sky, "uTop");
    skyHorizon = glGetUniformLocation(sky, "uHorizon");
    flat = program(gl_shaders::kFlatVertex, gl_shaders::kFlatFragment, "flat");
    flatColor = glGetUniformLocation(flat, "uColor");

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &flatVao);
    glGenBuffers(1, &flatVbo);
    glBindVertexArray(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);

    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    loadMaterials();
}

// Colours and tiling of the named materials. A texture named here is the material's first
// texture; one the game set before stays.
void GlRender::Impl::loadMaterials() {
    std::string path = assets + "/materials.json";
    std::ifstream in(path);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("materials") ||
        !j["materials"].is_object()) {
        report(path, printable(path) + ": expected {\"format\": 1, \"materials\": {...}}");
        return;
    }
    for (auto& [name, m] : j["materials"].items()) {
        if (!m.is_object()) continue;
        Material& mat = Materials::get(name);
        auto c = m.value("color", nlohmann::json::array());
        if (c.is_array() && (c.size() == 3 || c.size() == 4) && c[0].is_number() &&
            c[1].is_number() && c[2].is_number())
            mat.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                         c.size() == 4 && c[3].is_number() ? c[3].get<float>() : 1.0f};
        if (m.contains("tiling") && m["tiling"].is_number()) mat.tiling = m["tiling"].get<float>();
        if (m.contains("worldUV") && m["worldUV"].is_boolean())
            mat.worldUV = m["worldUV"].get<bool>();
        if (mat.mainTexture.empty() && m.contains("mainTexture") && m["mainTexture"].is_string())
            mat.mainTexture = m["mainTexture"].get<std::string>();
    }
}

GlMesh* GlRender::Impl::mesh(const std::string& name) {
    auto it = meshes.find(name);
    if (it != meshes.end()) return &it->second;
    std::optional<MeshData> data = builtinMesh(name);
    if (!data) {
        std::string file = assets + "/meshes/" + name + ".mesh.json";
        try {
            data = readMeshFile(file);
        } catch (const MeshError& e) {
            report("mesh:" + name, std::string("MeshRenderer: ") + e.what() + "; drawn as a box");
            data = builtinMesh("box");
        }
    }
    GlMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data->vertices.size() * sizeof(MeshVertex)),
                 data->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data->indices.size() * sizeof(uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.count = GLsizei(data->indices.size());
    m.centre = (data->boundsMin + data->boundsMax) * 0.5f;
    m.radius = (data->boundsMax - data->boundsMin).magnitude() * 0.5f;
    return &meshes.emplace(name, m).first->second;
}

GLuint GlRender::Impl::texture(const std::string& name) {
    if (name.empty()) return white;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    std::string file = assets + "/textures/" + name + ".png";
    ImageRgba img = readImage(file);
    GLuint t = white;
    if (img.width == 0) {
        report("texture:" + name,
               "Material: no texture " + inQuotes(name) + " (" + printable(file) + ")");
    } else {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Rows go bottom up in GL: v = 0 is the image's last row, as texture coordinates expect.
        std::vector<uint8_t> flipped(img.pixels.size());
        size_t row = size_t(img.width) * 4;
        for (int y = 0; y < img.height; ++y)
            std::copy_n(&img.pixels[size_t(img.height - 1 - y) * row], row,
                        &flipped[size_t(y) * row]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    textures.emplace(name, t);
    return t;
}

// Every enabled mesh renderer and scattered copy on an active object, grouped by mesh and
// material.
void GlRender::Impl::gather(Engine& e) {
    for (auto& [key, b] : batches) {
        b.models.clear();
        b.radii.clear();
        b.centres.clear();
    }
    order.clear();
    renderers.clear();
    scatters.clear();
    for (SceneObject* r : e.roots()) {
        if (!r->activeInHierarchy()) continue;
        auto part = r->getComponentsInChildren<MeshRenderer>(false);
        renderers.insert(renderers.end(), part.begin(), part.end());
        auto sc = r->getComponentsInChildren<MeshScatter>(false);
        scatters.insert(scatters.end(), sc.begin(), sc.end());
    }
    auto add = [&](const std::string& meshName, const MaterialRef& ref, const Mat4& model) {
        GlMesh* m = mesh(meshName);
        Material* mat = ref.get();
        if (!mat) mat = &Materials::get("Default");
        uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(m)) << 20) ^
                       uint64_t(reinterpret_cast<uintptr_t>(mat));
        Batch& b = batches[key];
        if (b.models.empty()) order.push_back(&b);
        b.mesh = m;
        b.material = mat;
        b.models.push_back(model);
        b.centres.push_back(model.transformPoint(m->centre));
        b.radii.push_back(m->radius * maxScale(model));
    };
    for (MeshRenderer* mr : renderers) {
        if (!mr->enabled() || mr->mesh.empty()) continue;
        const SceneObject& o = mr->object();
        add(mr->mesh, mr->material, Mat4::trs(o.position(), o.rotation(), o.lossyScale()));
    }
    for (MeshScatter* sc : scatters) {
        if (!sc->enabled() || sc->mesh.empty()) continue;
        const SceneObject& o = sc->object();
        Mat4 base = Mat4::trs(o.position(), o.rotation(), o.lossyScale());
        for (int i = 0; i < sc->count; ++i) {
            MeshScatter::Copy c = sc->copy(i);
            add(sc->mesh, sc->material,
                base * Mat4::trs(c.position, Quat::euler(0, c.yaw, 0), Vec3::one() * c.scale));
        }
    }
}

void GlRender::Impl::upload(const std::vector<Mat4>& models) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = models.size() * sizeof(Mat4);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // A fresh store each time, so the driver need not wait for the last draw to finish.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), models.data());
}

void GlRender::Impl::drawBatches(bool shadowPass, const Frustum& f, RenderStats* stats,
                                 GLint /*modelLoc*/) {
    for (Batch* b : order) {
        b->visible.clear();
        for (size_t i = 0; i < b->models.size(); ++i)
            if (f.sees(b->centres[i], b->radii[i]))
                b->visible.push_back(b->models[i]);
            else if (stats)
                ++stats->culled;
        if (b->visible.empty()) continue;
        if (!shadowPass) {
            Material& m = *b->material;
            glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform1i(u.worldUV, m.worldUV ? 1 : 0);
            glUniform1f(u.tiling, m.tiling);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture(m.mainTexture));
        }
        glBindVertexArray(b->mesh->vao);
        upload(b->visible);
        bindInstances(instanceVbo);
        glDrawElementsInstanced(GL_TRIANGLES, b->mesh->count, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b->visible.size()));
        if (stats) {
            ++stats->drawCalls;
            if (shadowPass)
                stats->shadowCasters += int(b->visible.size());
            else
                stats->instances += int(b->visible.size());
        }
    }
    glBindVertexArray(0);
}

// Triangles in pixels of the current viewport (w x h, origin bottom left), in one colour.
void GlRender::Impl::flatTriangles(const std::vector<float>& xy, Color c, float w, float h) {
    if (xy.empty()) return;
    flatVerts.resize(xy.size());
    for (size_t i = 0; i < xy.size(); i += 2) {
        flatVerts[i] = xy[i] / w * 2 - 1;
        flatVerts[i + 1] = xy[i + 1] / h * 2 - 1;
    }
    glUseProgram(flat);
    glUniform4f(flatColor, c.r, c.g, c.b, c.a);
    glBindVertexArray(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(flatVerts.size() * sizeof(float)), flatVerts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(flatVerts.size() / 2));
    glBindVertexArray(0);
}

GlRender::GlRender() : impl_(std::make_unique<Impl>()) {}

GlRender::~GlRender() {
    if (!impl_->ready) return;
    for (auto& [n, m] : impl_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [n, t] : impl_->textures)
        if (t != impl_->white) glDeleteTextures(1, &t);
    glDeleteTextures(1, &impl_->white);
    glDeleteTextures(1, &impl_->shadowTex);
    glDeleteFramebuffers(1, &impl_->shadowFbo);
    glDeleteBuffers(1, &impl_->instanceVbo);
    glDeleteBuffers(1, &impl_->flatVbo);
    glDeleteVertexArrays(1, &impl_->flatVao);
    glDeleteVertexArrays(1, &impl_->emptyVao);
    for (GLuint p : {impl_->lit, impl_->depth, impl_->sky, impl_->flat})
        glDeleteProgram(p);
}

Vec3 GlRender::screenSize() const {
    return {float(width_), float(height_), 0};
}

void GlRender::setScreenSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

bool GlRender::screenshot(const std::string& path) {
    pendingShot_ = path;
    return true;
}

void GlRender::sceneUnloaded() {
    // Batches point at meshes and materials, which outlive scenes; only the lists go.
    for (auto& [k, b] : impl_->batches)
        b.models.clear();
    impl_->order.clear();
}

void GlRender::render() {
    Impl& d = *impl_;
    if (!d.ready) d.init();
    stats_ = {};
    Engine& e = engine();

    RenderSettings defaults;
    const RenderSettings* rs = e.findObjectOfType<RenderSettings>();
    if (!rs || !rs->enabled()) rs = &defaults;

    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(rs->horizonColor.r, rs->horizonColor.g, rs->horizonColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Camera* cam = Camera::current();
    if (cam) {
        d.gather(e);
        const SceneObject& co = cam->object();
        Vec3 eye = co.position();
        Quat camRot = co.rotation();
        float aspect = float(width_) / float(height_);
        Mat4 viewProj =
            Mat4::perspective(cam->fieldOfView, aspect, kNear, kFar) * Mat4::view(eye, camRot);

        // The sun, and its shadow map over the part of the world in front of the camera.
        const Light* sun = e.findObjectOfType<Light>();
        if (sun && !sun->enabled()) sun = nullptr;
        Quat sunRot = sun ? sun->object().rotation() : Quat::euler(50, -30, 0);
        Vec3 toSun = -(sunRot * Vec3::forward());
        Color sunColor = sun ? sun->color : Color{1, 0.96f, 0.88f, 1};
        float sunIntensity = sun ? sun->intensity : 1;
        float shadowStrength = sun ? sun->shadowStrength : 0.7f;
        float reach = sun ? sun->shadowDistance : 90;

        Vec3 flatForward = Vec3{camRot.forward().x, 0, camRot.forward().z}.normalized();
        Vec3 focus = eye + flatForward * (reach * 0.4f);
        float half = reach * 0.6f;
        // Snapped to whole shadow-map texels in the light's space, so edges do not crawl as
        // the camera moves.
        Quat invSun = sunRot.inverse();
        Vec3 fl = invSun * focus;
        float texel = 2 * half / float(kShadowSize);
        fl.x = std::floor(fl.x / texel) * texel;
        fl.y = std::floor(fl.y / texel) * texel;
        Vec3 snapped = sunRot * fl;
        Mat4 lightViewProj = Mat4::ortho(-half, half, -half, half, 0.5f, 800) *
                             Mat4::view(snapped - sunRot.forward() * 400, sunRot);
        bool shadows = shadowStrength > 0;
        if (shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
            glViewport(0, 0, kShadowSize, kShadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(2.0f, 4.0f);
            glUseProgram(d.depth);
            glUniformMatrix4fv(d.depthViewProj, 1, GL_FALSE, lightViewProj.m);
            d.drawBatches(true, Frustum(lightViewProj), &stats_, -1);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width_, height_);
        }

        // Sky: a gradient from the horizon up, behind everything.
        Mat4 invViewProj = Mat4::perspective(cam->fieldOfView, aspect, kNear, kFar);
        {
            // The inverse of projection * rotation: only directions matter for the sky.
            Mat4 proj = invViewProj;
            Mat4 invProj;
            invProj.at(0, 0) = 1 / proj.at(0, 0);
            invProj.at(1, 1) = 1 / proj.at(1, 1);
            invProj.at(2, 2) = 0;
            invProj.at(2, 3) = 1;
            invProj.at(3, 2) = 1 / proj.at(2, 3);
            invProj.at(3, 3) = -proj.at(2, 2) / proj.at(2, 3);
            invViewProj = Mat4::trs({}, camRot, Vec3::one()) * invProj;
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(d.sky);
        glUniformMatrix4fv(d.skyInvViewProj, 1, GL_FALSE, invViewProj.m);
        glUniform3f(d.skyTop, rs->skyColor.r, rs->skyColor.g, rs->skyColor.b);
        glUniform3f(d.skyHorizon, rs->horizonColor.r, rs->horizonColor.g, rs->horizonColor.b);
        glBindVertexArray(d.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);

        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glUseProgram(d.lit);
        glUniformMatrix4fv(d.u.viewProj, 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(d.u.lightViewProj, 1, GL_FALSE, lightViewProj.m);
        glUniform1i(d.u.tex, 0);
        glUniform1i(d.u.shadow, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, d.shadowTex);
        glUniform3f(d.u.lightDir, toSun.x, toSun.y, toSun.z);
        glUniform3f(d.u.lightColor, sunColor.r * sunIntensity, sunColor.g * sunIntensity,
                    sunColor.b * sunIntensity);
        glUniform3f(d.u.ambient, rs->ambientLight.r, rs->ambientLight.g, rs->ambientLight.b);
        glUniform3f(d.u.eye, eye.x, eye.y, eye.z);
        glUniform3f(d.u.fogColor, rs->horizonColor.r, rs->horizonColor.g, rs->horizonColor.b);
        glUniform2f(d.u.fog, rs->fogStart, std::max(rs->fogEnd, rs->fogStart + 1));
        glUniform1f(d.u.shadowStrength, shadowStrength);
        glUniform1i(d.u.useShadow, shadows ? 1 : 0);
        d.drawBatches(false, Frustum(viewProj), &stats_, -1);

        // The minimap, top right: the ground from above, then the icons.
        Minimap* map = e.findObjectOfType<Minimap>();
        if (map && map->enabled()) {
            int side = std::max(16, int(float(height_) * map->screenSize));
            int margin = int(map->margin);
            int x0 = width_ - side - margin, y0 = height_ - side - margin;
            int frame = 3;
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0 - frame, y0 - frame, side + 2 * frame, side + 2 * frame);
            glClearColor(0.08f, 0.09f, 0.1f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glScissor(x0, y0, side, side);
            glViewport(x0, y0, side, side);
            glClearColor(0.25f, 0.33f, 0.22f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SceneObject* f = map->follow.get();
            Vec3 centre = f ? f->position() : eye;
            float h = map->viewSize * 0.5f;
            Quat down = Quat::euler(90, 0, 0);
            Mat4 mapViewProj =
                Mat4::ortho(-h, h, -h, h, 1, 1000) * Mat4::view(centre + Vec3{0, 500, 0}, down);
            glUseProgram(d.lit);
            glUniformMatrix4fv(d.u.viewProj, 1, GL_FALSE, mapViewProj.m);
            glUniform1i(d.u.useShadow, 0);
            glUniform3f(d.u.lightDir, 0, 1, 0);
            glUniform3f(d.u.eye, centre.x, centre.y, centre.z);
            glUniform2f(d.u.fog, 1e6f, 2e6f);
            d.drawBatches(false, Frustum(mapViewProj), nullptr, -1);

            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            float s = float(side);
            float px = s / map->viewSize; // pixels per metre
            for (MinimapIcon* icon : e.findObjectsOfType<MinimapIcon>()) {
                if (!icon->enabled()) continue;
                const SceneObject& o = icon->object();
                Vec3 p = o.position() - centre;
                float mx = clamp(s * 0.5f + p.x * px, 6, s - 6);
                float my = clamp(s * 0.5f + p.z * px, 6, s - 6);
                std::vector<float> tri;
                Color c{1, 0.8f, 0.1f, 1};
                if (icon->icon == "marker") {
                    c = {0.95f, 0.15f, 0.12f, 1};
                    float r = 7;
                    tri = {mx, my + r, mx + r, my, mx, my - r, mx, my + r, mx, my - r, mx - r, my};
                } else {
                    if (icon->icon == "car") c = {0.2f, 0.6f, 1, 1};
                    Vec3 fw = icon->rotateWithObject ? o.forward() : Vec3::forward();
                    Vec3 dir = Vec3{fw.x, fw.z, 0}.normalized();
                    if (dir == Vec3::zero()) dir = {0, 1, 0};
                    Vec3 side2{dir.y, -dir.x, 0};
                    float r = 9;
                    Vec3 tip = Vec3{mx, my, 0} + dir * r;
                    Vec3 l = Vec3{mx, my, 0} - dir * (r * 0.7f) + side2 * (r * 0.7f);
                    Vec3 rr = Vec3{mx, my, 0} - dir * (r * 0.7f) - side2 * (r * 0.7f);
                    tri = {tip.x, tip.y, l.x, l.y, rr.x, rr.y};
                }
                d.flatTriangles(tri, c, s, s);
            }
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, width_, height_);
        }
    }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
    if (overlay) overlay();
}

bool GlRender::finishFrame() {
    if (pendingShot_.empty()) return true;
    std::string path = std::move(pendingShot_);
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
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &img.pixels[size_t(y) * row];
        uint8_t* b = &img.pixels[size_t(height_ - 1 - y) * row];
        std::copy_n(a, row, tmp.data());
        std::copy_n(b, row, a);
        std::copy_n(tmp.data(), row, b);
    }
    for (size_t i = 3; i < img.pixels.size(); i += 4)
        img.pixels[i] = 255;
    if (!writeImage(path, img)) {
        std::fprintf(stderr, "longhaul: screenshot: cannot write %s\n", printable(path).c_str());
        return false;
    }
    return true;
}

} // namespace lh
