/*
 * Reads a controller's JSON file into an AnimatorController and keeps controllers and clips in the
 * library, each under its path. One pass fills the controller, and its order matters: parameters
 * come first because blends and conditions look them up by name, and within a layer the states
 * come before the entry and the transitions that refer to them. Names in the file become indices
 * into the controller's parameter and clip lists or the layer's states. A refused field throws, so
 * a caller gets a whole controller or none, though clips loaded before the refusal stay in the
 * library.
 */
#include <algorithm>

#include "platform/animation/AnimationFiles.h"
#include "platform/animation/FileFields.h"
#include "platform/scene/AssetPath.h"

namespace lh {

using animfile::json;

// Gives the index of the first state with this name, or -1. The reader uses it both ways: a hit
// refuses a second state of the same name, a miss refuses a reference to an unknown one.
int LayerDef::state(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

// Blends and conditions store the index returned here, not the name, so reordering the list after
// reading would make them point at other parameters.
int AnimatorController::parameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}

// The result is also the key of the controller cache, so one directory spelt in two ways gives two
// entries. With "assets" and "hero" it is "assets/animation/hero.controller.json".
std::string controllerPath(const std::string& assetsDir, std::string_view name) {
    return assetsDir + "/animation/" + std::string(name) + ".controller.json";
}

std::string clipPath(const std::string& assetsDir, std::string_view name) {
    return assetsDir + "/animation/clips/" + std::string(name) + ".clip.json";
}

namespace {

// The words are those that parameters() accepts, so a message about a wrong kind speaks the file's
// own language. The return after the switch answers for a value that no case lists.
const char* kindName(ParameterKind k) {
    switch (k) {
    case ParameterKind::Float:
        return "float";
    case ParameterKind::Bool:
        return "bool";
    case ParameterKind::Trigger:
        return "trigger";
    }
    return "?";
}

// Adds the controller's own fields to the shared checks. The library and the controller are
// borrowed, not owned, and both pointers must be set before a method that uses them runs. Each
// method takes the JSON value together with its place in the file, such as "layers[0].states[2]",
// purely to name it in a refusal.
struct ControllerReader : animfile::Fields {
    std::string assetsDir;
    AnimationLibrary* library = nullptr;
    AnimatorController* c = nullptr;

    void parameters(const json& v) {
        expect(v, v.is_object(), "parameters", "an object of parameter names and kinds");
        // The JSON object hands out its members sorted by name, not in file order, so "speed"
        // written before "grounded" still gets index 1 and "grounded" index 0.
        for (auto& [name, kind] : v.items()) {
            std::string at = "parameters." + printable(name);
            if (name.empty()) fail(at, "a parameter name cannot be empty");
            expect(kind, kind.is_string(), at, "\"float\", \"bool\" or \"trigger\"");
            const std::string& k = kind.get_ref<const std::string&>();
            ParameterDef p{name, ParameterKind::Float};
            if (k == "float")
                p.kind = ParameterKind::Float;
            else if (k == "bool")
                p.kind = ParameterKind::Bool;
            else if (k == "trigger")
                p.kind = ParameterKind::Trigger;
            else
                fail(at, "unknown kind \"" + printable(k) + "\" (expected float, bool or trigger)");
            c->parameters.push_back(std::move(p));
        }
    }

    // Resolves a parameter that must already be in the controller and be of the wanted kind. A
    // blend that names a bool is refused here, while the file is read.
    int parameter(const json& v, const std::string& at, ParameterKind want) {
        const std::string& n = text(v, at);
        int p = c->parameter(n);
        if (p < 0) fail(at, "unknown parameter \"" + printable(n) + "\"");
        if (c->parameters[size_t(p)].kind != want)
            fail(at, "parameter \"" + printable(n) + "\" is a " +
                         kindName(c->parameters[size_t(p)].kind) + ", expected a " +
                         kindName(want));
        return p;
    }

    // Returns an index into the controller's clip list, adding the clip on its first use. With
    // "idle" and "walk" listed, another state that names "idle" gets 0 again, while "run" is
    // loaded and gets 2.
    int clip(const json& v, const std::string& at) {
        const std::string& n = text(v, at);
        // The name becomes part of a file path, so it is checked before the library builds that
        // path.
        if (std::string problem = assetNameProblem(n); !problem.empty())
            fail(at, "clip name \"" + printable(n) + "\": " + problem);
        for (size_t i = 0; i < c->clips.size(); ++i)
            if (c->clips[i]->name == n) return int(i);
        try {
            c->clips.push_back(library->clip(assetsDir, n));
        } catch (const AnimationFileError& e) {
            // Thrown again with this controller's file and field in front, since the clip's own
            // message cannot tell which state asked for it.
            fail(at, "clip \"" + printable(n) + "\": " + e.what());
        }
        return int(c->clips.size()) - 1;
    }

