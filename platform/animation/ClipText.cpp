/*
 * Builds an AnimationClip straight from the text of a plain clip file, without a JSON tree in
 * between. Text is a cursor that recognises tokens and moves forward; ClipText uses it to read
 * curves and events; readClipText drives both. The length may stand after the parts that depend on
 * it, so the first pass just notes where bones, root and events lie, and they are read once the
 * length is known. Any failure yields null without a message and drops the half-built clip. What
 * is accepted has to match the document reader's result, so limits, clamping and ordering follow
 * ClipReader.
 */
#include "platform/animation/ClipText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace lh {

namespace {

// Every "return false" below hands the file to the full reader, which names the fault.
struct Text {
    // Strings and spans handed out are views into this text, so it must outlive them.
    std::string_view s;
    // The next unread character. Nothing rewinds it to the start of a token, so after a failed
    // string() or number() the whole read has to be given up.
    size_t i = 0;

    void space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t'))
            ++i;
    }
    // A mismatch consumes white space at most, so a caller can go on to try another token at the
    // same place.
    bool eat(char c) {
        space();
        if (i >= s.size() || s[i] != c) return false;
        ++i;
        return true;
    }
    bool at(char c) {
        space();
        return i < s.size() && s[i] == c;
    }
    // Plain printable ASCII only: escapes and other bytes go to the full reader.
    bool string(std::string_view& out) {
        if (!eat('"')) return false;
        size_t b = i;
        for (; i < s.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == '"') {
                out = s.substr(b, i - b);
                ++i;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x7f) return false;
        }
        return false;
    }
    // What follows the word is not checked: "trueish" matches "true" here and fails afterwards,
    // when the caller finds neither a comma nor a closing brace.
    bool word(std::string_view w) {
        space();
        if (s.substr(i, w.size()) != w) return false;
        i += w.size();
        return true;
    }

    // A JSON number as the document reader holds it: integers as integers (a 64-bit one when
    // it fits), the rest as the nearest double.
    struct Number {
        bool integer = false;
        int64_t whole = 0; // when integer
        double value = 0;
    };
    // The JSON grammar is walked by hand because std::from_chars is looser and would take forms
    // such as "01" or "1.". Here "1." fails for want of a digit, and "01" stops after the 0,
    // leaving a 1 that the caller cannot match.
    bool number(Number& n) {
        space();
        size_t b = i;
        if (i < s.size() && s[i] == '-') ++i;
        auto digits = [&] {
            size_t d = i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
            return i - d;
        };
        if (i >= s.size()) return false;
        if (s[i] == '0')
            ++i;
        else if (digits() == 0)
            return false;
        bool fraction = false, exponent = false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (digits() == 0) return false;
            fraction = true;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (digits() == 0) return false;
            exponent = true;
        }
        const char* first = s.data() + b;
        const char* last = s.data() + i;
        // The spelling decides, not the value: 5 is an integer, while 5.0 and 5e0 are not. Event
        // arguments depend on the difference.
        n.integer = !fraction && !exponent;
        if (n.integer) {
            auto r = std::from_chars(first, last, n.whole);
            if (r.ec != std::errc() || r.ptr != last) return false; // beyond 64 bits
            n.value = double(n.whole);
            return true;
        }
        auto r = std::from_chars(first, last, n.value);
        return r.ec == std::errc() && r.ptr == last;
    }
    // A number field of the files: finite and within their range.
    bool real(float& out) {
        Number n;
        // The bounds lie well inside float's range (about 3.4e38), so the narrowing below cannot
        // overflow to infinity.
        if (!number(n) || !(n.value > -1e30 && n.value < 1e30)) return false;
        out = float(n.value);
        return true;
    }
    bool vec3(Vec3& v) {
        return eat('[') && real(v.x) && eat(',') && real(v.y) && eat(',') && real(v.z) && eat(']');
    }

    // Members of an object, each handed to `member` with its name.
    template <class F> bool members(F&& member) {
        // `member` must consume exactly its value, leaving the cursor before the comma or brace.
        // An empty object is accepted; a trailing comma is not, as string() then finds no opening
        // quote.
        if (!eat('{')) return false;
        if (eat('}')) return true;
        do {
            std::string_view key;
            if (!string(key) || !eat(':') || !member(key)) return false;
        } while (eat(','));
        return eat('}');
    }
    // Where a value ends, for one read later; its contents are checked then.
    bool skip(std::string_view& out) {
        // Brackets are counted without matching their kinds, so "[}" gets through here and fails
        // when the span is read. Strings are stepped over whole, which keeps brackets inside them
        // out of the count.
        space();
        size_t b = i;
        int depth = 0;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                std::string_view ignored;
                if (!string(ignored)) return false;
                // string() stops after the closing quote and the loop is about to advance again;
                // without this step back, a bracket right after the string would be missed.
                --i;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (--depth < 0) return false;
                if (depth == 0) {
                    ++i;
                    break;
                }
            } else if (depth == 0) {
                return false; // only arrays and objects are read later
            }
        }
        if (depth != 0) return false;
        out = s.substr(b, i - b);
        return true;
    }
};

