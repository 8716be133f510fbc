/*
 * Writes scenes, templates, build lists and other JSON that are too large, too deep, malformed or
 * reach outside their folder, and checks that each is refused with a message that names the
 * trouble. Small generators build the text, so a scene 20,000 levels deep takes one expression.
 * Most scene cases boot a new engine and catch its SceneError; the JSON reader is called directly
 * and hands back an error string; the last test runs the whole program and reads its exit code and
 * output. Files just inside the limits must load, so the limits are held from both sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/Bootstrap.h"
#include "platform/scene/JsonFile.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"
#include "tests/platform/scene/SceneRefusal.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// Puts depth copies of open before inner and depth copies of close after it: nested(2, "[", "",
// "]") gives "[[]]", and depth 0 gives inner alone. When open leaves both an object and its
// children array unfinished, close has to end both, hence the "]}" in the scene cases.
std::string nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// The names run from o0 to o<count-1>, so no two roots share one and the last can be looked up to
// show that the whole list was read. A count of 0 gives an empty list.
std::string rootsNamed(int count) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < count; ++i)
        s += (i ? ",{\"name\":\"o" : "{\"name\":\"o") + std::to_string(i) + "\"}";
    return s + "]}";
}

// Template T0 is one object; each T<i> holds two instances of T<i-1>.
void doublingTemplates(TempAssets& a, int count) {
    a.templ("T0", R"({"name": "Leaf"})");
    // T<i> expands to 2^i leaves and 2^(i+1) - 1 objects: T1 is a root with two leaves, 3 in all,
    // and T2 is 1 + 2 * 3 = 7. The files stay tiny while the result doubles, and the highest one
    // written is T<count-1>.
    for (int i = 1; i < count; ++i) {
        std::string inner = "T" + std::to_string(i - 1);
        a.templ("T" + std::to_string(i), R"({"children": [{"template": ")" + inner +
                                             R"(", "name": "A"}, {"template": ")" + inner +
                                             R"(", "name": "B"}]})");
    }
}

// Opening the library, booting and loading share one try block, so a SceneError from any of the
// three counts as the refusal. An exception of another type is not caught here and fails the test.
// The mentions may stand in any order in the message.
void expectRefused(TempAssets& a, const std::string& scene,
                   const std::vector<std::string>& mentions, const std::string& what) {
    try {
        auto eBooted = bootstrap(a.library());
        Engine& e = *eBooted;
        e.loadSceneNow(scene);
        // ADD_FAILURE records the failure and goes on, so the remaining cases still run after one
        // scene loads by mistake.
        ADD_FAILURE() << what << ": loaded";
    } catch (const SceneError& err) {
        std::string msg = err.what();
        for (auto& m : mentions)
            EXPECT_NE(msg.find(m), std::string::npos) << what << ": \"" << msg << "\" lacks " << m;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << what << ": one line";
    }
}

// Files that would crash, exhaust memory or never finish are each refused with the limit named.
TEST(SceneLimits, HostileScenesAndTemplatesAreRefusedNamingWhatIsWrong) {
    registerTestTypes();
    struct Case {
        const char* what;
        // Called once per case, just before the load, so the multi-megabyte texts exist only while
        // their own case needs them.
        std::function<void(TempAssets&)> write; // the scene "S" and its templates
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"number too large for a double in a scene",
         [](TempAssets& a) {
             // The largest double is about 1.8e308, so 1e400 already fails while the text is
             // parsed, before any field is looked at.
             a.scene("S", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})");
         },
         {"S.json", "number overflow", "1e400"}},
        {"number too large for a double in a template",
         [](TempAssets& a) {
             // The scene itself is valid; the message has to name the template file, where the
             // number is written.
             a.templ("Big", R"({"scale": [1, 1, -1e400]})");
             a.scene("S", R"({"objects": [{"template": "Big", "name": "B"}]})");
         },
         {"Big.json", "number overflow"}},
        {"number too large for a float",
         [](TempAssets& a) {
             // 1e39 fits a double but not a float, whose largest value is about 3.4e38. The parser
             // accepts it, so the check has to come when the field is read, and the message can
             // name the object and field.
             a.scene("S", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})");
         },
         {"A: position", "too large for a float"}},
        {"template file that is not an object",
         [](TempAssets& a) {
             a.templ("List", "[1, 2, 3]");
             a.scene("S", R"({"objects": [{"template": "List", "name": "L"}]})");
         },
         {"List.json", "expected an object, got an array"}},
        {"20,000 nested children",
         [](TempAssets& a) {
             // Each child opens an object and an array, two levels of JSON, so this text is about
             // 40,000 levels deep.
             a.scene("S", R"({"objects": [)" +
                              nested(20000, R"({"name": "N", "children": [)", "", "]}") + "]}");
         },
         {"S.json", "nested deeper than the limit of 128 levels", "line 1"}},
        {"field value nested 5,000 deep",
         [](TempAssets& a) {
             // The limit counts JSON brackets wherever they stand, so a deep value inside a
             // component field is caught as well as deep children.
             a.scene("S",
                     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "list": )" +
                         nested(5000, "[", "", "]") + "}]}]}");
         },
         {"S.json", "nested deeper than the limit of 128 levels"}},
        {"objects nested past the limit through templates",
         [](TempAssets& a) {
             // Each file nests 40 objects: well inside its own limit, 80 together.
             a.templ("Deep", R"({"children": [)" +
                                 nested(39, R"({"name": "N", "children": [)", "", "]}") + "]}");
             // D becomes the root of Deep, so its 40 objects continue below Deeper's 40 and reach
             // 80, past 64. In brackets the two files are only 80 and 81 levels deep, under the
             // 128 a single file may have, so the depth must be counted across templates.
             a.templ("Deeper", R"({"children": [)" +
                                   nested(39, R"({"name": "N", "children": [)",
                                          R"({"template": "Deep", "name": "D"})", "]}") +
                                   "]}");
             a.scene("S", R"({"objects": [{"template": "Deeper", "name": "X"}]})");
         },
         {"nested deeper than the limit of 64 levels, templates included"}},
        {"200,000 root objects",
         [](TempAssets& a) { a.scene("S", rootsNamed(200000)); },
         {"S.json", "more than the limit of 100000 objects"}},
        {"24 self-doubling templates",
         [](TempAssets& a) {
             // T23 would expand to 2^24 - 1 = 16,777,215 objects from 24 short files, so no check
             // of file size or of one file's own objects can catch it.
             doublingTemplates(a, 24);
             a.scene("S", R"({"objects": [{"template": "T23", "name": "All"}]})");
         },
         {"more than the limit of 100000 objects, templates included"}},
        {"a large field instanced many times",
         [](TempAssets& a) {
             // The label is 1 MiB, so this file is well under 8 MiB, but 40 instances need 40 MiB
             // of text, over the 32 MiB limit. With only 41 objects, the object limit does not
             // come into play.
             a.templ("Heavy", R"({"components": [{"type": "Probe", "label": ")" +
                                  std::string(1 << 20, 'x') + "\"}]}");
             std::string kids;
             for (int i = 0; i < 40; ++i)
                 kids += std::string(i ? "," : "") + R"({"template": "Heavy", "name": "H)" +
                         std::to_string(i) + "\"}";
             a.scene("S", R"({"objects": [{"name": "Row", "children": [)" + kids + "]}]}");
         },
         {"more than the limit of 32 MiB of text"}},
        {"a file over the size limit",
         [](TempAssets& a) {
             // 9 << 20 is 9 MiB of tag text, one more than a file may hold.
             a.scene("S", R"({"objects": [{"name": "A", "tag": ")" + std::string(9 << 20, 't') +
                              "\"}]}");
         },
         {"S.json", "larger than the limit of 8 MiB"}},
        {"a scene of another format",
         [](TempAssets& a) { a.scene("S", R"({"format": 2, "objects": []})"); },
         {"S.json", "format 2 is not supported", "reads format 1"}},
        {"a template of another format",
         [](TempAssets& a) {
             a.templ("Old", R"({"format": "0.9"})");
             a.scene("S", R"({"format": 1, "objects": [{"template": "Old", "name": "O"}]})");
         },
         {"Old.json", "format \"0.9\" is not supported"}},
        {"a template name that climbs out",
         [](TempAssets& a) {
             // This file exists just above the templates folder, so the refusal comes from the
             // folder part in the name and not from a missing file.
             a.write("outside.json", R"({"name": "Outside"})");
             a.scene("S", R"({"objects": [{"template": "../outside", "name": "O"}]})");
         },
         {"S.json", "O: template", "\"../outside\"", "folder part"}},
        {"an absolute template name",
         [](TempAssets& a) {
             a.scene("S", R"({"objects": [{"template": "/etc/passwd", "name": "O"}]})");
         },
         {"\"/etc/passwd\"", "folder part"}},
        {"a template that is a link out of the folder",
         [](TempAssets& a) {
             a.write("outside.json", R"({"name": "Outside"})");
             // The name "Link" has no folder part and passes as a name; only following the link
             // shows that it ends outside the templates folder.
             fs::create_symlink(a.dir() + "/outside.json", a.dir() + "/templates/Link.json");
             a.scene("S", R"({"objects": [{"template": "Link", "name": "O"}]})");
         },
         {"\"Link\" leads out of the templates folder"}},
        {"a name that would split the message",
         [](TempAssets& a) {
             a.scene(
                 "S",
                 R"({"objects": [{"name": "Two\nLines", "components": [{"type": "No\u0007pe"}]}]})");
         },
         {"Two\\nLines", "\"No\\x07pe\""}},
        {"a refused reference that would split the message",
         [](TempAssets& a) {
             a.scene(
                 "S",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "B\nC\u00ff"}]}]})");
         },
         {"A: Probe.other", "B\\nC"}},
        {"a layer number past 32 bits",
         [](TempAssets& a) {
             // 4294967297 is 2^32 + 1, which becomes 1, a valid layer, when cut to 32 bits. The
             // range has to be checked before the number is narrowed.
             a.scene("S", R"({"objects": [{"name": "A", "layer": 4294967297}]})");
         },
         {"A: layer", "0 to 31"}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, since every case writes its own S and must not find
        // templates left by another.
        TempAssets assets;
        c.write(assets);
        expectRefused(assets, "S", c.mentions, c.what);
    }
}

// Just inside the limits, a scene loads; the limits are not set at the edge of what the game uses.
TEST(SceneLimits, LargeButBoundedScenesLoad) {
    registerTestTypes();
    TempAssets assets;
    // T15 expands to 2^16 - 1 = 65,535 objects, under the limit of 100,000; one more doubling
    // would give 131,071 and be refused.
    doublingTemplates(assets, 16); // 2^15 leaves
    assets.scene("Many", rootsNamed(50000));
    assets.scene("Tree", R"({"objects": [{"template": "T15", "name": "All"}]})");
    // 60 nested objects stay under the limit of 64, and their 2 + 2 * 60 = 122 JSON levels under
    // 128.
    assets.scene("Deep", R"({"objects": [)" +
                             nested(60, R"({"name": "N", "children": [)", "", "]}") + "]}");
    // One engine loads all three scenes in turn, so the single root at the end also shows that a
    // load replaces the scene before it.
    auto eBooted = bootstrap(assets.library());
    Engine& e = *eBooted;
    e.loadSceneNow("Many");
    EXPECT_EQ(e.roots().size(), 50000u);
    EXPECT_NE(e.find("o49999"), nullptr);
    e.loadSceneNow("Tree");
    // Fifteen steps below All lead from T15 down to a T0 leaf, so the path exists only if every
    // level was expanded.
    EXPECT_NE(e.find("All/A/B/A/B/A/B/A/B/A/B/A/B/A/B/A"), nullptr);
    e.loadSceneNow("Deep");
    EXPECT_EQ(e.roots().size(), 1u);
}

// A bad build list is refused when the library is opened. A link in the scenes folder is
// different: its name in the list is fine, so the library opens and the refusal comes when the
// scene is loaded.
TEST(SceneLimits, BuildListsAndScenesOfTheListStayInTheAssetsFolder) {
    struct Case {
        const char* build;
        const char* mention;
    } cases[] = {
        {R"({"scenes": ["../../etc/S"]})", "scenes[0]: scene name \"../../etc/S\""},
        {R"({"scenes": [".hidden"]})", "cannot start with"},
        {R"({"scenes": ["A"], "format": 3})", "format 3 is not supported"},
        {R"({"scenes": [1e400]})", "number overflow"},
        {R"({"scenes": ["A\u0000B"]})", "scenes[0]"},
    };
    for (auto& c : cases) {
        // buildListRefusal has already recorded a failure when it returns nothing; the test here
        // only keeps an empty result from being read.
        if (auto msg = buildListRefusal(c.build)) {
            expectMentions(*msg, {"build.json", c.mention});
            EXPECT_EQ(msg->find('\n'), std::string::npos) << *msg;
        }
    }
    TempAssets assets;
    assets.write("elsewhere.json", R"({"objects": [{"name": "X"}]})");
    fs::create_symlink(assets.dir() + "/elsewhere.json", assets.dir() + "/scenes/S.json");
    auto eBooted = bootstrap(assets.library(R"({"scenes": ["S"]})"));
    Engine& e = *eBooted;
    try {
        e.loadSceneNow("S");
        ADD_FAILURE() << "a linked scene loaded";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("leads out of the scenes folder"), std::string::npos)
            << err.what();
    }
}

// Every JSON file of the game goes through one reader: scenes, templates, the build list,
// scripts and configuration.
TEST(JsonFiles, FilesThatAreNotSmallRegularJsonAreRefused) {
    TempDir dir("lh-json");
    // Opening a pipe for reading waits until someone writes to it, so the reader must look at the
    // kind of file before opening it, or this test would hang.
    mkfifo((dir / "pipe").c_str(), 0600);
    fs::create_directory(dir / "folder");
    struct Case {
        std::string path;
        std::string text; // written unless empty
        std::string mention;
    } cases[] = {
        {"/dev/zero", "", "not a regular file"},
        {dir / "pipe", "", "not a regular file"},
        {dir / "folder", "", "not a regular file"},
        {dir / "missing.json", "", "cannot read"},
        {dir / "huge.json", "[\"" + std::string(9 << 20, 'a') + "\"]", "larger than the limit"},
        {dir / "overflow.json", R"({"pages": {"rating": -2e308}})", "number overflow"},
        {dir / "deep.json", nested(129, "[", "", "]"), "nested deeper than the limit of 128"},
        {dir / "syntax.json", "{\"a\": }", "syntax error"},
    };
    for (auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read. Paths with empty text must be left alone: opening the pipe to write would
        // wait too, and missing.json has to stay missing.
        if (!c.text.empty()) std::ofstream(c.path) << c.text;
        nlohmann::json j;
        std::string error;
        EXPECT_FALSE(readJsonFile(c.path, j, error)) << c.path;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.path << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // Exactly 128 levels pass while 129 were refused above, which fixes the limit to the level.
    std::ofstream(dir / "ok.json") << nested(128, "[", "", "]");
    nlohmann::json j;
    std::string error;
    EXPECT_TRUE(readJsonFile(dir / "ok.json", j, error)) << "128 levels are allowed: " << error;
}

// The program ends with exit 2 and one line for each; nothing hangs or crashes.
TEST(SceneLimits, TheProgramRefusesHostileScenesWithOneLine) {
    TempDir dir("lh-hostile");
    std::ofstream(dir / "Deep.json")
        << R"({"objects": [)" << nested(20000, R"({"name": "N", "children": [)", "", "]}") << "]}";
    // A scene file of the player's own may lie anywhere; the templates it names do not.
    std::ofstream(dir / "Climb.json")
        << R"({"objects": [{"template": "../scenes/3rd_Scene", "name": "X"}]})";
    // No Crate template is written to this folder, so the name can only be found among the game's
    // own templates.
    std::ofstream(dir / "Own.json") << R"({"objects": [{"template": "Crate", "name": "Box"}]})";
    struct Case {
        std::string scene;
        std::string mention;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {dir / "Deep.json", "nested deeper than the limit"},
        {dir / "Climb.json", "X: template: template name \"../scenes/3rd_Scene\""},
    };
    for (auto& c : cases) {
        GameRun r = runGame(dir, "--scene " + c.scene + " --seconds 0 --store " + (dir / "s.db"));
        EXPECT_EQ(r.code, 2) << c.scene << ": " << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
        // Exactly one line break is required, so silence on the error output fails as much as a
        // long report does.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The scene lies in the same folder as the refused ones and must still run, which shows that
    // the place of a scene file given on the command line is no ground for refusal.
    GameRun own =
        runGame(dir, "--scene " + (dir / "Own.json") + " --seconds 0 --store " + (dir / "s.db"));
    EXPECT_EQ(own.code, 0) << own.err;
    EXPECT_EQ(dumpedField(own.dump, "Box", "Rigidbody", "mass"), 40) << "the game's crate";
}

} // namespace
} // namespace lh::test
