// Golden images: small scenes played for a fixed time, drawn offscreen on llvmpipe and compared
// with the pictures kept beside this file (every pixel within ±2 per channel, at most 0.5 % of the
// pixels different). Run with LT_UPDATE_GOLDEN=1 to write the pictures again after a change to
// how things look; look at them before keeping them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/picture.h"
#include "tests/engine/render/offscreen_fixture.h"

namespace lt::test {
namespace {

namespace fs = std::filesystem;

const std::string kGoldenDir = std::string(LT_SOURCE_DIR) + "/tests/golden";

struct GoldenCase {
    const char* name;
    int build_index;  // in the build list of its data folder
    int frames;       // stepped at 1/60 s before the picture
    glm::ivec2 size;
    bool shipped = false;  // the game's own scenes instead of tests/golden/data
};

// Small pictures keep the suite fast; the shapes are still many pixels wide.
const GoldenCase kCases[] = {
    {"sample", 0, 120, {270, 480}},
    {"shapes", 1, 30, {270, 480}},
    {"ui", 2, 10, {270, 480}},
    // The game as shipped: the studio logo, the title, and a moment of each level.
    {"boot_logo", 0, 60, {270, 480}, true},
    {"boot_title", 0, 330, {270, 480}, true},
    {"level1", 1, 240, {270, 480}, true},
    {"level2", 2, 240, {270, 480}, true},
    {"level3", 3, 240, {270, 480}, true},
};

class Golden : public OffscreenTest, public testing::WithParamInterface<GoldenCase> {};

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_P(Golden, MatchesThePictureKeptForIt) {
    const GoldenCase& c = GetParam();
    Store store;
    World world(store);
    register_everything(world);
    world.random().reseed(1);
    world.input().set_screen_size(vec2(c.size));
    world.scenes().set_assets(std::make_shared<Assets>(c.shipped ? std::string(LT_SOURCE_DIR) : kGoldenDir + "/data"));
    std::string why;
    ASSERT_TRUE(world.scenes().read_build_list(&why)) << why;
    std::vector<std::string> errors;
    const bool loaded = world.scenes().load_now(c.build_index, &errors);
    for (const auto& line : world.log().lines()) errors.push_back(line);
    ASSERT_TRUE(loaded) << testing::PrintToString(errors);
    for (int i = 0; i < c.frames; ++i) world.step(1.0f / 60.0f);
    const Picture actual = draw(world, c.size);

    const std::string golden = kGoldenDir + "/" + c.name + ".png";
    const std::string about = kGoldenDir + "/" + c.name + ".txt";
    const std::string renderer_text = renderer().gl_renderer() + "\n" + renderer().gl_version() + "\n";
    if (const char* update = std::getenv("LT_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(write_png(actual, golden, &why)) << why;
        std::ofstream(about) << renderer_text;
        GTEST_SKIP() << "wrote " << golden;
    }
    if (!on_llvmpipe()) GTEST_SKIP() << "golden pictures are compared on llvmpipe only, this is " << renderer().gl_renderer();
    auto expected = read_png(golden, &why);
    ASSERT_TRUE(expected) << why << " (LT_UPDATE_GOLDEN=1 writes it)";
    const PictureDiff d = compare_pictures(*expected, actual);
    if (!GoldenRule{}.accepts(d)) {
        const fs::path out = fs::path(testing::TempDir()) / (std::string("golden-") + c.name);
        write_png(actual, out.string() + "-actual.png");
        write_png(difference_picture(*expected, actual), out.string() + "-diff.png");
        ADD_FAILURE() << c.name << ": " << d.differing_pixels << " of " << d.pixels << " pixels differ, by up to "
                      << d.max_channel_delta << " per channel; drawn by " << renderer().gl_renderer()
                      << ", kept one by " << read_text(about) << "see " << out.string() << "-actual.png and -diff.png";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Golden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lt::test
