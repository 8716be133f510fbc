#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/ConfigFile.h"
#include "app/desktop/Controls.h"
#include "platform/core/Log.h"

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// The shipped bindings, as the game starts with them, and a folder for the controls file.
struct ControlsFile : ::testing::Test {
    void SetUp() override {
        Log::clear();
        in.loadBindings(std::string(LONGHAUL_ASSETS_DIR) + "/input.json");
        defaultText = in.bindingsText();
        ASSERT_NE(bindingOf(in.bindings(), "Jump"), nullptr);
    }
    const std::vector<std::string>& sources(const Input& i, const char* name,
                                            SourceList l = SourceList::Positive) {
        return sourcesOf(*bindingOf(i.bindings(), name), l);
    }
    Input in;
    std::string defaultText;
    TempDir dir{"lh-controls"};
    std::string path = dir / "controls.json";
};

using Strings = std::vector<std::string>;

// A rebinding changes what drives the input at once, and only the changed inputs are written;
// read back over the defaults, they give the same bindings.
TEST_F(ControlsFile, ARebindingIsUsedAndWrittenAloneAndReadBack) {
    ASSERT_EQ(rebind(in, {"Jump", SourceList::Positive}, 0, "J"), "");
    EXPECT_EQ(sources(in, "Jump"), (Strings{"J", "pad:a"}));
    ASSERT_EQ(rebind(in, {"Vertical", SourceList::Negative}, -1, "pad:dpdown"), "");
    EXPECT_EQ(sources(in, "Vertical", SourceList::Negative),
              (Strings{"S", "DownArrow", "pad:dpdown"}));

    std::string text = controlsText(in.bindingsText(), defaultText);
    auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j.size(), 2u) << text;
    EXPECT_TRUE(j.contains("Jump") && j.contains("Vertical")) << text;
    std::string error;
    ASSERT_TRUE(writeConfigFile(path, text, error)) << error;

    Input fresh;
    fresh.loadBindings(std::string(LONGHAUL_ASSETS_DIR) + "/input.json");
    EXPECT_EQ(loadControls(fresh, path), "");
    EXPECT_TRUE(Log::lines().empty());
    EXPECT_EQ(fresh.bindingsText(), in.bindingsText());
    // Nothing changed: nothing to write.
    EXPECT_EQ(controlsText(defaultText, defaultText), "{}\n");
}

// Replacing, adding, moving and removing sources; a source the input cannot read is refused.
TEST_F(ControlsFile, SourcesAreReplacedAddedAndRemoved) {
    const ControlSlot jump{"Jump", SourceList::Positive};
    EXPECT_EQ(rebind(in, jump, 1, "pad:y"), "");
    EXPECT_EQ(sources(in, "Jump"), (Strings{"Space", "pad:y"}));
    EXPECT_EQ(rebind(in, jump, -1, "Space"), "") << "already there: not listed twice";
    EXPECT_EQ(sources(in, "Jump"), (Strings{"Space", "pad:y"}));
    EXPECT_EQ(rebind(in, jump, 1, "Space"), "") << "set where it is elsewhere: moved";
    EXPECT_EQ(sources(in, "Jump"), (Strings{"Space"}));
    EXPECT_EQ(rebind(in, jump, 0, ""), "");
    EXPECT_EQ(sources(in, "Jump"), Strings{}) << "unbound";
    EXPECT_NE(rebind(in, jump, 0, "pad:zz"), "");
    EXPECT_NE(rebind(in, {"Nope", SourceList::Positive}, 0, "J"), "");
    // An unbound input is written as such and read back unbound.
    std::string error;
    ASSERT_TRUE(writeConfigFile(path, controlsText(in.bindingsText(), defaultText), error));
    Input fresh;
    fresh.loadBindings(std::string(LONGHAUL_ASSETS_DIR) + "/input.json");
    EXPECT_EQ(loadControls(fresh, path), "");
    EXPECT_EQ(sources(fresh, "Jump"), Strings{});
}

TEST_F(ControlsFile, ConflictsNameTheOtherInputsOfASource) {
    EXPECT_EQ(conflicts(in.bindings(), "Space", {"Jump", SourceList::Positive}), Strings{"Brake"});
    EXPECT_EQ(conflicts(in.bindings(), "S", {"Jump", SourceList::Positive}), Strings{"Vertical -"});
    EXPECT_EQ(conflicts(in.bindings(), "K", {"Jump", SourceList::Positive}), Strings{});
    // The rows of the screen: mouse axes have none.
    bool mouse = false, verticalDown = false;
    for (const ControlSlot& s : controlSlots(in.bindings())) {
        mouse |= s.input == "Mouse X";
        verticalDown |= s.input == "Vertical" && s.list == SourceList::Negative;
    }
    EXPECT_FALSE(mouse);
    EXPECT_TRUE(verticalDown);
}

// A file that is not a bindings file: one line, the defaults, the file kept aside.
TEST_F(ControlsFile, ABadFileGivesTheDefaultsAndIsKeptAside) {
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not JSON", "Jump = J", "not JSON"},
        {"an array", "[\"Jump\"]", "expected an object"},
        {"huge", "{\"Jump\": {\"positive\": [\"" + std::string(70000, 'J') + "\"]}}",
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d("lh-controls");
        std::ofstream(d / "controls.json") << c.text;
        Input fresh;
        fresh.loadBindings(std::string(LONGHAUL_ASSETS_DIR) + "/input.json");
        std::string line = loadControls(fresh, d / "controls.json");
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_NE(line.find("default controls"), std::string::npos) << line;
        EXPECT_EQ(fresh.bindingsText(), in.bindingsText());
        EXPECT_FALSE(fs::exists(d / "controls.json"));
        int kept = 0;
        for (auto& e : fs::directory_iterator(d.path()))
            kept += e.path().filename().string().rfind("controls.json.corrupt-", 0) == 0;
        EXPECT_EQ(kept, 1);
    }
    const std::string before = in.bindingsText();
    fs::create_directory(path);
    EXPECT_NE(loadControls(in, path).find("a folder"), std::string::npos);
    EXPECT_EQ(in.bindingsText(), before);
}

// Bad entries are refused one by one in one line; the good ones are taken, and the file stays.
TEST_F(ControlsFile, BadEntriesAreRefusedAndTheRestTaken) {
    std::ofstream(path) << R"({"Jump": {"positive": [3]}, "Interact": {"positive": ["G"]},
                             "Nope": {"positive": ["N"]}})";
    std::string line = loadControls(in, path);
    std::string all = line;
    for (const std::string& l : Log::lines())
        all += l + "\n";
    EXPECT_NE(all.find("Jump"), std::string::npos) << all;
    EXPECT_EQ(sources(in, "Interact"), Strings{"G"});
    EXPECT_EQ(sources(in, "Jump"), (Strings{"Space", "pad:a"}));
    EXPECT_EQ(bindingOf(in.bindings(), "Nope"), nullptr) << "no input the game does not have";
    EXPECT_TRUE(fs::exists(path));

    // Only an unknown name: the line names it.
    std::ofstream(path) << R"({"Nope": {"positive": ["N"]}})";
    Log::clear();
    line = loadControls(in, path);
    EXPECT_NE(line.find("Nope"), std::string::npos) << line;
    EXPECT_TRUE(Log::lines().empty());
}

} // namespace
} // namespace lh::test
