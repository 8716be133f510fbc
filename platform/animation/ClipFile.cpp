/*
 * Reads an animation clip file into a shared AnimationClip, trying a quick pass over the raw text
 * first and falling back on a full JSON document when that gives nothing. The document route goes
 * through ClipReader, which checks fields as it copies them and names the faulty one by its path,
 * such as bones.Hips.position. The length has to be known before curves and events, since their
 * times are checked against it. A change to the format's rules here needs its twin in
 * ClipText.cpp, or the two routes would disagree about the same file.
 */
#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationFiles.h"
#include "platform/animation/ClipText.h"
#include "platform/animation/FileFields.h"

namespace lh {

using animfile::json;

namespace {

struct ClipReader : animfile::Fields {
    float length = 0;

    // A key's time: within the clip, never before the key ahead of it.
    float keyTime(const json& key, const std::string& at, float previous) const {
        float t = number(key[0], at + "[0]");
        // The 1e-4 margin lets a time rounded slightly past the end through, and the return pulls
        // it back. With length 2, 2.00005 becomes 2 and 2.001 fails.
        if (t < 0 || t > length + 1e-4f)
            fail(at + "[0]", "time " + std::to_string(t) + " is outside the clip (0 to " +
                                 std::to_string(length) + ")");
        // Two keys at the same time are accepted; just a step backwards fails. `previous` is
        // already clamped, so with length 2, keys at 2.00008 and then 2.00003 both land on 2.
        if (t < previous)
            fail(at + "[0]", "keys out of order: " + std::to_string(t) + " comes after " +
                                 std::to_string(previous));
        return std::min(t, length);
    }
    // K is built as {time, value}, so a key type must declare those two members in that order.
    // `value` receives the JSON of the second element and the path to name in an error.
    template <class K, class Value>
    std::vector<K> keys(const json& v, const std::string& at, Value&& value) const {
        // With empty lists refused, a curve that was given has at least one key, and an empty
        // vector means an absent curve. bones() relies on that.
        expect(v, v.is_array() && !v.empty(), at, "a non-empty list of [time, value] keys");
        std::vector<K> out;
        out.reserve(v.size());
        float prev = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            std::string k = index(at, i);
            expect(v[i], v[i].is_array() && v[i].size() == 2, k, "[time, value]");
            prev = keyTime(v[i], k, prev);
            out.push_back({prev, value(v[i][1], k + "[1]")});
        }
        return out;
    }
    std::vector<Vec3Key> positions(const json& v, const std::string& at) const {
        return keys<Vec3Key>(v, at,
                             [&](const json& x, const std::string& f) { return vec3(x, f); });
    }
    // The file gives three Euler angles for each key; they are converted here, so the clip holds
    // quaternions.
    std::vector<QuatKey> rotations(const json& v, const std::string& at) const {
        return keys<QuatKey>(
            v, at, [&](const json& x, const std::string& f) { return Quat::euler(vec3(x, f)); });
    }

    void bones(const json& v, AnimationClip& c) const {
        expect(v, v.is_object(), "bones", "an object of bone names");
        for (auto& [name, curves] : v.items()) {
            std::string at = "bones." + printable(name);
            int b = humanBoneIndex(name);
            if (b < 0) fail(at, "unknown bone (expected a humanoid bone name such as \"Hips\")");
            expect(curves, curves.is_object(), at,
                   "an object with \"position\" and/or \"rotation\"");
            only(curves, at, {"position", "rotation"});
            BoneCurve bc;
            bc.bone = HumanBone(b);
            if (curves.contains("position"))
                bc.position = positions(curves["position"], at + ".position");
            if (curves.contains("rotation"))
                bc.rotation = rotations(curves["rotation"], at + ".rotation");
            // A bone given as {} adds neither a curve nor a posed bit, so `posed` marks just the
            // bones that have keys.
            if (bc.position.empty() && bc.rotation.empty()) continue;
            c.posed |= boneBit(bc.bone);
            c.bones.push_back(std::move(bc));
        }
    }