    // Fills the state's motions and the parameters that drive them. In one dimension the threshold
    // is stored as the motion's x and the driving parameter as paramX; paramY and each motion's y
    // keep their initial values.
    void blend(const json& v, const std::string& at, StateDef& s, bool twoD) {
        expect(v, v.is_object(), at, "an object");
        if (twoD) {
            only(v, at, {"x", "y", "motions"});
            if (!v.contains("x")) fail(at + ".x", "missing");
            if (!v.contains("y")) fail(at + ".y", "missing");
            s.paramX = parameter(v["x"], at + ".x", ParameterKind::Float);
            s.paramY = parameter(v["y"], at + ".y", ParameterKind::Float);
        } else {
            only(v, at, {"parameter", "motions"});
            if (!v.contains("parameter")) fail(at + ".parameter", "missing");
            s.paramX = parameter(v["parameter"], at + ".parameter", ParameterKind::Float);
        }
        std::string m = at + ".motions";
        if (!v.contains("motions")) fail(m, "missing");
        const json& list = v["motions"];
        const char* shape = twoD ? "[clip, x, y]" : "[clip, threshold]";
        expect(list, list.is_array() && !list.empty(), m, "a non-empty list of motions");
        if (list.size() > kMaxBlendMotions)
            fail(m, "at most " + std::to_string(kMaxBlendMotions) + " motions");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string mi = index(m, i);
            const json& e = list[i];
            expect(e, e.is_array() && e.size() == (twoD ? 3u : 2u), mi, shape);
            BlendMotion bm;
            bm.clip = clip(e[0], mi + "[0]");
            bm.x = number(e[1], mi + "[1]");
            if (twoD) bm.y = number(e[2], mi + "[2]");
            // Equal thresholds are refused too: in 0, 0.5, 0.5 the third fails because 0.5 <= 0.5.
            // The comparison is made after rounding to float, so two decimals that round to one
            // float count as equal. The first motion has nothing to compare with.
            if (!twoD && !s.motions.empty() && bm.x <= s.motions.back().x)
                fail(mi + "[1]", "thresholds must rise from motion to motion");
            // Points in the plane need no order, so each new one is compared with all those before
            // it. Only exact equality is refused; points that nearly coincide pass.
            if (twoD)
                for (auto& o : s.motions)
                    if (o.x == bm.x && o.y == bm.y) fail(mi, "two motions at the same point");
            s.motions.push_back(bm);
        }
    }

    // Builds the state aside and appends it at the end, so the search for a second state of the
    // same name cannot find the state itself.
    void state(const json& v, const std::string& at, LayerDef& l) {
        expect(v, v.is_object(), at, "a state object");
        only(v, at, {"name", "clip", "blend", "blend2d", "speed"});
        StateDef s;
        if (!v.contains("name")) fail(at + ".name", "missing");
        s.name = text(v["name"], at + ".name");
        // stateRef() turns this word into kAnyState before it looks at the states, so a transition
        // could never start from a state of this name alone.
        if (s.name == "Any")
            fail(at + ".name", "\"Any\" is reserved for transitions from any state");
        if (l.state(s.name) >= 0)
            fail(at + ".name", "a second state \"" + printable(s.name) + "\"");
        // Each field present counts as one: "clip" together with "blend" gives 2 and none of them
        // gives 0, and both are refused. Past this check, a state without "clip" has exactly one
        // of the two blends.
        int kinds = int(v.contains("clip")) + int(v.contains("blend")) + int(v.contains("blend2d"));
        if (kinds != 1) fail(at, "needs exactly one of \"clip\", \"blend\" and \"blend2d\"");
        if (v.contains("clip")) {
            s.kind = StateKind::Clip;
            s.clip = clip(v["clip"], at + ".clip");
            s.posed = c->clips[size_t(s.clip)]->posed;
        } else {
            bool twoD = v.contains("blend2d");
            s.kind = twoD ? StateKind::Blend2D : StateKind::Blend1D;
            blend(twoD ? v["blend2d"] : v["blend"], at + (twoD ? ".blend2d" : ".blend"), s, twoD);
            // One posed clip among the motions is enough to mark the whole blend as posed.
            for (auto& m : s.motions)
                s.posed |= c->clips[size_t(m.clip)]->posed;
        }
        if (v.contains("speed")) s.speed = number(v["speed"], at + ".speed");
        // A running maximum over the states of all layers, in bytes rather than characters.
        c->longestStateName = std::max(c->longestStateName, s.name.size());
        l.states.push_back(std::move(s));
    }