// Marks a member seen; false the second time (the document reader would keep the last one).
bool once(unsigned& seen, unsigned bit) {
    // Each member of an object needs a bit of its own. Callers test this before reading the value,
    // and some use the collected bits afterwards to check that required members were present.
    if (seen & bit) return false;
    seen |= bit;
    return true;
}

struct ClipText {
    float length = 0;

    // `previous` is both the lower bound for this key and, on success, the result: the key's time
    // clamped to the length.
    bool keyTime(Text& t, float& previous) const {
        float time;
        if (!t.real(time) || time < 0 || time > length + 1e-4f || time < previous) return false;
        previous = std::min(time, length);
        return true;
    }
    template <class K, class Value> bool keys(Text& t, std::vector<K>& out, Value&& value) const {
        if (!t.eat('[') || t.at(']')) return false;
        float previous = 0;
        do {
            K k;
            if (!t.eat('[') || !keyTime(t, previous) || !t.eat(',') || !value(t, k.value) ||
                !t.eat(']'))
                return false;
            k.time = previous;
            out.push_back(k);
        } while (t.eat(','));
        return t.eat(']');
    }
    bool positions(Text& t, std::vector<Vec3Key>& out) const {
        return keys(t, out, [](Text& x, Vec3& v) { return x.vec3(v); });
    }
    bool rotations(Text& t, std::vector<QuatKey>& out) const {
        return keys(t, out, [](Text& x, Quat& q) {
            Vec3 e;
            if (!x.vec3(e)) return false;
            q = Quat::euler(e);
            return true;
        });
    }

    // Curves are gathered first and moved into the clip after sorting, so that c.bones has the
    // same order by either route.
    bool bones(Text& t, AnimationClip& c) const {
        std::vector<std::pair<std::string_view, BoneCurve>> read;
        bool ok = t.members([&](std::string_view name) {
            int b = humanBoneIndex(name);
            if (b < 0) return false;
            BoneCurve bc;
            bc.bone = HumanBone(b);
            unsigned seen = 0;
            bool good = t.members([&](std::string_view k) {
                if (k == "position") return once(seen, 1) && positions(t, bc.position);
                if (k == "rotation") return once(seen, 2) && rotations(t, bc.rotation);
                return false;
            });
            if (good) read.emplace_back(name, std::move(bc));
            return good;
        });
        if (!ok) return false;
        // The document reader walks an object's members in name order.
        std::sort(read.begin(), read.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < read.size(); ++i) {
            // Sorting has put equal names side by side, so comparing neighbours finds every
            // duplicate.
            if (i > 0 && read[i].first == read[i - 1].first) return false;
            BoneCurve& bc = read[i].second;
            if (bc.position.empty() && bc.rotation.empty()) continue;
            c.posed |= boneBit(bc.bone);
            c.bones.push_back(std::move(bc));
        }
        return true;
    }

    bool root(Text& t, AnimationClip& c) const {
        unsigned seen = 0;
        return t.members([&](std::string_view k) {
            if (k == "position") return once(seen, 1) && positions(t, c.rootPosition);
            if (k == "rotation")
                return once(seen, 2) &&
                       keys(t, c.rootYaw, [](Text& x, float& v) { return x.real(v); });
            return false;
        });
    }

