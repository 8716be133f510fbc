/*
 * Feeds material files to the parser and the loader and checks both outcomes. Bad text must raise
 * a RenderError whose message leads to the faulty entry and field, while good text must end up on
 * the shared materials. The first test works on strings alone; the second writes a real asset
 * folder and loads from it several times, so its later steps depend on what the earlier loads left
 * behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/Material.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/RenderError.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// Turns the outcome into a string, so that accepted and refused texts can be compared in the same
// way. An exception of another type is not caught here and fails the test.
std::string refusal(const std::string& text, const std::string& textures = "") {
    try {
        parseMaterialFile(text, "looks.json", textures);
    } catch (const RenderError& e) {
        return e.what();
    }
    return "accepted";
}

TEST(MaterialFile, ABadEntryRefusesTheFileNamingTheEntryAndTheField) {
    // A valid entry stands before the one under test, so the parser has to get past it and still
    // name the right entry.
    auto file = [](const std::string& looks) {
        return R"({"format": 1, "materials": {"Good": {"color": [1, 0, 0]}, )" + looks + "}}";
    };
    struct Case {
        std::string text, message;
    } cases[] = {
        {"{", "looks.json: not a JSON object"},
        {R"({"format": 2, "materials": {}})", "looks.json: format: expected 1"},
        {R"({"materials": {}})", "looks.json: format: expected 1"},
        {R"({"format": 1, "materials": []})", "looks.json: materials: expected an object"},
        {R"({"format": 1, "materials": {}, "extra": 1})", "looks.json: extra: not a field"},
        {file(R"("Tyre": [0, 0, 0])"), "looks.json: materials.Tyre: expected an object"},
        {file(R"("Tyre": {"colour": [0, 0, 0]})"),
         "looks.json: materials.Tyre.colour: not a field of a material"},
        {file(R"("Tyre": {"color": [0, 0]})"),
         "looks.json: materials.Tyre.color: expected [r, g, b]"},
        {file(R"("Tyre": {"color": [0, 0, 2]})"), "materials.Tyre.color: expected [r, g, b]"},
        {file(R"("Tyre": {"color": [0, "0", 0]})"), "materials.Tyre.color: expected [r, g, b]"},
        {file(R"("Road": {"tiling": 0})"),
         "looks.json: materials.Road.tiling: expected a number above 0"},
        {file(R"("Road": {"tiling": "1"})"), "materials.Road.tiling: expected a number above 0"},
        {file(R"("Road": {"worldUV": 1})"), "materials.Road.worldUV: expected true or false"},
        {file(R"("Arrow": {"guide": "yes"})"), "materials.Arrow.guide: expected true or false"},
        {file(R"("Grass": {"castsShadows": null})"), "materials.Grass.castsShadows: expected true"},
        {file(R"("Crate": {"mainTexture": ""})"),
         "materials.Crate.mainTexture: expected a texture name"},
        {file(R"("Crate": {"mainTexture": 3})"),
         "materials.Crate.mainTexture: expected a texture name"},
        {file(R"("Bad\nName": {"tiling": 0})"), "materials.Bad\\nName.tiling: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string m = refusal(c.text);
        // The expected text may be any part of the message, which is why some cases leave out the
        // file name.
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        // The "Bad\nName" key holds a real newline once the JSON is parsed. The message has to
        // show it escaped, as a backslash and an n, to stay on one line.
        EXPECT_EQ(m.find('\n'), std::string::npos) << "one line";
    }
    // A fourth colour number is allowed, and a tiling below 1 is fine as long as it is above 0.
    EXPECT_EQ(refusal(file(R"("Fine": {"color": [0.1, 0.2, 0.3, 0.5], "tiling": 0.25})")),
              "accepted");
}

TEST(MaterialFile, LooksGoOnTheMaterialsAndATextureTheGameSetStays) {
    TempAssets dir;
    std::filesystem::create_directories(dir.dir() + "/textures");
    dir.write("textures/wood.png", "not read here");
    // With a texture folder given, the name is looked up as a file there. Only wood.png exists, so
    // "stone" is refused.
    EXPECT_NE(refusal(R"({"format": 1, "materials": {"T": {"mainTexture": "stone"}}})",
                      dir.dir() + "/textures")
                  .find("materials.T.mainTexture: no texture file"),
              std::string::npos)
        << "a texture that is not there is a mistake in the file";

    // Materials are shared by name, so this value is already in place when the file is loaded and
    // must win over the file's "wood".
    Materials::get("MFPainted").mainTexture = "chosen in the menu";
    dir.write("materials.json", R"({"format": 1, "materials": {
      "MFPainted": {"mainTexture": "wood"},
      "MFGround": {"mainTexture": "wood", "worldUV": true, "tiling": 0.5, "castsShadows": false},
      "MFArrow": {"color": [1, 0.5, 0], "guide": true}}})");
    loadMaterialFile(dir.dir());
    EXPECT_EQ(Materials::get("MFPainted").mainTexture, "chosen in the menu");
    const Material& ground = Materials::get("MFGround");
    EXPECT_EQ(ground.mainTexture, "wood");
    EXPECT_TRUE(ground.worldUV);
    EXPECT_FLOAT_EQ(ground.tiling, 0.5f);
    EXPECT_FALSE(ground.castsShadows);
    // Fields the file leaves out keep their defaults: guide is off here, and castsShadows is on
    // for MFArrow below.
    EXPECT_FALSE(ground.guide);
    const Material& arrow = Materials::get("MFArrow");
    EXPECT_TRUE(arrow.guide);
    EXPECT_TRUE(arrow.castsShadows);
    // Three colour numbers give an alpha of 1.
    EXPECT_EQ(arrow.color, (Color{1, 0.5f, 0, 1}));

    dir.write("materials.json", R"({"format": 1, "materials": {"MFArrow": {"tiling": -1}}})");
    try {
        loadMaterialFile(dir.dir());
        ADD_FAILURE() << "a bad file was read";
    } catch (const RenderError& e) {
        // The loader puts the full path in front of the field, where parseMaterialFile uses the
        // name it was handed.
        EXPECT_NE(
            std::string(e.what()).find(dir.dir() + "/materials.json: materials.MFArrow.tiling"),
            std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(Materials::get("MFArrow").guide) << "nothing of a refused file is applied";
    std::filesystem::remove(dir.dir() + "/materials.json");
    EXPECT_NO_THROW(loadMaterialFile(dir.dir())) << "no file: no looks";
}

} // namespace
} // namespace lh::test
