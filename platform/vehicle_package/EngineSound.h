#pragma once

#include "platform/core/Component.h"

namespace lh {

class AudioSource;
class VehicleController;

// A vehicle's running engine as heard: while the engine of the VehicleController on this object
// or above it runs, the AudioSource on this object plays (looped, in the scene), its pitch rising
// with the speed from idlePitch at rest to topPitch at the vehicle's top speed.
class EngineSound : public Component {
  public:
    float idlePitch = 0.7f; ///< at rest
    float topPitch = 1.6f;  ///< at the vehicle's top speed, forward or in reverse

    void start() override;
    void update() override;
    void onDisable() override;

    // The pitch for a speed (m/s, either way) of a vehicle with that top speed.
    float pitchAt(float speed, float topSpeed) const;

    static void reflect(TypeBuilder<EngineSound>& b);

  private:
    Ref<AudioSource> source_;
    Ref<VehicleController> vehicle_;
};

} // namespace lh
