#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneSource.h"

namespace lh {

struct SceneDesc;
struct ObjectDesc;

// The scenes of the build list and the templates, read from the assets folder and kept parsed.
// A scene object may name a template and override the template's fields and add to it; files
// stay within the limits of SceneLimits.h.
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
    // Adds a scene file outside the build list (appended to it); returns its scene name. The
    // file may be anywhere; the templates it names come from the assets folder.
    std::string addSceneFile(const std::string& path);

    // Parsed scene by name; throws SceneError.
    const SceneDesc& scene(std::string_view name);
    // Parsed template by name (<assets>/templates/<name>.json); throws SceneError.
    const ObjectDesc& templ(std::string_view name);
    bool hasTemplate(std::string_view name) override;
    bool pooled(std::string_view name) override;
    StagedObjects stageScene(std::string_view name) override;
    StagedObjects stageTemplate(std::string_view name) override;

  private:
    struct Template;
    struct Parser;
    using LayerNames = std::map<std::string, int, std::less<>>;

    // `depth`: the level its root takes, counted from the scene's roots (1).
    const Template& loadTemplate(std::string_view name, int depth);
    std::string templateFile(std::string_view name) const;
    std::string templateProblem(std::string_view name) const; // empty when it can be loaded
    const LayerNames& layers();
    const std::string* fileName(const std::string& path);

    std::string dir_;
    std::vector<std::string> build_;
    std::map<std::string, std::string, std::less<>> files_;
    std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> scenes_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::vector<std::string> loadingTemplates_; // to refuse a template that contains itself
    std::set<std::string> fileNames_;           // the files descriptions point at
    std::optional<LayerNames> layers_;
};

} // namespace lh
