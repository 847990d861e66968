// The project's collision rules, scenes/physics.json, read with the build list: what it sets and what
// every mistake in it reports.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/assets.h"
#include "engine/world/scene_manager.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

// Writes a project folder with an optional physics.json, reads it together with the build list,
// and then asks the world's layer table which pairs of layers are tested. A failed read leaves its
// message in why. The folder and the world live as long as this object, so each case makes its own
// and no rule carries over. read() has to come before tests(), since it is what puts the rules
// into the table.
struct RulesFolder {
    TempDir dir;
    TestWorld t;
    std::string why;

    // Writes the build list and, unless null, physics.json; reads them as the game does.
    bool read(const char* physics) {
        dir.write("scenes/build.json", R"({"scenes": ["a.json"]})");
        // A null leaves the file out altogether, which is a different case from a file holding an
        // empty object.
        if (physics) dir.write("scenes/physics.json", physics);
        t.world->scenes().set_assets(std::make_shared<Assets>(dir.str()));
        return t.world->scenes().read_build_list(&why);
    }
    // Layers are looked up by name through intern, so a layer the file does not mention, such as
    // Default, can be asked about too.
    bool tests(const char* a, const char* b) {
        LayerTable& l = t.world->layers();
        return l.tests(*l.intern(a), *l.intern(b));
    }
};

// A layer with a list is tested against the layers in that list, and a layer without one against
// everything. For a pair, one side's list is enough to rule it out: once Gate lists just Car, Gate
// and Default are not tested, though Default has no list.
TEST(CollisionRules, TheFileSetsWhichLayersAreTestedAndWithoutItEverythingIs) {
    struct Case {
        const char* name;
        const char* physics;
        bool car_gate, car_car, gate_default;
    };
    const std::vector<Case> cases = {
        {"no file", nullptr, true, true, true},
        {"no collisions field", "{}", true, true, true},
        {"cars test gates", R"({"collisions": {"Car": ["Gate"]}})", true, false, true},
        {"and gates only cars", R"({"collisions": {"Car": ["Gate"], "Gate": ["Car"]}})", true, false, false},
    };
    for (const Case& c : cases) {
        RulesFolder f;
        ASSERT_TRUE(f.read(c.physics)) << c.name << ": " << f.why;
        EXPECT_EQ(f.tests("Car", "Gate"), c.car_gate) << c.name;
        EXPECT_EQ(f.tests("Car", "Car"), c.car_car) << c.name;
        EXPECT_EQ(f.tests("Gate", "Default"), c.gate_default) << c.name;
    }
}

TEST(CollisionRules, AMistakeStopsTheBuildListWithTheFileAndTheField) {
    struct Case {
        const char* physics;
        const char* says;
    };
    const std::vector<Case> cases = {
        {R"({"collisions": )", "physics.json:1:16: malformed JSON"},
        {R"([])", "physics.json: expected {\"collisions\""},
        {R"({"layers": {}})", "physics.json: layers: unknown field (expected collisions)"},
        {R"({"collisions": ["Car"]})", "physics.json: collisions: expected an object of layer names, found an array"},
        {R"({"collisions": {"Car": "Gate"}})", "physics.json: collisions.Car: expected a list of layer names, found \"Gate\""},
        {R"({"collisions": {"Car": ["Gate", 4]}})", "physics.json: collisions.Car: expected a layer name, found 4"},
        {R"({"collisions": {"Car": [""]}})", "physics.json: collisions.Car: expected a layer name, found \"\""},
        {R"({"collisions": {"": ["Car"]}})", "physics.json: collisions: a layer name may not be empty"},
    };
    for (const Case& c : cases) {
        RulesFolder f;
        EXPECT_FALSE(f.read(c.physics)) << c.physics;
        // The expected text may stand anywhere in the message, so the table can leave out what
        // surrounds it.
        EXPECT_NE(f.why.find(c.says), std::string::npos) << c.physics << "\n  said: " << f.why;
    }
}

}  // namespace
}  // namespace lt::test
