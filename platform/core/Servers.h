#pragma once

namespace lh {

class PhysicsModule;
class Input;
class AnimationServer;
class AudioServer;
class RenderServer;
class WidgetServer;
class Ads;
class App;

// The engine's servers, one of each, made by the bootstrap before the first scene loads and
// reached through engine().servers(). The core only names them: the loop drives them through
// Module, in the order the bootstrap added them.
struct Servers {
    PhysicsModule* physics = nullptr;
    Input* input = nullptr;
    AnimationServer* animation = nullptr;
    AudioServer* audio = nullptr;
    RenderServer* render = nullptr;
    WidgetServer* widgets = nullptr; ///< hit-testing of widget rectangles
    Ads* ads = nullptr;              ///< services: adverts
    App* app = nullptr;              ///< services: quit
};

} // namespace lh
