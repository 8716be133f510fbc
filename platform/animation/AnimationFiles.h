#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"

namespace lh {

// A clip or controller file refused: "<file>: <field>: <problem>".
struct AnimationFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the files of an assets folder live.
std::string controllerPath(const std::string& assetsDir, std::string_view name);
std::string clipPath(const std::string& assetsDir, std::string_view name);

// Reads one clip file; throws AnimationFileError.
std::shared_ptr<const AnimationClip> readClipFile(const std::string& path, std::string_view name);

// The clips and controllers read so far, by file: an animator in a template instanced many times
// reads its files once. Throws AnimationFileError for a bad or missing file (never cached).
class AnimationLibrary {
  public:
    std::shared_ptr<const AnimatorController> controller(const std::string& assetsDir,
                                                         std::string_view name);
    std::shared_ptr<const AnimationClip> clip(const std::string& assetsDir, std::string_view name);

  private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

// Reads one controller file and its clips (through `library`); throws AnimationFileError.
std::shared_ptr<const AnimatorController> readControllerFile(const std::string& path,
                                                             const std::string& assetsDir,
                                                             AnimationLibrary& library);

} // namespace lh
