// Colour walks: heating up a list and stopping at its end, cooling down to its start, both at once,
// the trailer's own cooling rate and its mesh lookup.
#include <gtest/gtest.h>

#include "engine/look/mesh_renderer.h"
#include "game/effects/color_lerp.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

const lt::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

float distance(const lt::Color& a, const lt::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

TEST(ColorWalk, WalksTheListByItsFlags) {
    struct Case {
        const char* name;
        bool trailer, heat, cool;
        int start_index;
        float rate, cooling;
        float seconds;
        std::vector<int> indices_seen;  // every index the walk stood on, in order
        lt::Color settles_on;
    };
    const Case cases[] = {
        // About 2.3 / rate seconds per step; the index stays at the last entry.
        {"heat", false, true, false, 0, 4.0f, 0.0f, 5.0f, {0, 1, 2}, kBlue},
        // Never below the first entry, and the colour still settles on it.
        {"cool at 0", false, false, true, 0, 4.0f, 0.0f, 5.0f, {0}, kRed},
        {"cool from 2", false, false, true, 2, 4.0f, 0.0f, 5.0f, {2, 1, 0}, kRed},
        // The trailer cools at its own rate; 0 means never: the heating alone walks.
        {"trailer heats, never cools", true, true, true, 0, 4.0f, 0.0f, 5.0f, {0, 1, 2}, kBlue},
        {"trailer cools at its own rate", true, false, true, 2, 0.0f, 4.0f, 5.0f, {2, 1, 0}, kRed},
    };
    for (const Case& c : cases) {
        GameWorld t;
        lt::Object* o = t.object("Thing");
        auto* mesh = o->add_component<lt::MeshRenderer>();
        mesh->color = lt::Color{1, 1, 1, 1};
        ColorWalk* walk = nullptr;
        if (c.trailer) {
            walk = o->add_component<ColorLerpTrailer>();
        } else {
            auto* lerp = o->add_component<ColorLerp>();
            lerp->_meshRenderer = mesh;
            walk = lerp;
        }
        walk->_colors = {kRed, kGreen, kBlue};
        walk->_index = c.start_index;
        walk->_lerpTime = c.rate;
        walk->_lerpTimeStatic = c.cooling;
        walk->isHeat = c.heat;
        walk->isCool = c.cool;
        std::vector<int> seen{walk->_index};
        for (int f = 0; f < static_cast<int>(c.seconds * 60); ++f) {
            t.step();
            ASSERT_GE(walk->_index, 0) << c.name;
            ASSERT_LE(walk->_index, 2) << c.name;
            if (walk->_index != seen.back()) seen.push_back(walk->_index);
        }
        EXPECT_EQ(seen, c.indices_seen) << c.name;
        EXPECT_LT(distance(mesh->color, c.settles_on), 0.05f) << c.name;
    }
}

TEST(ColorWalk, BothFlagsAdvanceTheSameProgressTwiceAFrame) {
    GameWorld t;
    lt::Object* o = t.object("Thing");
    auto* mesh = o->add_component<lt::MeshRenderer>();
    auto* lerp = o->add_component<ColorLerp>();
    lerp->_meshRenderer = mesh;
    lerp->_colors = {kRed, kGreen, kBlue};
    lerp->_index = 1;
    lerp->_lerpTime = 6.0f;  // f = 0.1 a step
    lerp->isHeat = lerp->isCool = true;
    t.step();
    EXPECT_NEAR(lerp->changer(), 1.0f - 0.9f * 0.9f, 1e-5f) << "two steps of a tenth each";
    EXPECT_EQ(lerp->_index, 1);
}

TEST(ColorWalk, ATrailerWithNoRateStandsStillAndOneWithoutAMeshDoesNothing) {
    GameWorld t;
    lt::Object* trailer = t.object("Trailer");
    lt::Object* box = t.object("Box", trailer);
    auto* mesh = box->add_component<lt::MeshRenderer>();
    mesh->color = kGreen;
    auto* walk = trailer->add_component<ColorLerpTrailer>();
    walk->_colors = {kRed, kBlue};
    walk->_index = 1;
    walk->isCool = true;  // _lerpTimeStatic 0
    t.run(2.0f);
    EXPECT_EQ(walk->mesh(), mesh) << "found among the children";
    EXPECT_EQ(mesh->color, kGreen);
    EXPECT_EQ(walk->changer(), 0.0f);
    EXPECT_EQ(walk->_index, 1);

    lt::Object* bare = t.object("Bare");
    auto* lost = bare->add_component<ColorLerpTrailer>();
    lost->_colors = {kRed};
    lost->isHeat = true;
    lost->_lerpTime = 1.0f;
    auto* empty = t.object("Empty")->add_component<ColorLerp>();
    empty->_meshRenderer = t.object("Mesh")->add_component<lt::MeshRenderer>();
    empty->isHeat = true;
    empty->_lerpTime = 1.0f;
    empty->_index = 3;
    t.run(0.5f);  // no colours, no mesh: nothing to walk, and no crash
    EXPECT_EQ(lost->changer(), 0.0f);
    EXPECT_EQ(empty->changer(), 0.0f);
    std::string log;
    for (const std::string& line : t.take_log()) log += line + "\n";
    EXPECT_NE(log.find("Bare: ColorLerpTrailer finds no MeshRenderer"), std::string::npos) << log;
    EXPECT_NE(log.find("Empty: ColorLerp._colors is not set"), std::string::npos) << log;
}

}  // namespace
}  // namespace game::test
