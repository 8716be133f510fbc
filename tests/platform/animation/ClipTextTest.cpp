/*
 * Holds the one-pass clip reader to the results of the document reader. The same source goes
 * through both readers and expectSame compares the two clips bit by bit. For text that the
 * one-pass reader does not take, it returns an empty result, and readClipFile must still give what
 * the document reader gives. The tests cover the shipped clips, hand-written edge cases and faulty
 * texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/animation/AnimationFiles.h"
#include "platform/animation/ClipText.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

bool same(float a, float b) {
    // Comparing bytes tells -0 from 0, which == would call equal, and lets a NaN match an
    // identical NaN.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool same(Vec3 a, Vec3 b) {
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}
bool same(Quat a, Quat b) {
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w);
}
// Works for any key type with a time and a value, and the type of the value picks the overload of
// same. Those overloads must stand above this template, because a plain float brings no
// argument-dependent lookup to find a later one.
template <class K> bool sameKeys(const std::vector<K>& a, const std::vector<K>& b) {
    // Equal sizes keep the index below within both lists.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i].time, b[i].time) || !same(a[i].value, b[i].value)) return false;
    return true;
}

// Two clips alike to the bit, in every field and order.
void expectSame(const AnimationClip& a, const AnimationClip& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_TRUE(same(a.length, b.length));
    EXPECT_EQ(a.loop, b.loop);
    EXPECT_EQ(a.posed, b.posed);
    // A failed ASSERT leaves only this function, which keeps the loop from reading past the
    // shorter list; the calling test goes on.
    ASSERT_EQ(a.bones.size(), b.bones.size());
    for (size_t i = 0; i < a.bones.size(); ++i) {
        EXPECT_EQ(a.bones[i].bone, b.bones[i].bone) << i;
        EXPECT_TRUE(sameKeys(a.bones[i].position, b.bones[i].position)) << i;
        EXPECT_TRUE(sameKeys(a.bones[i].rotation, b.bones[i].rotation)) << i;
    }
    EXPECT_TRUE(sameKeys(a.rootPosition, b.rootPosition));
    EXPECT_TRUE(sameKeys(a.rootYaw, b.rootYaw));
    ASSERT_EQ(a.events.size(), b.events.size());
    // Events are compared by position, so two events at the same time must also come out in the
    // same order from both readers.
    for (size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_TRUE(same(a.events[i].time, b.events[i].time)) << i;
        EXPECT_EQ(a.events[i].function, b.events[i].function) << i;
        EXPECT_EQ(a.events[i].arg, b.events[i].arg) << i;
    }
}

std::string textOf(const std::string& path) {
    // A file that does not open gives an empty string here, not an error.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The one-pass reader makes every shipped clip exactly as the document reader does.
TEST(ClipText, ShippedClipsReadAsTheDocumentReaderReadsThem) {
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::string(LONGHAUL_ASSETS_DIR) +
                                                             "/animation/clips")) {
        SCOPED_TRACE(f.path().string());
        auto fast = readClipText(textOf(f.path().string()), "C");
        // This has to be an ASSERT, since the result is dereferenced on the next line.
        ASSERT_TRUE(fast) << "a shipped clip takes the one-pass reader";
        // Both readers are given the same name "C", as expectSame compares names too.
        expectSame(*fast, *readClipDocument(f.path().string(), "C"));
        ++n;
    }
    // Without a lower bound, an empty folder would pass with nothing compared.
    EXPECT_GE(n, 20);
}

// Each case is read by the one-pass reader or handed on, and either way a clip file reads as
// the document reader has it: numbers of every spelling, bones out of name order, events out of
// time order with every kind of argument, and what only the document reader takes.
TEST(ClipText, EveryClipReadsAsTheDocumentReaderHasIt) {
    // Spine stands before Hips, and the numbers mix spellings: 2.5e1 is 25, 1E-3 is 0.001, and -0
    // stands beside -0.0. The bitwise comparison shows up a lost sign or a different rounding in
    // any of them.
    const char* bones =
        R"("bones": {"Spine": {"rotation": [[0, [1, 2.5e1, -0]], [0.5, [-0.0, 3, 4]]]},
        "Hips": {"position": [[0, [0, 1E-3, 2]], [1, [1e0, -2.25, 3]]]}})";
    // In the events case two events share the time 0.25, which tests how ties are ordered, and one
    // lies at 1.00001, just past the length of 1, and is still taken. The argument 3000000000 is
    // above 2147483647, the largest signed 32-bit value.
    struct Case {
        const char* what;
        std::string text;
        // Whether readClipText takes the text itself; false means that it hands the text on, not
        // that the clip is faulty.
        bool oneFast;
    } cases[] = {
        {"bones out of order", std::string(R"({"format": 1, "length": 1, )") + bones + "}", true},
        {"events of every kind",
         R"({"events": [{"time": 0.75, "function": "B", "arg": 2.5},
            {"function": "A", "time": 0.25, "arg": -7}, {"time": 0.25, "function": "C",
            "arg": true}, {"time": 1.00001, "function": "D", "arg": "x"},
            {"time": 0, "function": "E", "arg": -0}], "length": 1, "format": 1,
            "loop": true, "root": {"rotation": [[0, 0], [1, 90]], "position": [[0, [0, 0, 1]]]}})",
         true},
        {"an argument past 32 bits",
         R"({"format": 1, "length": 1, "events": [{"time": 0, "function": "A", "arg": 3000000000}]})",
         false},
        {"a repeated field", R"({"format": 1, "length": 1, "length": 2})", false},
        {"an escaped name",
         R"({"format": 1, "length": 1, "bones": {"Hi\u0070s": {"position": [[0, [0, 0, 0]]]}}})",
         false},
        {"a byte order mark", "\xEF\xBB\xBF{\"format\": 1, \"length\": 2}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAssets files;
        std::string path = files.dir() + "/c.clip.json";
        files.write("c.clip.json", c.text);
        EXPECT_EQ(bool(readClipText(c.text, "C")), c.oneFast);
        // This holds for both kinds of case: readClipFile must end at the document reader's clip
        // whether or not the one-pass reader took the text.
        expectSame(*readClipFile(path, "C"), *readClipDocument(path, "C"));
    }
}

// What the document reader refuses, the one-pass reader hands on (so the fault gets its message).
TEST(ClipText, FaultyTextIsHandedOn) {
    // Some of these are well-formed JSON and break a rule of clips instead: a format written 1.0
    // does not pass for 1, key times may not go back from 0.5 to 0.25, and a key at 2 lies outside
    // a clip of length 1.
    const char* cases[] = {
        R"({"format": 2, "length": 1})",
        R"({"format": 1.0, "length": 1})",
        R"({"format": 1})",
        R"({"format": 1, "length": 0})",
        R"({"format": 1, "length": 1, "loop": 1})",
        R"({"format": 1, "length": 1, "speed": 1})",
        R"({"format": 1, "length": 1} x)",
        R"({"format": 1, "length": 1,})",
        R"({"format": 1, "length": 01})",
        R"({"format": 1, "length": 1e31})",
        R"({"format": 1, "length": 1, "bones": {"Tail": {"position": [[0, [0, 0, 0]]]}}})",
        R"({"format": 1, "length": 1, "bones": {"Hips": {"position": []}}})",
        R"({"format": 1, "length": 1, "bones": {"Hips": {"position": [[0.5, [0, 0, 0]], [0.25, [0, 0, 0]]]}}})",
        R"({"format": 1, "length": 1, "bones": {"Hips": {"position": [[2, [0, 0, 0]]]}}})",
        R"({"format": 1, "length": 1, "bones": {"Hips": {"position": [[0, [0, 0]]]}}})",
        R"({"format": 1, "length": 1, "bones": {"Hips": {"scale": [[0, [0, 0, 0]]]}}})",
        R"({"format": 1, "length": 1, "bones": {"Hips": {}, "Hips": {}}})",
        R"({"format": 1, "length": 1, "events": [{"time": 0}]})",
        R"({"format": 1, "length": 1, "events": [{"time": 0, "function": ""}]})",
        R"({"format": 1, "length": 1, "events": [{"time": 0, "function": "A", "arg": null}]})",
        R"({"format": 1, "length": 1, "root": {"rotation": [[0, [0, 0, 0]]]}})",
        R"({"format": 1, "length": 1, "bones": [])",
    };
    for (const char* c : cases)
        EXPECT_FALSE(readClipText(c, "C")) << c;
}

} // namespace
} // namespace lh::test