    void root(const json& v, AnimationClip& c) const {
        expect(v, v.is_object(), "root", "an object with \"position\" and/or \"rotation\"");
        only(v, "root", {"position", "rotation"});
        if (v.contains("position")) c.rootPosition = positions(v["position"], "root.position");
        // Root rotation is a single number for each key, not the three angles a bone takes.
        if (v.contains("rotation"))
            c.rootYaw =
                keys<FloatKey>(v["rotation"], "root.rotation",
                               [&](const json& x, const std::string& f) { return number(x, f); });
    }

    void events(const json& v, AnimationClip& c) const {
        expect(v, v.is_array(), "events", "a list of events");
        for (size_t i = 0; i < v.size(); ++i) {
            std::string at = index("events", i);
            const json& e = v[i];
            expect(e, e.is_object(), at, "{\"time\": t, \"function\": name}");
            only(e, at, {"time", "function", "arg"});
            if (!e.contains("time")) fail(at + ".time", "missing");
            if (!e.contains("function")) fail(at + ".function", "missing");
            ClipEvent ev;
            ev.time = number(e["time"], at + ".time");
            if (ev.time < 0 || ev.time > length + 1e-4f)
                fail(at + ".time", "time " + std::to_string(ev.time) +
                                       " is outside the clip (0 to " + std::to_string(length) +
                                       ")");
            ev.time = std::min(ev.time, length);
            ev.function = text(e["function"], at + ".function");
            if (e.contains("arg")) {
                const json& a = e["arg"];
                // The JSON type picks the type stored: 3 stays an int, 3.0 becomes a float, and so
                // does 3000000000, which is too large for an int. Null, lists and objects reach
                // the last branch and fail.
                if (a.is_boolean())
                    ev.arg = a.get<bool>();
                else if (a.is_number_integer() && a.get<int64_t>() >= INT32_MIN &&
                         a.get<int64_t>() <= INT32_MAX)
                    ev.arg = int(a.get<int64_t>());
                else if (a.is_number())
                    ev.arg = number(a, at + ".arg");
                else if (a.is_string())
                    ev.arg = a.get<std::string>();
                else
                    expect(a, false, at + ".arg", "a number, a string or a bool");
            }
            c.events.push_back(std::move(ev));
        }
        // Events may be listed in any order, unlike keys. The stable sort keeps file order among
        // events at the same time, including those just clamped to the end.
        std::stable_sort(c.events.begin(), c.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
};

} // namespace

std::shared_ptr<const AnimationClip> readClipFile(const std::string& path, std::string_view name) {
    // Most files are plain: one pass over the text. The rest, faulty ones among them, take the
    // document reader, which says what is wrong.
    std::string text, error;
    // An unreadable file also falls through to the call below; `error` is dropped because the
    // document reader opens the path itself.
    if (readTextFile(path, text, error))
        if (auto c = readClipText(text, name)) return c;
    return readClipDocument(path, name);
}

std::shared_ptr<const AnimationClip> readClipDocument(const std::string& path,
                                                      std::string_view name) {
    ClipReader r;
    r.file = path;
    json doc = r.open();
    r.only(doc, "", {"format", "length", "loop", "bones", "root", "events"});
    auto c = std::make_shared<AnimationClip>();
    c->name = std::string(name);
    if (!doc.contains("length")) r.fail("length", "missing");
    c->length = r.number(doc["length"], "length");
    if (!(c->length > 0)) r.fail("length", "must be above 0");
    r.length = c->length;
    if (doc.contains("loop")) {
        r.expect(doc["loop"], doc["loop"].is_boolean(), "loop", "true or false");
        c->loop = doc["loop"].get<bool>();
    }
    if (doc.contains("bones")) r.bones(doc["bones"], *c);
    if (doc.contains("root")) r.root(doc["root"], *c);
    if (doc.contains("events")) r.events(doc["events"], *c);
    return c;
}

} // namespace lh
