/*
 * Runs a controller's layered state machine on a rig of named bones. bind() builds the parameters,
 * layer runs and bone table that the other methods index into. Each advance() then picks
 * transitions, moves the clocks, fires clip events, writes the pose, works out root motion, and
 * runs the hooks before solving IK. A generation counter, raised whenever a state is entered,
 * tells the event loop that a handler has changed what is playing. The reflected fields `state`,
 * `stateTime` and `layers` are refreshed from the runs by publish().
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationFiles.h"
#include "platform/animation/AnimationServer.h"
#include "platform/animation/IKSolver.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {

namespace {

// With an animation server the shared library answers, so animators using the same file share one
// controller. Otherwise a temporary library reads it for this call, and the returned pointer keeps
// the result alive after that library is gone. AnimationFileError passes through to the caller.
std::shared_ptr<const AnimatorController> loadController(std::string_view name) {
    std::string dir = Engine::exists() ? Engine::current().library().assetsDir() : std::string();
    if (Engine::exists())
        if (AnimationServer* s = Engine::current().servers().animation)
            return s->library().controller(dir, name);
    AnimationLibrary once;
    return once.controller(dir, name);
}

// Depth first, the object itself excluded.
SceneObject* findDescendant(const SceneObject& o, std::string_view name) {
    for (SceneObject* c : o.children()) {
        if (c->destroyed()) continue;
        if (c->name == name) return c;
        if (SceneObject* f = findDescendant(*c, name)) return f;
    }
    return nullptr;
}

// A blend over a parameter set to NaN or infinity still weighs its motions.
float usable(float v) {
    // NaN needs its own test because std::clamp would hand it back unchanged. Infinity becomes
    // 1e6, which keeps the differences taken in motionWeights finite.
    return std::isnan(v) ? 0.0f : std::clamp(v, -1e6f, 1e6f);
}

float fract(float t) {
    // Rounding down instead of towards zero makes -0.25 give 0.75, so a clock running backwards
    // still lands inside the clip.
    return t - std::floor(t);
}

// Passes of a loop a step may cover before the earlier ones are skipped (a frozen game resuming
// with a huge step must not fire an event thousands of times).
constexpr int kMaxPassesPerStep = 8;

// A clip's time at a state's normalized time.
float clipTime(const AnimationClip& c, float phase) {
    // At phase 2.25 a looping 4 s clip is sampled at 1 s, while one that does not loop holds at 4
    // s.
    return c.loop ? fract(phase) * c.length : std::clamp(phase, 0.0f, 1.0f) * c.length;
}

// The root curves jump back at a loop's seam, so subtracting the two end samples would lose the
// distance already covered. The span is cut at the seams instead: phases 0.75 to 2.25 become the
// last quarter of the first pass, one whole pass and the first quarter of the last, chained with
// then() so that a turn in one pass steers the next. The whole passes in the middle are capped at
// kMaxPassesPerStep.
RootDelta clipRootDelta(const AnimationClip& c, float a, float b) {
    if (c.rootPosition.empty() && c.rootYaw.empty()) return {};
    if (!c.loop) return c.rootDelta(clipTime(c, a), clipTime(c, b));
    float k0 = std::floor(a), k1 = std::floor(b);
    if (k0 == k1) return c.rootDelta(fract(a) * c.length, fract(b) * c.length);
    RootDelta d = c.rootDelta(fract(a) * c.length, c.length);
    RootDelta whole = c.rootDelta(0, c.length);
    int full = std::min(int(k1 - k0) - 1, kMaxPassesPerStep);
    for (int i = 0; i < full; ++i)
        d = d.then(whole);
    return d.then(c.rootDelta(0, fract(b) * c.length));
}

// The rows must follow the order of AvatarIKGoal, because `goals_` is indexed both by that enum
// and by row. Columns run from the upper bone to the end bone. solveIK() also relies on the first
// two rows being legs when it picks the bend direction.
constexpr HumanBone kLimbs[4][3] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};

} // namespace

void Animator::reflect(TypeBuilder<Animator>& b) {
    b.field<&Animator::controller>()
        .field<&Animator::applyRootMotion>()
        .field<&Animator::updateMode>({"Normal", "AnimatePhysics"})
        .field<&Animator::speed>()
        .field<&Animator::state>()
        .field<&Animator::stateTime>()
        .unit("s")
        .state()
        .field<&Animator::parameters>()
        .state()
        .field<&Animator::layers>()
        .state();
    b.op("play", &Animator::playByName);
    // The controller and its clips are read as the scene loads, so a bad file refuses the scene.
    b.validate([](Animator& a) -> std::string {
        if (a.controller.empty()) return {};
        try {
            a.ctrl_ = loadController(a.controller);
            // Remembering the name lets bind() use this controller without loading it again.
            a.loadedName_ = a.controller;
        } catch (const AnimationFileError& e) {
            return std::string("controller: ") + e.what();
        }
        if (!a.state.empty() && a.ctrl_->layers[0].state(a.state) < 0)
            return "state: no state \"" + printable(a.state) + "\" in the base layer of " +
                   printable(a.ctrl_->file);
        return {};
    });
}

// ---------------------------------------------------------------------------------------------
// Binding the controller and the rig

void Animator::bind() {
    // A controller already loaded under the same name, as validation does, is kept. A failed load
    // is logged and leaves `ctrl_` null, which the other methods treat as an animator without a
    // controller.
    bound_ = true;
    boundName_ = controller;
    if (controller.empty()) {
        ctrl_ = nullptr;
    } else if (!ctrl_ || loadedName_ != controller) {
        ctrl_ = nullptr;
        loadedName_ = controller;
        try {
            ctrl_ = loadController(controller);
        } catch (const AnimationFileError& e) {
            Log::error("Animator on \"" + printable(object().path()) + "\": " + e.what());
        }
    }
    // Results of an earlier binding are cleared before the null check, so an animator without a
    // controller has no layers and finds no bones. Rebinding also discards parameter values set
    // before it.
    parameters.clear();
    layers.clear();
    runs_.clear();
    bones_.fill(nullptr);
    driven_ = 0;
    deltaPosition_ = velocity_ = Vec3{};
    deltaRotation_ = Quat::identity();
    if (!ctrl_) return;
    const AnimatorController& c = *ctrl_;
    for (auto& p : c.parameters)
        parameters.push_back({p.name, p.kind, 0});
    // Room for the longest state name is reserved here and in the layers, so the assignments
    // publish() makes in each step need no allocation.
    state.reserve(c.longestStateName);
    runs_.resize(c.layers.size());
    for (size_t i = 0; i < c.layers.size(); ++i) {
        const LayerDef& l = c.layers[i];
        AnimatorLayer shown;
        shown.name = l.name;
        shown.weight = l.weight;
        shown.state.reserve(c.longestStateName);
        shown.next.reserve(c.longestStateName);
        layers.push_back(std::move(shown));
        int first = l.entry;
        // A `state` loaded from the scene, or set by play() while there was no controller, chooses
        // where the base layer starts. A name the layer does not have falls back to its entry
        // state.
        if (i == 0 && !state.empty() && l.state(state) >= 0) first = l.state(state);
        enter(runs_[i].cur, first);
    }
    Quat rootRot = object().rotation();
    for (int b = 0; b < kHumanBoneCount; ++b) {
        SceneObject* o = findDescendant(object(), kHumanBoneNames[size_t(b)]);
        bones_[size_t(b)] = o;
        if (!o) continue;
        // Whatever local pose the rig has at this moment becomes the bind pose that clip offsets
        // are laid over, so binding to an already posed rig would build that pose into later
        // frames.
        bind_[size_t(b)] = {o->localPosition(), o->localRotation()};
        // Stores the character's forward direction in the bone's own axes. The look-at step uses
        // it as the facing side of the bone, whichever way the rig's bone axes point.
        face_[size_t(b)] = o->rotation().inverse() * (rootRot * Vec3::forward());
        // Every bone is posed each step, so IK and other changes never pile up over frames.
        driven_ |= boneBit(HumanBone(b));
    }
    for (size_t i = 0; i < runs_.size(); ++i)
        publish(int(i));
}

SceneObject* Animator::getBoneTransform(HumanBone bone) const {
    // Binding is lazy and may happen in a const getter, hence the cast. It lets other components
    // look up bones before this one's awake has run.
    const_cast<Animator*>(this)->ensureBound();
    int b = int(bone);
    return b >= 0 && b < kHumanBoneCount ? bones_[size_t(b)] : nullptr;
}

// Another component's awake may have bound it already (setting parameters, finding bones).
void Animator::awake() {
    ensureBound();
}

void Animator::onEnable() {
    AnimationServer::current().join(*this);
}

void Animator::onDisable() {
    // Reads the server pointer directly because current() would throw if the server were absent.
    if (AnimationServer* s = engine().servers().animation) s->leave(*this);
}

// ---------------------------------------------------------------------------------------------
// Parameters and layers

void Animator::warnParameter(std::string_view name, const char* problem) const {
    // A parameter name is reported once, since scripts tend to set parameters every frame and
    // would flood the log. A later problem of another kind with the same name stays silent too.
    for (auto& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    Log::error("Animator on \"" + printable(object().path()) + "\": parameter \"" +
               printable(name) + "\" " + problem);
}

// Gives the index of the parameter, or -1 after a warning, so setters turn into no-ops and getters
// return 0 or false. `triggerReadsAsBool` is what lets getBool() look at a pending trigger, while
// setBool() still refuses one.
int Animator::param(std::string_view name, ParameterKind kind, bool triggerReadsAsBool) const {
    const_cast<Animator*>(this)->ensureBound();
    if (!ctrl_) {
        warnParameter(name, "is not set: the animator has no controller");
        return -1;
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name != name) continue;
        ParameterKind k = parameters[i].kind;
        if (k == kind || (triggerReadsAsBool && k == ParameterKind::Trigger)) return int(i);
        warnParameter(name, "is of another kind");
        return -1;
    }
    warnParameter(name, "is not in the controller");
    return -1;
}

void Animator::setFloat(std::string_view name, float value) {
    if (int p = param(name, ParameterKind::Float, false); p >= 0)
        parameters[size_t(p)].value = value;
}
float Animator::getFloat(std::string_view name) const {
    int p = param(name, ParameterKind::Float, false);
    return p >= 0 ? parameters[size_t(p)].value : 0.0f;
}
void Animator::setBool(std::string_view name, bool value) {
    if (int p = param(name, ParameterKind::Bool, false); p >= 0)
        parameters[size_t(p)].value = value ? 1.0f : 0.0f;
}
bool Animator::getBool(std::string_view name) const {
    int p = param(name, ParameterKind::Bool, true);
    return p >= 0 && parameters[size_t(p)].value != 0;
}
void Animator::setTrigger(std::string_view name) {
    // A trigger stays at 1 until a transition that tests it is taken or resetTrigger() is called,
    // so it may wait over many steps.
    if (int p = param(name, ParameterKind::Trigger, false); p >= 0) parameters[size_t(p)].value = 1;
}
void Animator::resetTrigger(std::string_view name) {
    if (int p = param(name, ParameterKind::Trigger, false); p >= 0) parameters[size_t(p)].value = 0;
}

void Animator::setLayerWeight(int layer, float weight) {
    ensureBound();
    // The base layer's weight is stored like the others, but pose() plays layer 0 at full weight
    // whatever it says.
    if (layer >= 0 && size_t(layer) < layers.size()) layers[size_t(layer)].weight = clamp01(weight);
}
float Animator::getLayerWeight(int layer) const {
    const_cast<Animator*>(this)->ensureBound();
    return layer >= 0 && size_t(layer) < layers.size() ? layers[size_t(layer)].weight : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// States

void Animator::playByName(std::string stateName) {
    play(std::string_view(stateName), 0);
}

void Animator::play(std::string stateName, int layer) {
    play(std::string_view(stateName), layer);
}

void Animator::play(std::string_view stateName, int layer) {
    ensureBound();
    if (!ctrl_) {
        // Without a controller there are no states to check against, so the base layer accepts the
        // name as given and the call is recorded with the engine's services. Other layers are
        // ignored.
        if (layer != 0) return;
        state.assign(stateName);
        stateTime = 0;
        engine().services.record("animation", "play", object().path() + ": " + state);
        return;
    }
    if (layer < 0 || size_t(layer) >= runs_.size()) {
        Log::error("Animator on \"" + printable(object().path()) + "\": no layer " +
                   std::to_string(layer));
        return;
    }
    int s = ctrl_->layers[size_t(layer)].state(stateName);
    if (s < 0) {
        Log::error("Animator on \"" + printable(object().path()) + "\": no state \"" +
                   printable(stateName) + "\" in layer " + std::to_string(layer));
        return;
    }
    LayerRun& r = runs_[size_t(layer)];
    // Playing a state cuts off a running cross-fade and forgets a state that has just faded out.
    // Entering then changes the generation, so if this call came from a clip event, fireEvents()
    // stops working through the old state.
    r.fading = false;
    r.hasOut = false;
    enter(r.cur, s);
    publish(layer);
}

std::string_view Animator::currentState(int layer) const {
    const_cast<Animator*>(this)->ensureBound();
    if (!ctrl_) return layer == 0 ? std::string_view(state) : std::string_view();
    if (layer < 0 || size_t(layer) >= runs_.size()) return {};
    // During a cross-fade this is still the state fading out; the new one takes over when the fade
    // completes.
    return ctrl_->layers[size_t(layer)].states[size_t(runs_[size_t(layer)].cur.state)].name;
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && size_t(layer) < runs_.size() && runs_[size_t(layer)].fading;
}

float Animator::normalizedTime(int layer) const {
    if (!ctrl_) return 0;
    // Counts passes without wrapping: 2.25 is a quarter of the way into the third pass.
    return layer >= 0 && size_t(layer) < runs_.size() ? runs_[size_t(layer)].cur.time : 0.0f;
}

void Animator::enter(Playing& p, int stateIndex) {
    // Entering the state that is already playing restarts it, as nothing of the old clock is kept.
    p = Playing{};
    p.state = stateIndex;
    ++generation_;
}

// Copies one layer's run into its reflected entry, and for layer 0 into `state` and `stateTime` as
// well. The runs are the source: with a controller bound, a value written to these fields is
// overwritten at the next publish and does not change what plays. `next` is empty unless a
// cross-fade is running.
void Animator::publish(int layer) {
    const LayerRun& r = runs_[size_t(layer)];
    const LayerDef& l = ctrl_->layers[size_t(layer)];
    AnimatorLayer& shown = layers[size_t(layer)];
    shown.state.assign(l.states[size_t(r.cur.state)].name);
    shown.stateTime = r.cur.seconds;
    if (r.fading)
        shown.next.assign(l.states[size_t(r.next.state)].name);
    else
        shown.next.clear();
    if (layer == 0) {
        state.assign(shown.state);
        stateTime = shown.stateTime;
    }
}

// Fills `w` with one weight per motion, adding up to 1 for a blend. For a Clip state it returns
// without touching `w`, so callers must check the kind before reading the weights.
void Animator::motionWeights(const StateDef& s, float* w) const {
    size_t n = s.motions.size();
    if (s.kind == StateKind::Clip || n == 0) return;
    for (size_t i = 0; i < n; ++i)
        w[i] = 0;
    float x = usable(parameters[size_t(s.paramX)].value);
    // Motions must be sorted by x. Below the first or above the last, the end motion plays alone.
    // Between two, the weight is shared linearly: motions at 0, 2 and 6 with x = 3 give f = 0.25
    // and weights 0, 0.75 and 0.25. Two motions at the same x never become the chosen pair, so the
    // division is by a positive span.
    if (s.kind == StateKind::Blend1D) {
        if (x <= s.motions.front().x) {
            w[0] = 1;
            return;
        }
        if (x >= s.motions.back().x) {
            w[n - 1] = 1;
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i)
            if (x < s.motions[i + 1].x) {
                float f = (x - s.motions[i].x) / (s.motions[i + 1].x - s.motions[i].x);
                w[i] = 1 - f;
                w[i + 1] = f;
                return;
            }
        return;
    }
    // Gradient bands: each motion's influence falls to 0 at every other motion.
    float y = usable(parameters[size_t(s.paramY)].value);
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // For motions at (0,0), (1,0) and (0,1) and the point (0.25, 0), the influences come out
        // as 0.75, 0.25 and 0. Starting from 1 caps a motion's influence when the point lies
        // beyond it. Motions at the same place skip each other through the `len2` test and end up
        // with equal shares.
        float h = 1;
        float px = x - s.motions[i].x, py = y - s.motions[i].y;
        for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            float ex = s.motions[j].x - s.motions[i].x, ey = s.motions[j].y - s.motions[i].y;
            float len2 = ex * ex + ey * ey;
            if (len2 <= 0) continue;
            h = std::min(h, 1 - (px * ex + py * ey) / len2);
        }
        w[i] = std::max(h, 0.0f);
        sum += w[i];
    }
    // With no influence anywhere the first motion plays alone, which also avoids dividing by zero
    // below.
    if (sum <= 0) {
        w[0] = 1;
        return;
    }
    for (size_t i = 0; i < n; ++i)
        w[i] /= sum;
}

int Animator::heaviestMotion(const StateDef& s, const float* w) const {
    int best = 0;
    for (size_t i = 1; i < s.motions.size(); ++i)
        if (w[i] > w[size_t(best)]) best = int(i);
    // On equal weights the earlier motion wins, because the comparison is strict.
    return best;
}

// Events come from the heaviest motion alone, so blending a walk with a run does not fire the
// footsteps of both.
const AnimationClip& Animator::leadClip(const StateDef& s, const float* w) const {
    int clip = s.kind == StateKind::Clip ? s.clip : s.motions[size_t(heaviestMotion(s, w))].clip;
    return *ctrl_->clips[size_t(clip)];
}

// A blend runs on one shared normalized clock whose pass lasts the weighted mean of its clips: 1 s
// and 2 s at equal weights give 1.5 s. The lower bound keeps the division in stepPlaying() away
// from zero.
float Animator::stateLength(const StateDef& s, const float* w) const {
    if (s.kind == StateKind::Clip) return ctrl_->clips[size_t(s.clip)]->length;
    float len = 0;
    for (size_t i = 0; i < s.motions.size(); ++i)
        len += w[i] * ctrl_->clips[size_t(s.motions[i].clip)]->length;
    return std::max(len, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// The step

bool Animator::conditionsHold(const TransitionDef& t) const {
    // The conditions are joined by "and", so a transition without conditions holds at once. A
    // trigger is only read here; if another condition fails, it stays set for a later step.
    for (const Condition& c : t.when) {
        float v = parameters[size_t(c.parameter)].value;
        bool ok = false;
        switch (c.op) {
        case ConditionOp::True:
        case ConditionOp::Trigger:
            ok = v != 0;
            break;
        case ConditionOp::False:
            ok = v == 0;
            break;
        case ConditionOp::Greater:
            ok = v > c.threshold;
            break;
        case ConditionOp::Less:
            ok = v < c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::startTransition(int layer, const TransitionDef& t) {
    // Consumes just the triggers this transition tests, so others remain pending.
    for (const Condition& c : t.when)
        if (c.op == ConditionOp::Trigger) parameters[size_t(c.parameter)].value = 0;
    // In a 0.2 s fade interrupted at 0.1 s or later, the incoming state becomes the one to fade
    // from; before that the outgoing state stays and the incoming one is dropped.
    LayerRun& r = runs_[size_t(layer)];
    // Interrupting a cross-fade: the state that shows more goes on fading out.
    if (r.fading && r.fade >= 0.5f * r.fadeDuration) r.cur = r.next;
    r.fading = false;
    // A transition without a duration switches before the clocks move, so the state being left
    // gets no time in this step.
    if (t.duration <= 0) {
        enter(r.cur, t.to);
        return;
    }
    enter(r.next, t.to);
    r.fading = true;
    r.fade = 0;
    r.fadeDuration = t.duration;
}

// Takes at most one transition per step, the first that qualifies in controller order. Transitions
// from any state come first and may interrupt a cross-fade. They are skipped when their target is
// already playing or fading in, or a condition that stays true would restart it each step.
// Transitions from a particular state wait until the fade has ended.
void Animator::runStateMachine(int layer) {
    const LayerDef& l = ctrl_->layers[size_t(layer)];
    LayerRun& r = runs_[size_t(layer)];
    int playing = r.fading ? r.next.state : r.cur.state;
    for (const TransitionDef& t : l.transitions) {
        if (t.from != kAnyState || t.to == playing || !conditionsHold(t)) continue;
        startTransition(layer, t);
        return;
    }
    if (r.fading) return;
    for (const TransitionDef& t : l.transitions) {
        if (t.from != r.cur.state) continue;
        // A negative exit time means there is none. The clock counts passes without wrapping, so
        // while it runs forwards a condition that turns true later can still use an exit time
        // passed long ago.
        if (t.exitTime >= 0 && r.cur.time < t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        startTransition(layer, t);
        return;
    }
}

void Animator::stepPlaying(const LayerDef& l, Playing& p, float dt) {
    const StateDef& s = l.states[size_t(p.state)];
    float w[kMaxBlendMotions];
    motionWeights(s, w);
    // The advance is in passes: 0.5 s at speed 2 in a state 4 s long adds 0.25. A non-finite
    // result adds nothing, and the limit of 64 passes either way bounds a huge step.
    float d = dt * s.speed / stateLength(s, w);
    // The previous time is kept because events and root motion work on the span between the two
    // clocks.
    p.prevTime = p.time;
    p.time += std::isfinite(d) ? std::clamp(d, -64.0f, 64.0f) : 0.0f;
    // Whole passes far behind are dropped, so a clock left running for days stays precise.
    if (std::fabs(p.time) > 1024) {
        // The amount dropped is a whole number, and both clocks move by it, so the phase and the
        // span stay the same: 1030.25 drops 6 and becomes 1024.25. Keeping 1024 passes instead of
        // starting near 0 leaves a clip that does not loop at its end.
        float drop = std::trunc(p.time) - std::copysign(1024.0f, p.time);
        p.time -= drop;
        p.prevTime -= drop;
    }
    p.seconds += dt;
}

// Both states' clocks run during a cross-fade. When it completes, the old state moves to `out` for
// this one step so that its last events can still fire, and the new state becomes current.
// Clearing `hasOut` first stops them from firing again in the next step.
void Animator::advanceLayer(int layer, float dt) {
    const LayerDef& l = ctrl_->layers[size_t(layer)];
    LayerRun& r = runs_[size_t(layer)];
    r.hasOut = false;
    stepPlaying(l, r.cur, dt);
    if (!r.fading) return;
    stepPlaying(l, r.next, dt);
    r.fade += dt;
    // The small tolerance lets a fade end on the step where it should, even if the summed steps
    // fall just short of the duration through rounding.
    if (r.fade + 1e-6f >= r.fadeDuration) {
        r.out = r.cur;
        r.hasOut = true;
        r.cur = r.next;
        r.fading = false;
    }
}

// Fires the events the clock passed in this step. The span excludes its start, since the previous
// step covered it, except on the first call after entering, so an event at the very start is not
// lost. A clock running backwards fires nothing. False means a handler entered another state or
// disabled the animator, and the caller must then leave the layer's other states alone.
bool Animator::fireEvents(const LayerDef& l, Playing& p) {
    bool fresh = p.fresh;
    p.fresh = false;
    const StateDef& s = l.states[size_t(p.state)];
    float w[kMaxBlendMotions];
    motionWeights(s, w);
    const AnimationClip& c = leadClip(s, w);
    float a = p.prevTime, b = p.time;
    if (c.events.empty() || b < a || (a == b && !fresh)) return true;
    uint64_t gen = generation_;
    int first = 0, last = 0;
    if (c.loop) {
        // Tests one candidate time per pass. In a looping 2 s clip, an event at 0.5 s falls at
        // 0.25 and 1.25; a step from 0.9 to 1.3 visits passes 0 and 1 and fires it once, at 1.25.
        // After a long step just the last eight passes are visited.
        last = int(std::floor(b));
        first = std::max(int(std::floor(a)), last - kMaxPassesPerStep + 1);
    }
    for (int k = first; k <= last; ++k)
        for (const ClipEvent& e : c.events) {
            float at = float(k) + e.time / c.length;
            if (!(fresh ? a <= at : a < at) || at > b) continue;
            callEvent(e);
            if (gen != generation_ || !isActiveAndEnabled()) return false;
        }
    return true;
}

// Calls the operation on each active component of this object that has one by that name, not only
// the first. If there is none, the event passes silently. The loop goes by index and reads the
// size afresh, because a handler may add components.
void Animator::callEvent(const ClipEvent& e) {
    const auto& comps = object().components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        const OpInfo* op = c->type().op(e.function);
        if (!op) continue;
        engine().guarded(*c, op->name.c_str(), [&] { op->invoke(*c, e.arg); });
    }
}

// Pose and root motion both go through here, so they blend the same clips by the same weights. A
// Clip state counts as one motion at full weight, and clips without weight are skipped before they
// are sampled.
template <class Fn>
void Animator::forEachWeightedClip(const StateDef& s, float weight, Fn&& fn) const {
    float w[kMaxBlendMotions];
    motionWeights(s, w);
    size_t n = s.kind == StateKind::Clip ? 1 : s.motions.size();
    for (size_t m = 0; m < n; ++m) {
        float mw = weight * (s.kind == StateKind::Clip ? 1.0f : w[m]);
        if (mw <= 0) continue;
        fn(*ctrl_->clips[size_t(s.kind == StateKind::Clip ? s.clip : s.motions[m].clip)], mw);
    }
}

void Animator::accumulate(const StateDef& s, const Playing& p, float weight, BonePose* sum,
                          float* rotWeight) {
    forEachWeightedClip(s, weight, [&](const AnimationClip& c, float mw) {
        float t = clipTime(c, p.time);
        for (const BoneCurve& bc : c.bones) {
            size_t b = size_t(bc.bone);
            if (!(driven_ & boneBit(bc.bone))) continue;
            if (!bc.position.empty()) sum[b].position += sampleKeys(bc.position, t) * mw;
            if (!bc.rotation.empty()) {
                Quat q = sampleKeys(bc.rotation, t);
                // A quaternion and its negation are the same rotation, but in a sum they would
                // cancel. Flipping to a non-negative w puts the terms on the same side before they
                // are added.
                if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
                sum[b].rotation = {sum[b].rotation.x + q.x * mw, sum[b].rotation.y + q.y * mw,
                                   sum[b].rotation.z + q.z * mw, sum[b].rotation.w + q.w * mw};
                // Only rotations need their weight counted. A clip without position keys adds a
                // zero offset, which already means the bind pose.
                rotWeight[b] += mw;
            }
        }
    });
}

void Animator::pose() {
    if (!driven_) return;
    std::array<BonePose, kHumanBoneCount> final;
    for (auto& f : final)
        f = {Vec3{}, Quat::identity()};
    for (size_t li = 0; li < runs_.size(); ++li) {
        const LayerDef& l = ctrl_->layers[li];
        const LayerRun& r = runs_[li];
        float lw = li == 0 ? 1.0f : layers[li].weight;
        if (lw <= 0) continue;
        BonePose sum[kHumanBoneCount];
        float rotWeight[kHumanBoneCount] = {};
        // The sum starts from a zero quaternion, because starting from the identity would pull the
        // blend towards the bind pose.
        for (auto& s : sum)
            s = {Vec3{}, Quat{0, 0, 0, 0}};
        float f = r.fading && r.fadeDuration > 0 ? clamp01(r.fade / r.fadeDuration) : 0.0f;
        const StateDef& cs = l.states[size_t(r.cur.state)];
        BoneMask posed = cs.posed;
        accumulate(cs, r.cur, 1 - f, sum, rotWeight);
        if (r.fading) {
            const StateDef& ns = l.states[size_t(r.next.state)];
            posed |= ns.posed;
            accumulate(ns, r.next, f, sum, rotWeight);
        }
        // A bone is touched by this layer only if a playing state animates it, the layer's mask
        // allows it and the rig has it. Other bones keep what the layers below produced.
        posed &= l.mask & driven_;
        for (int b = 0; b < kHumanBoneCount; ++b) {
            if (!(posed & boneBit(HumanBone(b)))) continue;
            BonePose& s = sum[b];
            // Clips that leave a bone alone hold it at its bind pose.
            s.rotation.w += std::max(0.0f, 1 - rotWeight[b]);
            // A weighted sum of quaternions is not of unit length, so it is scaled back here. If
            // clips with a total weight of 0.75 turn the bone, the remaining 0.25 has been added
            // as identity.
            s.rotation = s.rotation.normalized();
            if (li == 0) {
                final[size_t(b)] = s;
            } else {
                // Upper layers override instead of adding: at weight 1 the layer replaces the
                // result from below, and at 0.25 it moves a quarter of the way towards its own
                // pose.
                final[size_t(b)].position = lerp(final[size_t(b)].position, s.position, lw);
                final[size_t(b)].rotation = slerp(final[size_t(b)].rotation, s.rotation, lw);
            }
        }
    }
    for (int b = 0; b < kHumanBoneCount; ++b) {
        if (!(driven_ & boneBit(HumanBone(b)))) continue;
        SceneObject* o = bones_[size_t(b)];
        // Offsets go on top of the stored bind pose, not the current one, so repeated steps do not
        // accumulate.
        o->setLocalPosition(bind_[size_t(b)].position + final[size_t(b)].position);
        o->setLocalRotation((bind_[size_t(b)].rotation * final[size_t(b)].rotation).normalized());
    }
}

// Blends the root deltas of the base layer's states for this step; upper layers do not move the
// character. The result is stored, not applied, so that runHooks() can leave the move to a
// component.
void Animator::rootMotion(float dt) {
    RootDelta total;
    const LayerDef& l = ctrl_->layers[0];
    const LayerRun& r = runs_[0];
    float f = r.fading && r.fadeDuration > 0 ? clamp01(r.fade / r.fadeDuration) : 0.0f;
    auto add = [&](const Playing& p, float weight) {
        if (weight <= 0) return;
        forEachWeightedClip(l.states[size_t(p.state)], weight,
                            [&](const AnimationClip& c, float mw) {
                                RootDelta d = clipRootDelta(c, p.prevTime, p.time);
                                total.position += d.position * mw;
                                total.yaw += d.yaw * mw;
                            });
    };
    add(r.cur, 1 - f);
    if (r.fading) add(r.next, f);
    // The blended delta is in the character's frame, so the rotation from before this step's turn
    // takes it to world space.
    deltaPosition_ = object().rotation() * total.position;
    deltaRotation_ = Quat::angleAxis(total.yaw, Vec3::up());
    velocity_ = dt > 0 ? deltaPosition_ / dt : Vec3{};
}

// Moves the character first, then runs the IK hooks. A component with an onAnimatorMove hook takes
// over root motion completely, and the built-in move is skipped even if applyRootMotion is set.
// The goals are read after the move because they are world positions and would otherwise lag
// behind the body. Without a controller the IK hooks still run once, as layer 0.
void Animator::runHooks() {
    SceneObject& o = object();
    bool moved = false;
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->destroyed() || !(c->type().hooks & HookAnimatorMove) || !c->isActiveAndEnabled())
            continue;
        moved = true;
        engine().guarded(*c, "onAnimatorMove", [c] { c->onAnimatorMove(); });
    }
    if (!moved && applyRootMotion && ctrl_) {
        if (deltaPosition_ != Vec3{}) o.setPosition(o.position() + deltaPosition_);
        if (deltaRotation_ != Quat::identity())
            o.setRotation((deltaRotation_ * o.rotation()).normalized());
    }
    if (ctrl_) goalsFromPose();
    size_t nLayers = ctrl_ ? runs_.size() : 1;
    for (size_t li = 0; li < nLayers; ++li) {
        if (ctrl_ && !ctrl_->layers[li].ikPass) continue;
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* c = o.components()[i].get();
            if (c->destroyed() || !(c->type().hooks & HookAnimatorIK) || !c->isActiveAndEnabled())
                continue;
            int layer = int(li);
            engine().guarded(*c, "onAnimatorIK", [c, layer] { c->onAnimatorIK(layer); });
        }
    }
}

// The goals start each step at the animated hands and feet, so a hook that sets just a weight
// holds the limb where the clip put it.
void Animator::goalsFromPose() {
    for (size_t g = 0; g < goals_.size(); ++g)
        if (SceneObject* end = bones_[size_t(kLimbs[g][2])]) {
            goals_[g].position = end->position();
            goals_[g].rotation = end->rotation();
        }
}

void Animator::solveIK() {
    for (size_t g = 0; g < goals_.size(); ++g) {
        Goal& goal = goals_[g];
        SceneObject* upper = bones_[size_t(kLimbs[g][0])];
        SceneObject* lower = bones_[size_t(kLimbs[g][1])];
        SceneObject* end = bones_[size_t(kLimbs[g][2])];
        if (upper && lower && end) {
            if (goal.positionWeight > 0) {
                // The target lies between the animated end and the goal, so a weight of 0.5
                // reaches halfway. The rotation goal is applied after this solve to have the last
                // word on the end bone.
                Vec3 target = lerp(end->position(), goal.position, goal.positionWeight);
                // Knees bend forwards, elbows backwards, when the limb is straight.
                Vec3 hint = object().forward() * (g < 2 ? 1.0f : -1.0f);
                solveTwoBone(*upper, *lower, *end, target, hint);
            }
            if (goal.rotationWeight > 0)
                end->setRotation(slerp(end->rotation(), goal.rotation, goal.rotationWeight));
        }
        // Weights last for one step, so a hook must set them again each time or the limb returns
        // to the animation.
        goal.positionWeight = goal.rotationWeight = 0;
    }
    if (lookAt_.weight > 0) {
        // A clamp of 0 allows a turn of 180 degrees, 0.5 allows 90 and 1 allows none.
        float maxDegrees = 180.0f * (1 - clamp01(lookAt_.clamp));
        static constexpr HumanBone kBody[] = {HumanBone::Spine, HumanBone::Chest,
                                              HumanBone::UpperChest};
        // The body's share is divided among the spine bones the rig has: 0.6 over three bones
        // gives 0.2 each. With none found, the second loop turns nothing and the division is not
        // reached.
        int n = 0;
        for (HumanBone b : kBody)
            n += bones_[size_t(b)] ? 1 : 0;
        for (HumanBone b : kBody)
            if (SceneObject* o = bones_[size_t(b)])
                turnTowards(*o, face_[size_t(b)], lookAt_.position,
                            lookAt_.weight * lookAt_.body / float(n), maxDegrees);
        SceneObject* head = bones_[size_t(HumanBone::Head)];
        HumanBone hb = HumanBone::Head;
        // A rig without a head bone turns its neck instead.
        if (!head) {
            head = bones_[size_t(HumanBone::Neck)];
            hb = HumanBone::Neck;
        }
        if (head)
            turnTowards(*head, face_[size_t(hb)], lookAt_.position, lookAt_.weight * lookAt_.head,
                        maxDegrees);
        lookAt_.weight = 0;
    }
}

// The clocks of all layers move before the first event fires, so a handler sees the layers at the
// same point in time. Publishing waits until after the events, so that the fields include states
// the handlers entered. Root motion follows the pose, and IK comes last because it corrects the
// posed and moved body towards the goals set in the hooks.
void Animator::advance(float dt) {
    ensureBound();
    float step = dt * speed;
    if (!ctrl_) {
        stateTime += step;
        runHooks();
        return;
    }
    std::shared_ptr<const AnimatorController> keep = ctrl_; // an event may rebind
    for (size_t li = 0; li < runs_.size(); ++li) {
        runStateMachine(int(li));
        advanceLayer(int(li), step);
    }
    for (size_t li = 0; li < runs_.size() && ctrl_ == keep; ++li) {
        const LayerDef& l = keep->layers[li];
        LayerRun& r = runs_[li];
        // The state that has just faded out goes first, then the current one, then the one fading
        // in. The chain stops at the first false, since a handler may have replaced the remaining
        // runs.
        bool on = (!r.hasOut || fireEvents(l, r.out)) && fireEvents(l, r.cur) &&
                  (!r.fading || fireEvents(l, r.next));
        if (!isActiveAndEnabled()) return;
        (void)on;
    }
    // After a rebind the runs belong to another controller, so the rest of this step is skipped.
    if (ctrl_ != keep) return;
    for (size_t li = 0; li < runs_.size(); ++li)
        publish(int(li));
    pose();
    rootMotion(step);
    runHooks();
    // The hooks may rebind too, so the controller is compared again before solving.
    if (ctrl_ == keep) solveIK();
}

// ---------------------------------------------------------------------------------------------
// IK goals

void Animator::setIKPosition(AvatarIKGoal goal, Vec3 p) {
    // With a controller, goalsFromPose() overwrites this at the next step for a limb whose end
    // bone exists, so it is meant to be set from onAnimatorIK.
    goals_[size_t(goal)].position = p;
}
void Animator::setIKPositionWeight(AvatarIKGoal goal, float w) {
    goals_[size_t(goal)].positionWeight = clamp01(w);
}
void Animator::setIKRotation(AvatarIKGoal goal, Quat r) {
    goals_[size_t(goal)].rotation = r.normalized();
}
void Animator::setIKRotationWeight(AvatarIKGoal goal, float w) {
    goals_[size_t(goal)].rotationWeight = clamp01(w);
}
Vec3 Animator::getIKPosition(AvatarIKGoal goal) const {
    return goals_[size_t(goal)].position;
}
Quat Animator::getIKRotation(AvatarIKGoal goal) const {
    return goals_[size_t(goal)].rotation;
}

Vec3 Animator::bodyPosition() const {
    SceneObject* hips = bones_[size_t(HumanBone::Hips)];
    // Without a hips bone the object's own position stands in, whereas setBodyPosition() then does
    // nothing.
    return hips ? hips->position() : object().position();
}
void Animator::setBodyPosition(Vec3 p) {
    if (SceneObject* hips = bones_[size_t(HumanBone::Hips)]) hips->setPosition(p);
}
void Animator::setLookAtPosition(Vec3 p) {
    lookAt_.position = p;
}
void Animator::setLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    // solveIK() clears this weight after use but keeps the other shares, so looking at a target
    // needs a call in each step.
    lookAt_.weight = clamp01(weight);
    lookAt_.body = clamp01(body);
    lookAt_.head = clamp01(head);
    lookAt_.eyes = clamp01(eyes);
    lookAt_.clamp = clamp01(clamp);
}

} // namespace lh