    // With `any` set, the word "Any" gives kAnyState. Without it, as for a target or an entry,
    // "Any" goes through the ordinary search and is refused as unknown, because no state can bear
    // that name.
    int stateRef(const json& v, const std::string& at, const LayerDef& l, bool any) {
        const std::string& n = text(v, at);
        if (any && n == "Any") return kAnyState;
        int s = l.state(n);
        if (s < 0)
            fail(at,
                 "unknown state \"" + printable(n) + "\" in layer \"" + printable(l.name) + "\"");
        return s;
    }

    // The op decides which parameter kind is wanted and whether a value must follow. ["speed",
    // ">", 0.1] needs a float parameter and gives Greater with threshold 0.1; ["grounded", "true",
    // 1] is refused because "true" takes no value.
    Condition condition(const json& v, const std::string& at) {
        expect(v, v.is_array() && (v.size() == 2 || v.size() == 3), at,
               "[parameter, op] or [parameter, op, value]");
        const std::string& name = text(v[0], at + "[0]");
        int p = c->parameter(name);
        if (p < 0) fail(at + "[0]", "unknown parameter \"" + printable(name) + "\"");
        const std::string& op = text(v[1], at + "[1]");
        ParameterKind kind = c->parameters[size_t(p)].kind;
        Condition cond{p, ConditionOp::True, 0};
        // Left unset on purpose: every branch below either assigns it or ends in fail(), which
        // does not return.
        ParameterKind want;
        bool needsValue = false;
        if (op == "true" || op == "false") {
            cond.op = op == "true" ? ConditionOp::True : ConditionOp::False;
            want = ParameterKind::Bool;
        } else if (op == "trigger") {
            cond.op = ConditionOp::Trigger;
            want = ParameterKind::Trigger;
        } else if (op == ">" || op == "<") {
            cond.op = op == ">" ? ConditionOp::Greater : ConditionOp::Less;
            want = ParameterKind::Float;
            needsValue = true;
        } else {
            fail(at + "[1]",
                 "unknown op \"" + printable(op) + "\" (expected true, false, trigger, > or <)");
        }
        if (kind != want)
            fail(at + "[1]", "\"" + printable(op) + "\" needs a " + kindName(want) +
                                 " parameter; \"" + printable(name) + "\" is a " + kindName(kind));
        // True when exactly one of the two holds, so both a missing value and a surplus one are
        // caught.
        if (needsValue != (v.size() == 3))
            fail(at, needsValue ? "\"" + op + "\" needs a value to compare with"
                                : "\"" + op + "\" takes no value");
        if (needsValue) cond.threshold = number(v[2], at + "[2]");
        return cond;
    }

    // Relies on the layer's states being complete, since both ends are resolved to indices at
    // once. Conditions are kept in file order.
    void transition(const json& v, const std::string& at, LayerDef& l) {
        expect(v, v.is_object(), at, "a transition object");
        only(v, at, {"from", "to", "duration", "exitTime", "when"});
        TransitionDef t;
        if (!v.contains("from")) fail(at + ".from", "missing");
        if (!v.contains("to")) fail(at + ".to", "missing");
        t.from = stateRef(v["from"], at + ".from", l, true);
        t.to = stateRef(v["to"], at + ".to", l, false);
        if (v.contains("duration")) {
            t.duration = number(v["duration"], at + ".duration");
            if (t.duration < 0) fail(at + ".duration", "cannot be negative");
        }
        if (v.contains("exitTime")) {
            t.exitTime = number(v["exitTime"], at + ".exitTime");
            if (t.exitTime < 0) fail(at + ".exitTime", "cannot be negative");
            // This needs `from` already resolved, which is why the ends are read before the times.
            if (t.from == kAnyState)
                fail(at + ".exitTime", "a transition from \"Any\" has no exit time");
        }
        if (v.contains("when")) {
            const json& w = v["when"];
            expect(w, w.is_array(), at + ".when", "a list of conditions");
            for (size_t i = 0; i < w.size(); ++i)
                t.when.push_back(condition(w[i], index(at + ".when", i)));
        }
        // A value from the file has already been refused if negative, so a negative exit time here
        // can only be the member's initial one, meaning the field was absent. An exit time of 0
        // counts as given.
        if (t.when.empty() && t.exitTime < 0)
            fail(at, "needs a condition (\"when\") or an exit time");
        l.transitions.push_back(std::move(t));
    }

