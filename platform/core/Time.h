#pragma once

#include <cstdint>

namespace lh {

// Frame time. Scaled time stops while timeScale is 0; unscaled time never does.
struct Time {
    double time = 0;              ///< scaled seconds since the engine started
    double unscaledTime = 0;      ///< real seconds since the engine started
    float unscaledDeltaTime = 0;  ///< real seconds of this frame
    float timeScale = 1;          ///< 0 freezes every scaled wait
    float fixedDeltaTime = 0.02f; ///< seconds per physics step
    int targetFrameRate = -1; ///< frames per second the front-end aims for; <= 0: as fast as it can
    uint64_t frameCount = 0;
    bool inFixedStep = false;

    // Scaled frame time; inside the physics step it is the fixed step length.
    float deltaTime() const { return inFixedStep ? fixedDeltaTime : frameDelta; }
    float frameDelta = 0;

    static constexpr float kNormalFixedStep = 0.02f;

    // Normal speed: scale 1 and the normal physics step. A slow motion shortens the step with the
    // scale and ends on a delayed call, which a scene change drops; leaving a run therefore
    // restores both, or the next scene would step its physics ten times as often.
    void resumeNormalSpeed() {
        timeScale = 1;
        fixedDeltaTime = kNormalFixedStep;
    }
};

} // namespace lh
