#pragma once

// A clip file's text read in one pass, without a JSON document and without building a field's
// name unless it is wrong. Internal to the clip reader.

#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/AnimationClip.h"

namespace lh {

// The clip a file's text describes, exactly as the full reader makes it; null for anything the
// full reader would refuse or that this one does not take (escaped strings, repeated fields),
// which then goes to the full reader for its answer.
std::shared_ptr<AnimationClip> readClipText(std::string_view text, std::string_view name);

// The full reader of a clip file, through a JSON document; throws AnimationFileError.
std::shared_ptr<const AnimationClip> readClipDocument(const std::string& path,
                                                      std::string_view name);

} // namespace lh
