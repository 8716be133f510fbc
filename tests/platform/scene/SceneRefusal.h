#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneSource.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {

// The message loading `scene` was refused with; a failure, and nothing, when it loaded.
inline std::optional<std::string> sceneRefusal(Engine& e, const std::string& scene) {
    try {
        e.loadSceneNow(scene);
    } catch (const SceneError& err) {
        return std::string(err.what());
    }
    ADD_FAILURE() << scene << ": loaded";
    return std::nullopt;
}

// The message opening a library with build list `build` was refused with, as above.
inline std::optional<std::string> buildListRefusal(const std::string& build) {
    TempAssets assets;
    try {
        assets.library(build);
    } catch (const SceneError& e) {
        return std::string(e.what());
    }
    ADD_FAILURE() << build << ": opened";
    return std::nullopt;
}

inline void expectMentions(const std::string& msg, const std::vector<std::string>& mentions) {
    for (const auto& m : mentions)
        EXPECT_NE(msg.find(m), std::string::npos) << "\"" << msg << "\" lacks " << m;
}

} // namespace lh::test
