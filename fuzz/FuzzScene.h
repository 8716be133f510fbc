#pragma once

// The run shared by the scene fuzz targets: the input as one file of the folder, then scene "S".

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"

namespace lh::fuzz {

// Writes the input over `file` of `dir`, loads scene "S" from `dir`, calls `inScene` and runs a
// frame. A SceneError is the load refusing the input.
template <class InScene>
void loadScene(const std::string& dir, const std::string& file, const uint8_t* data, size_t size,
               InScene inScene) {
    std::ofstream(dir + "/" + file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    lh::Log::clear();
    try {
        auto engine = lh::bootstrap(std::make_shared<lh::SceneLibrary>(dir));
        lh::Engine& e = *engine;
        e.loadSceneNow("S");
        inScene(e);
        e.tick(1.0f / 60);
    } catch (const lh::SceneError&) {
    }
}

} // namespace lh::fuzz
