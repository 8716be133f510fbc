/*
 * Loads a scene whose Gauge components use the richer field kinds, dumps them again and compares
 * the JSON with what was written. It also checks the wording that describes a field's range, unit
 * and choices.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Bootstrap.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/StateDump.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

using nlohmann::json;

// Every richer kind read from a scene and written back to a dump in the same spelling, layer
// names included; a mask with an unnamed layer dumps as its number.
TEST(FieldCodec, RecordsListsMasksClipsAndEnumsRoundTripThroughASceneAndADump) {
    registerTestTypes();
    TempAssets assets;
    // Only layers 0, 8 and 12 have names, which decides whether a mask can be dumped by name.
    assets.write("layers.json", R"({"layers": {"0": "Default", "8": "Terrain", "12": "Vehicle"}})");
    const char* scene = R"({"objects": [
        {"name": "A", "components": [{"type": "Gauge", "level": 0.5, "mode": "Fast",
          "hits": ["Terrain", 12], "beep": "tick",
          "first": {"say": "go"}, "steps": [{"at": 2, "say": "a"}, {"at": 3.5}]}]},
        {"name": "B", "components": [{"type": "Gauge", "mode": 1, "hits": 9}]}]})";
    auto eBooted = bootstrap(assets.scene("S", scene).library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");

    json a = dumpComponent(*e.find("A")->getComponent<Gauge>())["fields"];
    EXPECT_EQ(a["level"], 0.5);
    EXPECT_EQ(a["mode"], "Fast");
    // The scene mixes a name and a number; both layers are named, so both come back as names.
    EXPECT_EQ(a["hits"], json({"Terrain", "Vehicle"}));
    EXPECT_EQ(a["beep"], "tick");
    // Parts that a record leaves out are dumped with their defaults, 0 for "at" here and an empty
    // "say" in the second step below.
    EXPECT_EQ(a["first"], json({{"at", 0}, {"say", "go"}}));
    EXPECT_EQ(a["steps"], json::parse(R"([{"at": 2, "say": "a"}, {"at": 3.5, "say": ""}])"));

    Gauge& b = *e.find("B")->getComponent<Gauge>();
    // An enum may also be given by its number, counted from 0: Off, Slow, Fast.
    EXPECT_EQ(b.mode, Gauge::Mode::Slow);
    // 9 is 1 + 8, which sets bits 0 and 3.
    EXPECT_TRUE(b.hits.contains(0) && b.hits.contains(3) && !b.hits.contains(1));
    json bf = dumpComponent(b)["fields"];
    EXPECT_EQ(bf["hits"], 9) << "layer 3 has no name";
    // A clip that was never set is dumped as null, not as an empty name.
    EXPECT_EQ(bf["beep"], nullptr);
    EXPECT_EQ(bf["shown"], 0) << "runtime state is dumped";
}

TEST(FieldCodec, DescriptionsCarryRangeAndUnit) {
    registerTestTypes();
    const TypeInfo& t = TypeRegistry::get().info<Gauge>();
    EXPECT_EQ(describeField(*t.field("level")), "a number within 0 to 1 (m)");
    EXPECT_EQ(describeField(*t.field("mode")), "one of \"Off\", \"Slow\", \"Fast\"");
    EXPECT_EQ(describeField(*t.field("steps")), "an array of an object with at, say");
}

} // namespace
} // namespace lh::test
