/*
 * Calls the fracture command in-process with string streams for its output, and checks its exit
 * code, its messages and the files it leaves. The parameterised suite feeds it bad arguments and
 * bad assets in a small folder built for the purpose. The last test compares two runs byte for
 * byte, then repeats one with fewer fractures in the same folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/FractureCommand.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out, err;
};

Outcome fracture(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runFractureCommand(args, out, err);
    return {code, out.str(), err.str()};
}

// Binary mode keeps the bytes as they are on disk, which the comparisons need. A file that cannot
// be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// One failing command line: `what` becomes part of the test's name, `args` follow --assets, and
// `message` is a part of the error text, not the whole of it.
struct BadRun {
    const char* what;
    std::vector<std::string> args;
    const char* message;
};

class FractureCommandBad : public ::testing::TestWithParam<BadRun> {};

// Each bad run ends with exit 2, one line naming the fault, and no file written.
TEST_P(FractureCommandBad, OneLineAndExit2) {
    const BadRun& b = GetParam();
    TempDir dir("lh-fracture");
    fs::create_directories(fs::path(dir.path()) / "meshes");
    // Crate is the only material here, so the UnknownMaterial case can ask for Gold and fail. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before the command reads it.
    std::ofstream(fs::path(dir.path()) / "materials.json") << R"({"materials": {"Crate": {}}})";
    // Cut off inside the positions array, so it isn't valid JSON; the next file is valid but has
    // no triangles. They give the BrokenMesh and EmptyMesh cases two different failures.
    std::ofstream(fs::path(dir.path()) / "meshes/broken.mesh.json")
        << R"({"format": 1, "positions": [0, 0)";
    std::ofstream(fs::path(dir.path()) / "meshes/empty.mesh.json")
        << R"({"format": 1, "positions": [], "triangles": []})";
    std::vector<std::string> args = {"--assets", dir.path()};
    args.insert(args.end(), b.args.begin(), b.args.end());
    Outcome o = fracture(args);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find(b.message), std::string::npos) << o.err;
    // Exactly one newline means one line of error, with its end.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "templates"));
}

// The lambda names the tests after `what`. GoogleTest accepts only letters, digits and underscores
// there, and the names must be unique, so a new case needs a new single word.
INSTANTIATE_TEST_SUITE_P(
    Args, FractureCommandBad,
    ::testing::Values(
        BadRun{"NoNames", {}, "expected a mesh and a template name, got 0"},
        BadRun{"OneName", {"box"}, "got 1 names"},
        BadRun{"ThreeNames", {"box", "A", "B"}, "got 3 names"},
        BadRun{"UnknownOption", {"box", "A", "--pieces", "4"}, "unknown option \"--pieces\""},
        BadRun{"NoValue", {"box", "A", "--seed"}, "--seed: needs a value"},
        BadRun{"TooFewFractures", {"box", "A", "--fractures", "1"}, "from 2 to 15, got \"1\""},
        BadRun{"NotANumber", {"box", "A", "--fractures", "3x"}, "got \"3x\""},
        BadRun{"MinSizeTooLarge", {"box", "A", "--min-size", "0.5"}, "--min-size"},
        BadRun{"NegativeSeed", {"box", "A", "--seed", "-1"}, "--seed"},
        BadRun{"PathAsTemplate", {"box", "../A"}, "template \"../A\": letters"},
        BadRun{"PathAsMesh", {"../box", "A"}, "mesh \"../box\": letters"},
        BadRun{"MissingMesh", {"nosuch", "A"}, "nosuch.mesh.json: cannot be read"},
        BadRun{"BrokenMesh", {"broken", "A"}, "broken.mesh.json"},
        BadRun{"EmptyMesh", {"empty", "A"}, "empty.mesh.json: no triangles"},
        BadRun{"NegativePush", {"box", "A", "--push", "-1"}, "--push: expected a number"},
        BadRun{"UnknownMaterial", {"box", "A", "--material", "Gold"}, "\"Gold\" is not in"}),
    [](const auto& info) { return std::string(info.param.what); });

// A good run writes the template and one mesh per piece; the same seed writes the same bytes,
// and a run that makes fewer pieces takes away the earlier run's extra meshes.
TEST(FractureCommand, WritesTheSameFilesForOneSeed) {
    TempDir a("lh-fracture"), b("lh-fracture");
    // Only the folder and the number of fractures vary between runs; the seed and the other
    // options stay fixed, so a difference in the output can't come from them.
    auto run = [](const TempDir& d, const char* fractures) {
        return fracture({"box", "Piece", "--fractures", fractures, "--seed", "11", "--material",
                         "Crate", "--min-size", "0", "--push", "2", "--out", d.path()});
    };
    Outcome first = run(a, "4");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(run(b, "4").code, 0);
    fs::path t = fs::path(a.path()) / "templates/Piece.json";
    EXPECT_EQ(read(t), read(fs::path(b.path()) / "templates/Piece.json"));
    EXPECT_NE(read(t).find("\"convex\":true"), std::string::npos);
    EXPECT_NE(read(t).find("AddForceAndAngularVelocity"), std::string::npos);
    size_t meshes = 0;
    // Looks up the other folder's mesh by file name, so the names must agree as well as the bytes:
    // a missing one would read as empty.
    for (const auto& e : fs::directory_iterator(fs::path(a.path()) / "meshes")) {
        ++meshes;
        EXPECT_EQ(read(e.path()), read(fs::path(b.path()) / "meshes" / e.path().filename()));
    }
    // The upper bound is two to the power of the fractures: 2^4 = 16. The lower bound makes sure
    // that the second run, with at most 2^2 = 4 pieces, has earlier meshes to remove.
    EXPECT_GT(meshes, 8u);
    EXPECT_LE(meshes, 16u);
    EXPECT_NE(first.out.find(std::to_string(meshes) + " pieces"), std::string::npos) << first.out;

    // Same folder and same template name as the first run, so at least 9 meshes are there
    // beforehand and no more than 4 may remain.
    ASSERT_EQ(run(a, "2").code, 0);
    size_t now = 0;
    for (const auto& e : fs::directory_iterator(fs::path(a.path()) / "meshes"))
        now += e.path().extension() == ".json";
    EXPECT_LE(now, 4u);
}

} // namespace
} // namespace lh::test
