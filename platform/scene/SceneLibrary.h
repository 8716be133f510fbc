#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneSource.h"

namespace lh {

struct SceneDesc;
struct ObjectDesc;

// The scenes of the build list and the templates, read from the assets folder and kept parsed.
class SceneLibrary : public SceneSource {
  public:
    // Reads <assetsDir>/build.json; throws SceneError.
    explicit SceneLibrary(std::string assetsDir);
    ~SceneLibrary() override;

    // The source tree's assets during development, or the installed copy next to the program.
    static std::string defaultAssetsDir();

    const std::string& assetsDir() const override { return dir_; }
    const std::vector<std::string>& buildList() const override { return build_; }
    int buildIndex(std::string_view name) const override;
    // Adds a scene file outside the build list (appended to it); returns its scene name.
    std::string addSceneFile(const std::string& path);

    // Parsed scene by name; throws SceneError.
    const SceneDesc& scene(std::string_view name);
    // Parsed template by name (<assets>/templates/<name>.json); throws SceneError.
    const ObjectDesc& templ(std::string_view name);
    bool hasTemplate(std::string_view name) override;
    StagedObjects stageScene(std::string_view name) override;
    StagedObjects stageTemplate(std::string_view name) override;

  private:
    std::string dir_;
    std::vector<std::string> build_;
    std::map<std::string, std::string, std::less<>> files_;
    std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> scenes_;
    std::map<std::string, std::unique_ptr<ObjectDesc>, std::less<>> templates_;
    std::vector<std::string> loadingTemplates_; // to refuse a template that contains itself
};

} // namespace lh
