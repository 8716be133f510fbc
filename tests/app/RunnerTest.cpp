/*
 * Starts the game program as a separate process for each run and judges it from outside, by exit
 * code, stderr text and the JSON dump. A test hands a JSON list of timed actions and extra options
 * to the fixture's run(), which writes the script to a temporary directory and passes the result
 * back as a GameRun. Good scripts must exit 0 and leave the expected state in the dump or its
 * named snapshots; bad scripts and options must exit 2 with one line of stderr. The runs of one
 * test share a directory and, through run(), a store file, so an earlier run's store is there for
 * the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/Printable.h"

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The game program headless on the fixture assets, with a script.
class RunnerTest : public ::testing::Test {
  protected:
    // Overwrites script.json on each call but keeps store.db. `extra` comes last on the command
    // line, after the default options, and BadOptionsExitTwo counts on that: its own --script or
    // --store has to win over the one given here.
    GameRun run(const std::string& script, const std::string& extra = "") {
        std::ofstream(dir / "script.json") << script;
        return runGame(dir, std::string("--assets ") + LONGHAUL_FIXTURES_DIR + "/runner --store " +
                                (dir / "store.db") + " --script " + (dir / "script.json") + " " +
                                extra);
    }
    static json field(const json& dump, const std::string& path, const std::string& type,
                      const std::string& name) {
        return dumpedField(dump, path, type, name);
    }
    // Gives a pointer so that a missing path can be told from an object; check it for null before
    // dereferencing where the object may be absent.
    static const json* object(const json& dump, const std::string& path) {
        return dumpedObject(dump, path);
    }
    // GoogleTest builds a new fixture object for each test, so tests do not see each other's
    // script or store.
    TempDir dir{"lh-runner"};
};

// Sends one script through most kinds of action, then checks the final dump and a snapshot taken
// midway. The times matter: a value changed twice is read once from the snapshot and once from the
// end.
TEST_F(RunnerTest, ScriptInDumpOut) {
    GameRun r = run(R"([
      {"at": 0.5, "click": "Canvas/Half"},
      {"at": 0.6, "dump": "afterHalf"},
      {"at": 0.7, "click": "Canvas/Locked"},
      {"at": 1.0, "call": "Slider.setValue", "arg": 0.25},
      {"at": 1.1, "set": "Text.text", "value": "typed"},
      {"at": 1.2, "set": "MenuUI__Managar.level_No", "value": 7},
      {"at": 1.3, "move": "Crate", "to": "Spot"},
      {"at": 1.4, "hold": "Vertical", "value": 1},
      {"at": 1.5, "release": "Vertical"}
    ])",
                    "--level 3 --mode 1 --seconds 2");
    ASSERT_EQ(r.code, 0) << r.err;
    const json& d = r.dump;
    EXPECT_NEAR(d["time"]["unscaled"].get<double>(), 2.0, 1e-3);
    // Two seconds at 60 frames a second: 2 * 60 = 120.
    EXPECT_EQ(d["time"]["frame"], 120);
    EXPECT_EQ(d["scene"]["name"], "Fixture");
    EXPECT_EQ(d["scene"]["index"], 0);
    // The option --level 3 gave the starting value, and the script's set at 1.2 replaced it with
    // 7. The mode is not scripted, so it keeps the 1 from the command line.
    EXPECT_EQ(d["selections"]["level_No"], 7);
    EXPECT_EQ(d["selections"]["Mode_No"], 1);
    // Taken at 0.6, after the click at 0.5 and before setValue at 1.0, so the snapshot must still
    // hold 0.5 although the run ends with 0.25.
    EXPECT_EQ(field(d["snapshots"]["afterHalf"], "Canvas/Volume", "Slider", "value"), 0.5);
    EXPECT_EQ(field(d["snapshots"]["afterHalf"], "Canvas/Label", "Text", "text"), "0.500000")
        << "the slider passed its value on";
    EXPECT_EQ(field(d, "Canvas/Volume", "Slider", "value"), 0.25)
        << "the locked button did nothing";
    // The slider wrote to this label too, but the script's set at 1.1 comes after setValue at 1.0,
    // so the typed text is what remains.
    EXPECT_EQ(field(d, "Canvas/Label", "Text", "text"), "typed");
    const json* crate = object(d, "Crate");
    ASSERT_NE(crate, nullptr);
    // The crate starts at 0, 1, 0, as the rotate test below shows, so this position can only come
    // from the move to Spot.
    EXPECT_EQ((*crate)["position"], json::array({4.0, 0.0, 2.0}));
    EXPECT_NEAR((*crate)["rotation"][1].get<double>(), 90.0, 1e-3);
    EXPECT_TRUE((*crate)["activeInHierarchy"].get<bool>());
}

// Both runs use the same store file, so the second one also shows that what the first left there
// does not change the dump.
TEST_F(RunnerTest, SameScriptSameDump) {
    const char* script =
        R"([{"at": 0.2, "click": "Canvas/Half"}, {"at": 0.9, "move": "Crate", "position": [1, 2, 3]}])";
    GameRun a = run(script, "--seconds 1");
    GameRun b = run(script, "--seconds 1");
    ASSERT_EQ(a.code, 0) << a.err;
    // The "time" of a service entry may differ between two equal runs, so it is removed from both
    // dumps before they are compared whole.
    for (GameRun* r : {&a, &b})
        for (auto& s : (*r).dump["services"])
            s.erase("time");
    EXPECT_EQ(a.dump, b.dump);
}

// Each line of stderr; a message of the runner is exactly one.
size_t lines(const std::string& err) {
    // Counts newline characters, so a message without a final newline gives 0 and fails a check
    // for 1 just as a second line would.
    return size_t(std::count(err.begin(), err.end(), '\n'));
}

std::string repeated(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Builds a script of n dump actions with distinct snapshot names, all at 0.1 s. dumps(2) gives
// [{"at": 0.1, "dump": "s0"},{"at": 0.1, "dump": "s1"}]; the comma goes before every entry but the
// first.
std::string dumps(size_t n) {
    std::string out = "[";
    for (size_t i = 0; i < n; ++i)
        out += std::string(i ? "," : "") + R"({"at": 0.1, "dump": "s)" + std::to_string(i) + "\"}";
    return out + "]";
}

// Several rows sit just past a limit. 101 dumps fail at index 100, 10000 presses and one key make
// 10001 actions, and 2^20 spaces with two brackets make 1048578 bytes. 4294967296 is 2^32, which
// would wrap to 0 in 32 bits. The row with 14 brackets is the opposite: with the outer array and
// the action object it reaches exactly 16 levels, so it passes the nesting check and fails on the
// type instead.
TEST_F(RunnerTest, BadScriptsExitTwoWithOneLineNamingTheAction) {
    struct Case {
        std::string script;
        // A part of the message, not the whole of it, so wording around it may change without
        // touching the table.
        const char* mention;
    } cases[] = {
        {R"([{"at": 0, "jump": "x"}])", "action 0: unknown action"},
        {R"([{"at": 0, "click": "Canvas/Half"}, {"at": 1, "call": "Nope.Op"}])",
         "action 1 (call): unknown component type \"Nope\""},
        {R"([{"at": 0, "call": "Slider.Explode"}])", "Slider has no operation \"Explode\""},
        {R"([{"at": 0, "call": "Slider.setValue"}])", "needs an \"arg\""},
        {R"([{"at": 0, "call": "Button.click", "arg": 1}])", "takes no argument"},
        {R"([{"at": 0, "set": "Text.txt", "value": 1}])", "Text has no field \"txt\""},
        {R"([{"at": -1, "click": "Canvas/Half"}])", "\"at\""},
        {R"([{"at": 0, "move": "Crate"}])", "needs either \"to\" or \"position\""},
        {R"([{"at": 0, "click": "Canvas/Nowhere"}])",
         "action 0 (click): no object \"Canvas/Nowhere\""},
        {R"([{"at": 0, "set": "Text.text", "value": 5}])", "expected a string"},
        {R"({"at": 0})", "expected a JSON array"},
        {R"([{"at": 0, "click": )", "syntax error"},
        // Objects without a widget, and the object actions' own forms.
        {R"([{"at": 0, "click": "Crate"}])", "action 0 (click): object \"Crate\" has no widget"},
        {R"([{"at": 0, "rotate": "Crate"}])", "action 0 (rotate): needs \"to\""},
        {R"([{"at": 0, "rotate": "Crate", "to": [0, 90]}])", "\"to\" (Euler degrees) must be"},
        {R"([{"at": 0, "rotate": "Crate", "to": "Spot"}])", "\"to\" (Euler degrees) must be"},
        {R"([{"at": 0, "activate": "Canvas/Nowhere"}])", "action 0 (activate): no object"},
        {R"([{"at": 0, "deactivate": "Crate", "to": "Spot"}])", "unknown key \"to\""},
        // Gamepad actions name SDL's controls.
        {R"([{"at": 0, "pad": "jump"}])", "action 0 (pad): \"jump\" is no gamepad button or axis"},
        {R"([{"at": 0, "pad": "leftx", "value": 2}])", "value must be a number from -1 to 1"},
        {R"([{"at": 0, "pad": "a", "value": "on"}])", "value must be a number"},
        // Numbers no double, float or int holds.
        {R"([{"at": 1e400, "dump": "x"}])", "number overflow parsing '1e400'"},
        {R"([{"at": 0, "hold": "Vertical", "value": 1e300}])", "number 1e+300 is out of range"},
        {R"([{"at": 0, "call": "Slider.setValue", "arg": -1e39}])", "is out of range"},
        {R"([{"at": 0, "set": "MenuUI__Managar.level_No", "value": 4294967296}])",
         "integer 4294967296 is out of range"},
        {R"([{"at": 0, "set": "MenuUI__Managar.level_No", "value": -2147483649}])",
         "integer -2147483649 is out of range"},
        {R"([{"at": 0, "move": "Crate", "position": [0, 1e6, 0]}])", "within 100000 of 0"},
        // Limits: nesting, game length, snapshots, actions.
        {R"([{"at": 0, "set": "Text.text", "value": )" + repeated("[", 100000),
         "nested deeper than 16 levels"},
        {R"([{"at": 0, "set": "Text.text", "value": )" + repeated("[", 14) + repeated("]", 14) +
             "}]",
         "expected a string"},
        {R"([{"at": 1e9, "dump": "x"}])", "after the end of the longest run (3600 s)"},
        {R"([{"at": 3600.5, "dump": "x"}])", "after the end of the longest run"},
        {dumps(101), "action 100 (dump): more than 100 dump actions"},
        {"[" + repeated(R"({"at": 0, "press": "Jump"},)", 10000) + R"({"at": 0, "key": "G"}])",
         "10001 actions, more than the 10000"},
        {"[" + std::string(1 << 20, ' ') + "]", "1048578 bytes, more than the 1048576"},
        // Outside text in the message stays on its one line.
        {R"([{"at": 0, "click": "Canvas/\n\u001b[2J"}])", "no object \"Canvas/\\n\\x1B[2J\""},
        {"[{\"at\": 0, \"click\": \"\xff\"}]", "syntax error"},
    };
    for (auto& c : cases) {
        GameRun r = run(c.script, "--seconds 1");
        // Some scripts run to a megabyte; the first 120 characters are enough to recognise the row
        // in a failure message.
        std::string shown = c.script.substr(0, 120);
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << shown << " -> " << r.err;
        // The row with a newline and an escape character in an object name depends on this:
        // printed raw, the name would break the message into two lines.
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        // One script contains the byte FF, which is not valid UTF-8 anywhere; it must not reach
        // stderr as it is.
        EXPECT_TRUE(isValidUtf8(r.err)) << r.err;
    }
}

// The counterpart of the limit rows above: the largest values still allowed must run. These are
// 100 dumps, an action at 3600 s, coordinates of 100000 either way, and both ends of the 32-bit
// integer range.
TEST_F(RunnerTest, ScriptsAtTheLimitsRun) {
    struct Case {
        std::string script;
        // Options differ by row because the action at 3600 s needs a run that long; that row gives
        // no --seconds, while the others are cut short to save time.
        const char* options;
    } cases[] = {
        {dumps(100), "--seconds 0.2"},
        {R"([{"at": 3600, "dump": "last"}])", ""},
        {R"([{"at": 0, "move": "Crate", "position": [100000, -100000, 0.5]}])", "--seconds 0.1"},
        {R"([{"at": 0, "set": "MenuUI__Managar.level_No", "value": -2147483648},
             {"at": 0, "set": "MenuUI__Managar.BranticTruck_No", "value": 2147483647}])",
         "--seconds 0.1"},
    };
    for (auto& c : cases) {
        GameRun r = run(c.script, c.options);
        EXPECT_EQ(r.code, 0) << c.script.substr(0, 120) << " -> " << r.err;
        EXPECT_TRUE(r.dump.is_object());
    }
    // The loop drops its results, so the 3600 s script is run again to look at its snapshot. The
    // index ties this to the second row of the table; keep that row in place when adding others.
    GameRun last = run(cases[1].script, cases[1].options);
    EXPECT_NEAR(last.dump["snapshots"]["last"]["time"]["unscaled"].get<double>(), 3600, 0.1);
}

// Scripts may set any level; the level run must not overflow on it (the sanitizer build checks).
TEST_F(RunnerTest, ExtremeScriptedLevelsDoNotOverflow) {
    // The option --level accepts 1 to 10 only, so a script's set is the way to bring such values
    // into a run.
    for (const char* level : {"-2147483648", "2147483647", "0"}) {
        std::ofstream(dir / "level.json")
            << R"([{"at": 0, "set": "MenuUI__Managar.level_No", "value": )" << level << "}]";
        // Calls runGame directly because run() is bound to the fixture assets, and this test needs
        // the real gameplay scene.
        GameRun r = runGame(dir, std::string("--scene 3rd_Scene --mode 1 --assets ") +
                                     LONGHAUL_ASSETS_DIR + " --store " + (dir / "store.db") +
                                     " --seconds 3 --script " + (dir / "level.json"));
        EXPECT_EQ(r.code, 0) << level << ": " << r.err;
        // The level must come back as it was set, neither clamped nor wrapped.
        EXPECT_EQ(r.dump["selections"]["level_No"], std::stoll(level));
    }
}

// Activation is checked in the snapshot at 0.2, between hiding the canvas and showing it again;
// rotation is checked at the end.
TEST_F(RunnerTest, ObjectActionsActivateDeactivateRotate) {
    GameRun r = run(R"([
      {"at": 0.1, "deactivate": "Canvas"},
      {"at": 0.2, "dump": "hidden"},
      {"at": 0.3, "activate": "Canvas"},
      {"at": 0.4, "rotate": "Crate", "to": [0, 45, 0]},
      {"at": 0.5, "rotate": "Spot", "to": [-90, 0, 720]}
    ])",
                    "--seconds 1");
    ASSERT_EQ(r.code, 0) << r.err;
    const json& hidden = r.dump["snapshots"]["hidden"];
    EXPECT_FALSE((*object(hidden, "Canvas"))["active"].get<bool>());
    // Hiding a parent changes activeInHierarchy of its child but leaves the child's own active
    // flag alone, which is why the same object is tested for both. Showing the canvas again
    // therefore brings the child back without an action of its own.
    EXPECT_FALSE((*object(hidden, "Canvas/Half"))["activeInHierarchy"].get<bool>());
    EXPECT_TRUE((*object(hidden, "Canvas/Half"))["active"].get<bool>());
    EXPECT_TRUE((*object(r.dump, "Canvas/Half"))["activeInHierarchy"].get<bool>());
    json crate = (*object(r.dump, "Crate"))["rotation"];
    EXPECT_NEAR(crate[0].get<double>(), 0, 1e-3);
    EXPECT_NEAR(crate[1].get<double>(), 45, 1e-3);
    json spot = (*object(r.dump, "Spot"))["rotation"];
    // -90 + 360 = 270. Only the first angle is checked: with a pitch of 90 degrees up or down, the
    // other two are no longer independent.
    EXPECT_NEAR(spot[0].get<double>(), 270, 1e-2) << "read back in [0, 360)";
    EXPECT_EQ((*object(r.dump, "Crate"))["position"], json::array({0.0, 1.0, 0.0}))
        << "rotating leaves the position";
}

// The JSON library throws when it has to serialise a string that is not UTF-8, so bad bytes from
// the store or a file name have to be escaped before they get into the dump.
TEST_F(RunnerTest, DumpTextIsValidUtf8) {
    // A store key of invalid UTF-8, written by the sqlite3 tool as a player could.
    std::string seed = "sqlite3 " + (dir / "store.db") +
                       " \"CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                       " INSERT INTO settings VALUES(CAST(X'C3286B6579' AS TEXT), 5);"
                       " INSERT INTO settings VALUES('Coin', 7);\"";
    // Needs the sqlite3 command on the path. It runs before the game so that the game finds the
    // table already there.
    ASSERT_EQ(std::system(seed.c_str()), 0);
    // A scene file whose name is not UTF-8.
    std::filesystem::copy_file(std::string(LONGHAUL_FIXTURES_DIR) + "/runner/scenes/Fixture.json",
                               dir / "\xff\xfe.json");
    // Here --scene gets a path instead of a name; the scene is then called after the file, without
    // its .json ending.
    GameRun r = run(R"([{"at": 0.1, "dump": "early"}])",
                    "--seconds 0.2 --scene " + (dir / "\xff\xfe.json"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.dump["scene"]["name"], "\\xFF\\xFE");
    EXPECT_EQ(r.dump["snapshots"]["early"]["scene"]["name"], "\\xFF\\xFE");
    // Only the byte that breaks UTF-8 is written as an escape; the readable rest of the key stays,
    // and the valid key beside it is unaffected.
    EXPECT_EQ(r.dump["store"], (json{{"Coin", 7}, {"\\xC3(key", 5}}));
}

// A number too big for 64 bits must be reported as out of range, while 3x must be reported as no
// integer. The rows with '' and $(printf ...) rely on the command passing through a shell, which
// turns them into an empty argument and into raw bytes.
TEST_F(RunnerTest, BadOptionsExitTwo) {
    // Exists for the row that passes a directory as the script.
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::string options;
        const char* mention;
    } cases[] = {
        {"--level seven", "--level: expected an integer, got \"seven\""},
        {"--level 0", "--level: expected 1 to 10, got \"0\""},
        {"--level 11", "--level: expected 1 to 10"},
        {"--level -2147483648", "--level: expected 1 to 10, got \"-2147483648\""},
        {"--level 99999999999999999999", "--level: expected 1 to 10"},
        {"--level 3x", "--level: expected an integer"},
        {"--mode 3", "--mode: expected 0 to 1"},
        {"--mode -1", "--mode: expected 0 to 1"},
        {"--seconds -1", "--seconds"},
        {"--seconds 1e9", "--seconds: \"1e9\" is longer than the longest run (3600 s)"},
        {"--seconds inf", "--seconds: expected a number of seconds"},
        {"--frobnicate", "unknown option \"--frobnicate\""},
        {"--scene NoSuchScene", "NoSuchScene"},
        {"--dump", "--dump: needs a value"},
        {"--store ''", "--store: the value is empty"},
        {"--scene ''", "--scene: the value is empty"},
        {"--script ''", "--script: the value is empty"},
        {"--assets ''", "--assets: the value is empty"},
        {"--dump ''", "--dump: the value is empty"},
        {"--script /dev/zero", "/dev/zero: not a regular file"},
        {"--script " + (dir / "folder"), "folder: not a regular file"},
        {"--script " + (dir / "none.json"), "none.json: no such file"},
        // Through the shell's printf: raw control bytes and invalid UTF-8 on the command line.
        {"--scene \"$(printf 'No\\nSuch\\033x')\"", "no scene \"No\\nSuch\\x1Bx\" in the build"},
        {"\"$(printf -- '--\\377\\nx')\"", "unknown option \"--\\xFF\\nx\""},
    };
    for (auto& c : cases) {
        // An empty array is a valid script that does nothing, so a failure can only come from the
        // options.
        GameRun r = run("[]", c.options);
        EXPECT_EQ(r.code, 2) << c.options;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.options << " -> " << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
    }
}

} // namespace
} // namespace lh::test
