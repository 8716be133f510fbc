#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

struct SceneDesc;
struct ObjectDesc;

// A scene, template or build list that cannot be used, with one message naming the file, the
// object path and the field.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The scenes of the build list and the templates, read from the assets folder and kept parsed.
class SceneLibrary {
  public:
    // Reads <assetsDir>/build.json; throws SceneError.
    explicit SceneLibrary(std::string assetsDir);
    ~SceneLibrary();

    // The source tree's assets during development, or the installed copy next to the program.
    static std::string defaultAssetsDir();

    const std::string& assetsDir() const { return dir_; }
    const std::vector<std::string>& buildList() const { return build_; }
    int buildIndex(std::string_view name) const; // -1 when not in the build list
    // Adds a scene file outside the build list (appended to it); returns its scene name.
    std::string addSceneFile(const std::string& path);

    // Parsed scene by name; throws SceneError.
    const SceneDesc& scene(std::string_view name);
    // Parsed template by name (<assets>/templates/<name>.json); throws SceneError.
    const ObjectDesc& templ(std::string_view name);
    bool hasTemplate(std::string_view name);

  private:
    std::string dir_;
    std::vector<std::string> build_;
    std::map<std::string, std::string, std::less<>> files_;
    std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> scenes_;
    std::map<std::string, std::unique_ptr<ObjectDesc>, std::less<>> templates_;
    std::vector<std::string> loadingTemplates_; // to refuse a template that contains itself
};

} // namespace lh