    // Reads one layer in dependency order and appends it to the controller only once all its
    // fields have passed.
    void layer(const json& v, size_t index) {
        // The parameter `index` hides the inherited function of that name, hence the qualified
        // calls in this method.
        std::string at = animfile::Fields::index("layers", index);
        expect(v, v.is_object(), at, "a layer object");
        only(v, at, {"name", "weight", "entry", "mask", "ikPass", "states", "transitions"});
        LayerDef l;
        if (!v.contains("name")) fail(at + ".name", "missing");
        l.name = text(v["name"], at + ".name");
        // The first layer starts at full weight with its IK pass on, later ones at weight 0 with
        // it off. These are only defaults; the fields below replace them, for the first layer as
        // well.
        l.weight = index == 0 ? 1.0f : 0.0f;
        l.ikPass = index == 0;
        if (v.contains("weight")) {
            l.weight = number(v["weight"], at + ".weight");
            if (l.weight < 0 || l.weight > 1) fail(at + ".weight", "must be within 0 to 1");
        }
        if (v.contains("ikPass")) {
            expect(v["ikPass"], v["ikPass"].is_boolean(), at + ".ikPass", "true or false");
            l.ikPass = v["ikPass"].get<bool>();
        }
        if (v.contains("mask")) {
            const json& m = v["mask"];
            expect(m, m.is_array(), at + ".mask", "a list of bone names");
            // Cleared so that only listed bones are in the mask: "Hips" and "Chest" set bits 0 and
            // 2, giving 5. An empty list therefore leaves no bones, whereas an absent field keeps
            // the member's initial mask. Naming a bone twice changes nothing.
            l.mask = 0;
            for (size_t i = 0; i < m.size(); ++i) {
                std::string mi = animfile::Fields::index(at + ".mask", i);
                int b = humanBoneIndex(text(m[i], mi));
                if (b < 0) fail(mi, "unknown bone \"" + printable(m[i].get<std::string>()) + "\"");
                l.mask |= boneBit(HumanBone(b));
            }
        }
        if (!v.contains("states")) fail(at + ".states", "missing");
        const json& states = v["states"];
        expect(states, states.is_array() && !states.empty(), at + ".states",
               "a non-empty list of states");
        // All states are read before any reference to them, so a transition may lead to a state
        // that stands later in the list.
        for (size_t i = 0; i < states.size(); ++i)
            state(states[i], animfile::Fields::index(at + ".states", i), l);
        if (v.contains("entry")) l.entry = stateRef(v["entry"], at + ".entry", l, false);
        if (v.contains("transitions")) {
            const json& ts = v["transitions"];
            expect(ts, ts.is_array(), at + ".transitions", "a list of transitions");
            for (size_t i = 0; i < ts.size(); ++i)
                transition(ts[i], animfile::Fields::index(at + ".transitions", i), l);
        }
        c->layers.push_back(std::move(l));
    }
};

} // namespace

// The reader lives only for this call and fills the controller through a plain pointer, while the
// shared pointer here owns it. If reading throws, the half-filled controller is dropped.
std::shared_ptr<const AnimatorController> readControllerFile(const std::string& path,
                                                             const std::string& assetsDir,
                                                             AnimationLibrary& library) {
    auto c = std::make_shared<AnimatorController>();
    c->file = path;
    ControllerReader r;
    r.file = path;
    r.assetsDir = assetsDir;
    r.library = &library;
    r.c = c.get();
    json doc = r.open();
    // open() has already checked "format"; it is listed here so that it does not count as an
    // unknown field.
    r.only(doc, "", {"format", "parameters", "layers"});
    if (doc.contains("parameters")) r.parameters(doc["parameters"]);
    if (!doc.contains("layers")) r.fail("layers", "missing");
    const json& layers = doc["layers"];
    r.expect(layers, layers.is_array() && !layers.empty(), "layers", "a non-empty list of layers");
    for (size_t i = 0; i < layers.size(); ++i)
        r.layer(layers[i], i);
    return c;
}

// A cached controller is returned without touching its file, so a later edit to the file goes
// unseen while the entry stands.
std::shared_ptr<const AnimatorController> AnimationLibrary::controller(const std::string& assetsDir,
                                                                       std::string_view name) {
    if (std::string problem = assetNameProblem(name); !problem.empty())
        throw AnimationFileError("controller name \"" + printable(name) + "\": " + problem);
    std::string path = controllerPath(assetsDir, name);
    if (auto it = controllers_.find(path); it != controllers_.end()) return it->second;
    auto c = readControllerFile(path, assetsDir, *this);
    // Stored only after a successful read: a file that failed is not remembered and is read again
    // on the next call.
    controllers_.emplace(path, c);
    return c;
}

// Works like controller(), with a cache of its own. Controllers that use the same clip path share
// one clip object through it.
std::shared_ptr<const AnimationClip> AnimationLibrary::clip(const std::string& assetsDir,
                                                            std::string_view name) {
    std::string path = clipPath(assetsDir, name);
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    auto c = readClipFile(path, name);
    clips_.emplace(path, c);
    return c;
}

} // namespace lh
