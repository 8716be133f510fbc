/*
 * Shows a HUD panel with a configured text while a collider tagged PlayerTag is in the volume, and
 * hides it again on leaving. start() looks up the panel and its label once. The trigger callbacks
 * and the two reflected operations all write through those refs without testing them, so start()
 * has to find both before any of them runs.
 */
#include "input_hud/UIMenssengerTrigger.h"

#include "input_hud/FindActiveObject.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"

namespace lh {

void UIMenssengerTrigger::start() {
    TextPanel = findActiveObjectNamed(MessageFieldName);
    if (SceneObject* panel = TextPanel.get()) TextTarget = panel->getComponentInChildren<Text>();
    // The volume stays where it is laid out.
    if (Rigidbody* body = object().getComponent<Rigidbody>()) body->setKinematic(true);
}

void UIMenssengerTrigger::onTriggerEnter(Collider& other) {
    if (other.object().compareTag(PlayerTag)) ShowMenssage();
}

void UIMenssengerTrigger::onTriggerExit(Collider& other) {
    if (other.object().compareTag(PlayerTag)) HideMenssage();
}

void UIMenssengerTrigger::ShowMenssage() {
    TextPanel->setActive(true);
    TextTarget->text = TextToShow;
}

void UIMenssengerTrigger::HideMenssage() {
    TextPanel->setActive(false);
    TextTarget->text.clear();
}

void UIMenssengerTrigger::reflect(TypeBuilder<UIMenssengerTrigger>& b) {
    using U = UIMenssengerTrigger;
    // Panel and label are state because start() fills them; the text, tag and panel name are plain
    // settings.
    b.field<&U::TextPanel>()
        .state()
        .field<&U::TextTarget>()
        .state()
        .field<&U::TextToShow>()
        .field<&U::PlayerTag>()
        .field<&U::MessageFieldName>()
        .field<&U::boxcollider>();
    b.op<&U::ShowMenssage>().op<&U::HideMenssage>();
}

} // namespace lh
