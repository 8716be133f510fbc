#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

class Collider;
class Text;

// A trigger volume that shows a message panel of the HUD while the player is inside it.
class UIMenssengerTrigger : public Component {
  public:
    Ref<SceneObject> TextPanel; ///< found by MessageFieldName at the first frame
    Ref<Text> TextTarget;       ///< the first label on the panel
    std::string TextToShow;
    std::string PlayerTag = "Player";
    std::string MessageFieldName;
    Ref<Collider> boxcollider; ///< the volume, for editors; the code never reads it

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void ShowMenssage();
    void HideMenssage();

    static void reflect(TypeBuilder<UIMenssengerTrigger>& b);
};

} // namespace lh
