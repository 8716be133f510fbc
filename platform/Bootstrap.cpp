/*
 * Builds an Engine around a scene source, adds its modules one by one and then gives it their
 * addresses as one Servers set.
 */
#include "platform/Bootstrap.h"

#include "platform/animation/AnimationServer.h"
#include "platform/audio/AudioServer.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/RenderServer.h"
#include "platform/services/Ads.h"
#include "platform/services/App.h"
#include "platform/ui/WidgetServer.h"

namespace lh {

std::unique_ptr<Engine> bootstrap(std::shared_ptr<SceneSource> scenes, Backends backends) {
    auto e = std::make_unique<Engine>(std::move(scenes));
    // Physics and input read the engine's assets folder (layers, key bindings) as they are made.
    Servers s;
    // The engine holds the module; s keeps only a plain pointer to it.
    s.physics = &e->addModule<PhysicsModule>();
    s.input = &e->addModule<Input>();
    s.animation = &e->addModule<AnimationServer>();
    // The default has to be filled in before the move below, which leaves backends.audio empty.
    if (!backends.audio) backends.audio = std::make_unique<RecordingAudio>();
    s.audio = &e->addModule(std::move(backends.audio));
    if (!backends.render) backends.render = std::make_unique<HeadlessRender>();
    s.render = &e->addModule(std::move(backends.render));
    s.widgets = &e->addModule<WidgetServer>();
    s.ads = &e->addModule<Ads>();
    s.app = &e->addModule<App>();
    // Comes after the last addModule() call, so that the engine receives a set with every pointer
    // filled in here.
    e->setServers(s);
    return e;
}

} // namespace lh
