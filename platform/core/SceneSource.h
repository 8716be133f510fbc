#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

class SceneObject;

// A scene, template or build list that cannot be used, with one message naming the file, the
// object path and the field.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Objects built from a scene or template before they join the engine: not in the scene, no hook
// has run, every field set. The engine takes them over.
struct StagedObjects {
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> roots;
    StagedObjects();
    StagedObjects(StagedObjects&&) noexcept;
    StagedObjects& operator=(StagedObjects&&) noexcept;
    ~StagedObjects();
};

// Where the engine gets its scenes and templates from; the engine knows no file format.
class SceneSource {
  public:
    virtual ~SceneSource() = default;

    virtual const std::string& assetsDir() const = 0;
    virtual const std::vector<std::string>& buildList() const = 0;
    virtual int buildIndex(std::string_view name) const = 0; // -1 when not in the build list
    virtual bool hasTemplate(std::string_view name) = 0;
    // A template whose file says "pooled": its destroyed instances are kept and handed out
    // again by the next instantiate; false for an unknown or bad template.
    virtual bool pooled(std::string_view) { return false; }
    // Both throw SceneError for a bad or unknown scene or template.
    virtual StagedObjects stageScene(std::string_view name) = 0;
    virtual StagedObjects stageTemplate(std::string_view name) = 0;
};

} // namespace lh