    bool event(Text& t, ClipEvent& ev) const {
        unsigned seen = 0;
        bool ok = t.members([&](std::string_view k) {
            if (k == "time") return once(seen, 1) && t.real(ev.time);
            if (k == "function") {
                std::string_view f;
                if (!once(seen, 2) || !t.string(f) || f.empty()) return false;
                ev.function = std::string(f);
                return true;
            }
            if (k != "arg" || !once(seen, 4)) return false;
            // The comma operator makes the lambda report success whatever value was stored; the
            // same form below keeps an argument of false from looking like a failure.
            if (t.word("true")) return ev.arg = true, true;
            if (t.word("false")) return ev.arg = false, true;
            if (t.at('"')) {
                std::string_view a;
                if (!t.string(a)) return false;
                ev.arg = std::string(a);
                return true;
            }
            Text::Number n;
            if (!t.number(n)) return false;
            // 3 is stored as an int and 3.0 as a float. An integer such as 3000000000 is left to
            // the document reader, which stores it as a float.
            if (n.integer) {
                if (n.whole < std::numeric_limits<int32_t>::min() ||
                    n.whole > std::numeric_limits<int32_t>::max())
                    return false;
                ev.arg = int(n.whole);
                return true;
            }
            if (!(n.value > -1e30 && n.value < 1e30)) return false;
            ev.arg = float(n.value);
            return true;
        });
        // Time and function are required, arg is optional. An event with just time and arg has
        // seen = 5, and 5 & 3 is 1, so it is refused.
        if (!ok || (seen & 3) != 3 || ev.time < 0 || ev.time > length + 1e-4f) return false;
        ev.time = std::min(ev.time, length);
        return true;
    }

    bool events(Text& t, AnimationClip& c) const {
        // Unlike a list of keys, an empty list of events is accepted.
        if (!t.eat('[')) return false;
        if (!t.eat(']')) {
            do {
                ClipEvent ev;
                if (!event(t, ev)) return false;
                c.events.push_back(std::move(ev));
            } while (t.eat(','));
            if (!t.eat(']')) return false;
        }
        std::stable_sort(c.events.begin(), c.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        return true;
    }
};

} // namespace

std::shared_ptr<AnimationClip> readClipText(std::string_view text, std::string_view name) {
    auto c = std::make_shared<AnimationClip>();
    Text t{text};
    unsigned seen = 0;
    std::string_view bones, root, events; // read once the length is known
    bool ok = t.members([&](std::string_view k) {
        if (k == "format") {
            Text::Number n;
            return once(seen, 1) && t.number(n) && n.integer && n.whole == 1;
        }
        if (k == "length") return once(seen, 2) && t.real(c->length) && c->length > 0;
        if (k == "loop") {
            if (!once(seen, 4)) return false;
            if (t.word("true")) return c->loop = true, true;
            // Nothing is assigned for false, so this relies on a new clip not looping by default.
            return t.word("false");
        }
        if (k == "bones") return once(seen, 8) && t.skip(bones);
        if (k == "root") return once(seen, 16) && t.skip(root);
        if (k == "events") return once(seen, 32) && t.skip(events);
        return false;
    });
    t.space();
    // Both format and length must have been seen, and nothing but white space may follow the
    // closing brace.
    if (!ok || t.i != text.size() || (seen & 3) != 3) return nullptr;
    c->name = std::string(name);
    ClipText r{c->length};
    // Reads one noted span with a cursor of its own and insists that the reader uses it up, apart
    // from trailing white space.
    auto part = [](std::string_view span, auto&& read) {
        Text p{span};
        if (!read(p)) return false;
        p.space();
        return p.i == span.size();
    };
    // An empty span means the member was absent, since one that was present holds at least its two
    // brackets.
    if (!bones.empty() && !part(bones, [&](Text& p) { return r.bones(p, *c); })) return nullptr;
    if (!root.empty() && !part(root, [&](Text& p) { return r.root(p, *c); })) return nullptr;
    if (!events.empty() && !part(events, [&](Text& p) { return r.events(p, *c); })) return nullptr;
    return c;
}

} // namespace lh
