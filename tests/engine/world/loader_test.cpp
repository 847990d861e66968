// Scene data: what loads, what every kind of mistake reports, and how scenes swap.
#include <gtest/gtest.h>

#include "engine/path/path_creator.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

using Lines = std::vector<std::string>;

// The numbers are repeated by hand where LoaderWorld registers the names, so a change here must be
// made there too. The limit case that writes 4294967297 also counts on Busy being 1, since that
// number cut to 32 bits is 1.
enum class Mood { Calm = 0, Busy = 1 };

// Holds one field of every kind the tests write in JSON: arrays of fixed and free length, object,
// component and template references, a colour, an enumeration, a mask and a call. A field can be
// set from a scene only once it is registered in LoaderWorld, and the error tests quote these
// names letter for letter.
struct Menu : Component {
    std::vector<ObjectRef> Menus;
    Ref<Recorder> recorder;
    TemplateRef CarPrefab;
    Color tint;
    Mood mood = Mood::Calm;
    LayerMask mask;
    vec3 offset{0.0f};
    std::string label;
    float speed = 0.0f;
    bool open = false;
    Call on_click;
    std::vector<Ref<Recorder>> recorders;
    std::vector<Mood> moods;
    void addCar() { log().info("addCar"); }
};

// A world that knows Mood and Menu and reads its files from a temporary folder of its own, so
// templates written by one test cannot reach another. The tests use Recorder without registering
// it here, so it has to come with TestWorld.
struct LoaderWorld : TestWorld {
    TempDir dir;
    LoaderWorld() {
        world->types().add_enum<Mood>("Mood", {{"Calm", 0}, {"Busy", 1}});
        // The size of 2 makes Menus a fixed-size array that must be present and hold exactly two
        // elements. That is why scenes aimed at some other field still write "Menus": [null,
        // null]: without it they would report a missing array as well. The other fields may be
        // left out.
        world->types()
            .add<Menu>("Menu")
            .field("Menus", &Menu::Menus, {.size = 2})
            .field("recorder", &Menu::recorder)
            .field("CarPrefab", &Menu::CarPrefab)
            .field("tint", &Menu::tint)
            .field("mood", &Menu::mood)
            .field("mask", &Menu::mask)
            .field("offset", &Menu::offset)
            .field("label", &Menu::label)
            .field("speed", &Menu::speed)
            .field("open", &Menu::open)
            .field("on_click", &Menu::on_click)
            .field("recorders", &Menu::recorders)
            .field("moods", &Menu::moods)
            .method("addCar", &Menu::addCar);
        // Scenes loaded by build index go through these assets, while parse makes its own Assets.
        // Both must name the same folder, or the two ways of loading would see different files.
        world->scenes().set_assets(std::make_shared<Assets>(dir.str()));
    }
    // Checks the text as if it were the file scenes/test.json, which is never written; the name
    // only shows up at the front of error lines. Templates do come from the folder, so they must
    // be written before the call. A new Assets is made each time, so a template rewritten between
    // two calls is read again.
    SceneLoad parse(const std::string& text) {
        return parse_scene_text(Assets(dir.str()), "scenes/test.json", text, world->types(), world->layers());
    }
};

// Paths here start at the template's own root: "." is the Car itself and "Wheel" its child.
// CarPrefab names the very template it stands in, which is allowed because it is only a reference;
// a child that is an instance of its own template is an error, as the Loop case shows.
const char* kGoodTemplate = R"({"name": "Car", "tag": "Car01",
  "components": [{"type": "Recorder", "target": "Wheel", "value": 3, "log_updates": false},
                 {"type": "Menu", "Menus": [".", "Wheel"], "CarPrefab": "Car"}],
  "children": [{"name": "Wheel", "position": [0, 0.5, 1]}]})";

TEST(Loader, BuildsObjectsFieldsReferencesAndTemplates) {
    LoaderWorld t;
    t.dir.write("scenes/templates/Car.json", kGoodTemplate);
    // One scene sets each of Menu's fields and also places a template. Manager refers to
    // Garage/Wheel, an object that comes from the template and belongs to an entry further down,
    // so paths can be resolved only after the whole tree is known.
    auto load = t.parse(R"({"scene": "demo", "objects": [
      {"name": "Canvas", "layer": "UI", "children": [
        {"name": "BottomBar", "children": [{"name": "addCar", "active": false}]}]},
      {"name": "Manager", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Recorder", "log_updates": false},
                      {"type": "Menu", "Menus": ["Canvas/BottomBar/addCar", "Garage/Wheel"],
                       "recorder": "Manager", "CarPrefab": "Car", "tint": "#ff000080", "mood": "Busy",
                       "mask": ["UI", "Default"], "offset": [1, 2, 3], "label": "hi", "speed": 0.1,
                       "open": true, "on_click": {"target": "Manager", "method": "addCar"},
                       "recorders": ["Manager", null], "moods": ["Busy", "Calm"]}]},
      {"template": "Car", "name": "Garage", "position": [5, 0, 0]}
    ]})");
    // The check for an empty list matters: if loading failed without an error line, calling
    // front() on the empty vector would be undefined behaviour.
    ASSERT_TRUE(load.data) << (load.errors.empty() ? "" : load.errors.front());
    auto scene = instantiate_scene(*t.world, *load.data, 1);
    // The scene is built first, then made the active one, then brought to life. The lookups below
    // go through the world, so they come after all three steps.
    t.world->set_active_scene(std::move(scene));
    go_live(*t.world, *t.world->active_scene());

    Object* manager = t.world->find("Manager");
    ASSERT_NE(manager, nullptr);
    auto* m = manager->get_component<Menu>();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Menus.size(), 2u);
    // The target is written with "active": false, so this also shows that both the loader and
    // find_path reach inactive objects.
    EXPECT_EQ(m->Menus[0].get(), t.world->find_path("Canvas/BottomBar/addCar"));
    EXPECT_EQ(m->Menus[1].get(), t.world->find_path("Garage/Wheel"));
    // A component reference is written as the path of an object, and the loader picks the
    // component of the field's type on it. "Manager" therefore becomes Manager's Recorder.
    EXPECT_EQ(m->recorder.get(), manager->get_component<Recorder>());
    ASSERT_TRUE(m->CarPrefab);
    // The field holds the template object itself, not a copy placed in the scene. That is what
    // lets it be handed to spawn further down.
    EXPECT_TRUE(m->CarPrefab.get()->is_template());
    // In #ff000080 the pairs are red, green, blue and alpha: ff is 255/255 = 1 and 80 is 128/255,
    // about 0.502. The comparison is on whole colours, so the expected alpha is written as the
    // same division and not as a rounded decimal.
    EXPECT_EQ(m->tint, (Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(m->mood, Mood::Busy);
    EXPECT_TRUE(m->mask.contains(LayerTable::kUI));
    EXPECT_TRUE(m->mask.contains(LayerTable::kDefault));
    EXPECT_EQ(m->label, "hi");
    EXPECT_FLOAT_EQ(m->speed, 0.1f);
    EXPECT_TRUE(m->open);
    ASSERT_EQ(m->recorders.size(), 2u);
    EXPECT_EQ(m->recorders[0].get(), manager->get_component<Recorder>());
    // A null element keeps its place in the array, so later elements do not move up and the size
    // stays at 2.
    EXPECT_TRUE(m->recorders[1].is_null());
    EXPECT_EQ(m->moods, (std::vector<Mood>{Mood::Busy, Mood::Calm}));
    EXPECT_EQ(t.world->find_path("Canvas")->layer(), LayerTable::kUI);
    EXPECT_FALSE(t.world->find_path("Canvas/BottomBar/addCar")->active_self());

    // The instance of the template resolves its own references inside itself.
    Object* garage = t.world->find("Garage");
    ASSERT_NE(garage, nullptr);
    // The instance gives its own name and position but no tag, so the tag must come from the
    // template.
    EXPECT_TRUE(garage->compare_tag("Car01"));
    auto* gm = garage->get_component<Menu>();
    EXPECT_EQ(gm->Menus[0].get(), garage);
    EXPECT_EQ(gm->Menus[1].get(), garage->transform().child(0));
    EXPECT_EQ(garage->get_component<Recorder>()->target.get(), garage->transform().child(0));
    // Garage's reference was written inside the template and Manager's in the scene, yet both give
    // the same pointer: one template object serves every reference to the same id.
    EXPECT_EQ(gm->CarPrefab.get(), m->CarPrefab.get());

    // A spawned copy of the template remaps its inside references to itself.
    Object* copy = t.world->spawn(m->CarPrefab.get(), vec3(0), identity_rotation());
    EXPECT_EQ(copy->get_component<Recorder>()->target.get(), copy->transform().child(0));
    EXPECT_EQ(copy->get_component<Menu>()->Menus[0].get(), copy);

    // Operations are callable by name, as a button's click calls them.
    EXPECT_TRUE(invoke(m->on_click));
    EXPECT_TRUE(t.world->log().contains("addCar"));
    // Canvas has no Menu, so nothing on it offers addCar. The call reports this by returning false
    // and does not throw or stop the test.
    EXPECT_FALSE(invoke(Call{ObjectRef(t.world->find("Canvas")), "addCar"}));
}

TEST(Loader, OverridesOnAnInstanceResolveFromWhereTheInstanceStands) {
    LoaderWorld t;
    t.dir.write("scenes/templates/Car.json", kGoodTemplate);
    // A template holding an instance of another: the inner one's references stay inside it, and the
    // outer template overrides a field of the inner one with a path of its own.
    t.dir.write("scenes/templates/Garage.json", R"({"name": "Garage", "children": [
      {"name": "Door"},
      {"template": "Car", "name": "Parked",
       "overrides": [{"path": ".", "type": "Recorder", "target": "Door"}]}]})");
    // An override without a "path" applies to the root of the instance. The first entry relies on
    // that; the second goes to Wheel, which in the Car template has no components at all.
    auto load = t.parse(R"({"objects": [
      {"name": "Sign"},
      {"template": "Garage", "name": "G1"},
      {"template": "Car", "name": "Mine",
       "overrides": [{"type": "Recorder", "value": 9, "target": "Sign"},
                     {"path": "Wheel", "type": "Menu", "Menus": ["Sign", "G1/Door"]}]}]})");
    // Wheel has no Menu: that override is an error; drop it and parse again.
    ASSERT_FALSE(load.errors.empty());
    // Overrides are counted from 0, so "override 1" is the second entry. Reading errors[0] is
    // allowed only because the assertion before it ends the test when the list is empty.
    EXPECT_NE(load.errors[0].find("Mine: override 1: \"Wheel\" has no Menu component"), std::string::npos)
        << load.errors[0];
    load = t.parse(R"({"objects": [
      {"name": "Sign"},
      {"template": "Garage", "name": "G1"},
      {"template": "Car", "name": "Mine",
       "overrides": [{"type": "Recorder", "value": 9, "target": "Sign"},
                     {"type": "Menu", "Menus": ["Sign", "G1/Door"]}]}]})");
    ASSERT_TRUE(load.data) << load.errors.front();
    t.world->set_active_scene(instantiate_scene(*t.world, *load.data, 1));
    go_live(*t.world, *t.world->active_scene());

    Object* mine = t.world->find("Mine");
    auto* rec = mine->get_component<Recorder>();
    // The template says 3 and the override 9, so overrides are applied over the template's values.
    EXPECT_EQ(rec->value, 9);
    EXPECT_EQ(rec->target.get(), t.world->find("Sign")) << "written in the scene, resolved from the scene";
    auto* menu = mine->get_component<Menu>();
    // An override written in the scene may reach into another instance: Door exists only inside
    // G1, which is itself built from a template.
    EXPECT_EQ(menu->Menus[1].get(), t.world->find_path("G1/Door"));
    Object* parked = t.world->find_path("G1/Parked");
    ASSERT_NE(parked, nullptr);
    // Door is a sibling of Parked, not a child. Resolved from Parked the path would find nothing,
    // since a Car holds only Wheel; resolved from the root of the Garage template it gives
    // G1/Door.
    EXPECT_EQ(parked->get_component<Recorder>()->target.get(), t.world->find_path("G1/Door"));
    EXPECT_EQ(parked->get_component<Menu>()->Menus[1].get(), t.world->find_path("G1/Parked/Wheel"))
        << "the inner instance's own references stay inside it";
}

// One faulty scene and the text its report must contain. Plain pointers are enough because the
// table fills them with string literals, which live as long as the program.
struct ErrorCase {
    const char* what;
    const char* scene;
    const char* message;  // a part of one error line
};

class LoaderErrors : public testing::TestWithParam<ErrorCase> {};

// All three templates are written for each case, though most cases name none of them. A faulty
// template does no harm lying in the folder: the expected message appears only when a scene asks
// for it.
TEST_P(LoaderErrors, NameFileObjectComponentFieldAndWhatWasExpected) {
    LoaderWorld t;
    t.dir.write("scenes/templates/Car.json", kGoodTemplate);
    t.dir.write("scenes/templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    // The fault is placed to give a known position: on the second line the closing brace is the
    // ninth character, counting the leading space, so the message must say 2:9.
    t.dir.write("scenes/templates/Broken.json", "{\"name\": \"Broken\",\n \"tag\": }");
    const ErrorCase& c = GetParam();
    auto load = t.parse(c.scene);
    // This check does not end the test on failure, so the errors are still gathered and printed
    // below. The message may stand in any line, and a case passes even if other errors are
    // reported beside it.
    EXPECT_FALSE(load.data) << c.what;
    std::string all;
    for (const auto& e : load.errors) all += e + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": got\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    testing::Values(
        ErrorCase{"malformed JSON", "{\"scene\": \"x\",\n  \"objects\": [\n    {\"name\": }\n]}",
                  "scenes/test.json:3:14: malformed JSON"},
        ErrorCase{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                  "scenes/test.json: A: Nope: unknown component type"},
        ErrorCase{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "vlaue": 1}]}]})",
                  "scenes/test.json: A: Recorder.vlaue: unknown field"},
        ErrorCase{"wrong kind", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "value": "x"}]}]})",
                  "scenes/test.json: A: Recorder.value: expected an integer, found \"x\""},
        ErrorCase{"integer too big", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "value": 3000000000}]}]})",
                  "Recorder.value: expected a 32-bit integer"},
        ErrorCase{"dangling reference",
                  R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "target": "A/C"}]}]}]})",
                  "scenes/test.json: A/B: Recorder.target: no object at path \"A/C\""},
        ErrorCase{"component reference to an object without it",
                  R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Recorder", "peer": "A"}]}]})",
                  "B: Recorder.peer: object \"A\" has no Recorder component"},
        ErrorCase{"wrong array size",
                  R"({"objects": [{"name": "A"}, {"name": "M", "components": [{"type": "Menu", "Menus": ["A"]}]}]})",
                  "M: Menu.Menus: expected an array of 2 of an object path or null, found 1 elements"},
        ErrorCase{"missing fixed-size array", R"({"objects": [{"name": "M", "components": [{"type": "Menu"}]}]})",
                  "M: Menu.Menus: missing"},
        ErrorCase{"bad element", R"({"objects": [{"name": "M", "components": [{"type": "Menu", "Menus": [null, 4]}]}]})",
                  "M: Menu.Menus: element 1: expected an object path or null, found 4"},
        ErrorCase{"unknown enum name",
                  R"({"objects": [{"name": "M", "components": [{"type": "Menu", "Menus": [null, null], "mood": "Angry"}]}]})",
                  "M: Menu.mood: expected one of Calm, Busy, found \"Angry\""},
        ErrorCase{"bad colour",
                  R"({"objects": [{"name": "M", "components": [{"type": "Menu", "Menus": [null, null], "tint": "red"}]}]})",
                  "M: Menu.tint: expected a colour"},
        ErrorCase{"missing template",
                  R"({"objects": [{"name": "M", "components": [{"type": "Menu", "Menus": [null, null], "CarPrefab": "Nope"}]}]})",
                  "template \"Nope\" not found"},
        ErrorCase{"template id leaving the folder",
                  R"({"objects": [{"name": "M", "components": [{"type": "Menu", "Menus": [null, null], "CarPrefab": "../../etc/passwd"}]}]})",
                  "is not a plain name"},
        ErrorCase{"template containing itself", R"({"objects": [{"template": "Loop"}]})",
                  "template \"Loop\" contains an instance of itself"},
        ErrorCase{"malformed template", R"({"objects": [{"template": "Broken"}]})",
                  "scenes/templates/Broken.json:2:9: malformed JSON"},
        ErrorCase{"object without a name", R"({"objects": [{"tag": "X"}]})", "object 0: name: missing"},
        ErrorCase{"name with a slash", R"({"objects": [{"name": "A/B"}]})", "must not contain '/'"},
        ErrorCase{"misspelt object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
                  "A: unknown key \"positon\""},
        ErrorCase{"bad vector", R"({"objects": [{"name": "A", "position": [0, 0]}]})",
                  "A: position: expected [x, y, z], found an array of 2"},
        ErrorCase{"operation nobody has",
                  R"({"objects": [{"name": "M", "components": [{"type": "Menu", "Menus": [null, null], "on_click": {"target": "M", "method": "sell"}}]}]})",
                  "M: Menu.on_click: no component of \"M\" has an operation \"sell\""},
        ErrorCase{"override of a missing object", R"({"objects": [{"template": "Car", "overrides": [{"path": "Roof", "type": "Recorder"}]}]})",
                  "Car: override 0: no object \"Roof\" in the template"},
        ErrorCase{"override of an unknown field", R"({"objects": [{"template": "Car", "overrides": [{"type": "Recorder", "valu": 1}]}]})",
                  "Car: override 0: Recorder.valu: unknown field"},
        ErrorCase{"override with a bad value", R"({"objects": [{"template": "Car", "overrides": [{"type": "Recorder", "value": "x"}]}]})",
                  "Car: Recorder.value: expected an integer"},
        ErrorCase{"component array element without the component",
                  R"({"objects": [{"name": "A"}, {"name": "M", "components": [{"type": "Menu", "Menus": [null, null], "recorders": ["A"]}]}]})",
                  "M: Menu.recorders: element 0: object \"A\" has no Recorder component"},
        ErrorCase{"not a scene", R"([1, 2])", "expected {\"scene\""}));

// --- Limits: data too large, too deep or beyond a float is refused with a message, before it
// costs time or memory -----------------------------------------------------------------------

struct LimitCase {
    // Also stands for the whole case in test output, through the operator<< below.
    const char* what;
    // A string that owns its text, unlike in ErrorCase, because many of these scenes are put
    // together at run time and pointers to such temporaries would dangle.
    std::string scene;
    std::vector<std::pair<std::string, std::string>> templates;  // id, text
    // Several limits appear here as numbers, so changing one in the loader means changing the text
    // here and often the size of the data that exceeds it.
    std::string message;                                         // a part of one error line
};

// GoogleTest prints a parameter through this operator when it finds one. Printing only the title
// keeps a scene of several megabytes out of the output. It must stay in the same namespace as
// LimitCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.what; }

class LoaderLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(LoaderLimits, RefuseWithAMessageNamingTheLimit) {
    LoaderWorld t;
    // LoaderWorld does not register the path types. Without this line the cases with a PathCreator
    // would fail on an unknown component type and never reach the limit they test.
    register_path(t.world->types());
    const LimitCase& c = GetParam();
    // The id becomes the file name, which is how a scene or another template finds it.
    for (const auto& [id, text] : c.templates) t.dir.write("scenes/templates/" + id + ".json", text);
    auto load = t.parse(c.scene);
    EXPECT_FALSE(load.data);
    std::string all;
    for (const auto& e : load.errors) all += e + "\n";
    // Only the first 2000 characters are shown, since a case may report a hundred lines; the
    // search itself covers the whole text.
    EXPECT_NE(all.find(c.message), std::string::npos) << "got\n" << all.substr(0, 2000);
}

// Puts the separator before every part but the first, so the result can go straight into a JSON
// array: three times "a" gives "a, a, a", and n = 0 gives an empty string. A trailing comma would
// make the JSON malformed and hide the limit under test.
std::string repeat(const std::string& part, int n, const std::string& sep = ", ") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? sep : "") + part;
    return out;
}

// The given fields follow a comma after Menus, so they must be at least one "key": value pair
// without a leading comma. An empty string would leave that comma dangling and the JSON malformed.
std::string menu(const std::string& fields) {
    return R"({"objects": [{"name": "M", "components": [{"type": "Menu", "Menus": [null, null], )" + fields + "}]}]}";
}

// T0 holds `fan_out` instances of T1, which holds as many of T2, ... down to an empty T<levels>.
std::vector<std::pair<std::string, std::string>> template_tree(int levels, int fan_out) {
    std::vector<std::pair<std::string, std::string>> out;
    // Runs to levels inclusive, so it makes levels + 1 templates, and the last has no children and
    // names no template that does not exist. With 5 levels and a fan-out of 10, six small files
    // stand for 1 + 10 + 100 + 1000 + 10000 + 100000 = 111111 objects, well past 50000. A fan-out
    // of 1 gives a plain chain, used for the depth limits.
    for (int i = 0; i <= levels; ++i) {
        const std::string child = R"({"template": "T)" + std::to_string(i + 1) + R"("})";
        out.emplace_back("T" + std::to_string(i), R"({"name": "T)" + std::to_string(i) + R"(", "children": [)" +
                                                      (i < levels ? repeat(child, fan_out) : "") + "]}");
    }
    return out;
}

// Wraps from the inside out, so L0 is the parent of the inner object and the highest number is at
// the top. Five levels give the path L4/L3/L2/L1/L0, as the expected message spells it. The chain
// T0 to T59 is 60 objects deep and fits the limit of 64 alone; below these five it reaches 65.
std::string children_down(int levels, const std::string& inner) {
    std::string s = inner;
    for (int i = 0; i < levels; ++i) s = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + s + "]}";
    return R"({"objects": [)" + s + "]}";
}

// Sizes are chosen to pass one limit each. Wrapping cases use powers of two: 4294967297 cut to 32
// bits would be 1, the number of Busy, and 4294967296 would be layer 0. The large file is 9 MiB of
// spaces, 9437184, plus 15 characters around them, hence 9437199. Of 300 faulty objects 100 are
// listed and 200 counted. The path with a control at 1e9 runs out and back along its control
// points, about 2e9 units, which at a spacing of 0.1 makes 2e10 vertices.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderLimits,
    testing::Values(
        LimitCase{"float field beyond a float", menu(R"("speed": 1e39)"), {},
                  "scenes/test.json: M: Menu.speed: expected a number that fits a 32-bit float"},
        LimitCase{"vector element beyond a float", menu(R"("offset": [0, -1e39, 0])"), {},
                  "M: Menu.offset: element 1: -1e+39 does not fit a 32-bit float"},
        LimitCase{"placement beyond a float", R"({"objects": [{"name": "A", "scale": [1, 1, 3.5e38]}]})", {},
                  "scenes/test.json: A: scale: 3.5e+38 does not fit a 32-bit float"},
        LimitCase{"integer beyond 64 bits",
                  R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "value": 18446744073709551615}]}]})",
                  {}, "A: Recorder.value: expected a 32-bit integer, found 18446744073709551615"},
        LimitCase{"enumeration number that would wrap onto a name", menu(R"("mood": 4294967297)"), {},
                  "M: Menu.mood: expected one of Calm, Busy"},
        LimitCase{"layer number that would wrap onto a layer", R"({"objects": [{"name": "A", "layer": 4294967296}]})",
                  {}, "A: layer: expected a layer name or 0..31"},
        LimitCase{"layer mask beyond 32 bits", menu(R"("mask": 8589934592)"), {},
                  "M: Menu.mask: expected a 32-bit layer mask"},
        LimitCase{"name too long", R"({"objects": [{"name": ")" + std::string(300, 'x') + R"("}]})", {},
                  "object 0: name: 300 bytes, more than the 256 a name may have"},
        LimitCase{"string field too long", menu(R"("label": ")" + std::string(20000, 's') + R"(")"), {},
                  "M: Menu.label: a string of 20000 bytes, more than the 10000 allowed"},
        LimitCase{"array field too long", menu(R"("moods": [)" + repeat(R"("Calm")", 20000) + "]"), {},
                  "M: Menu.moods: an array of 20000 elements, more than the 10000 a field may hold"},
        LimitCase{"too many components on one object",
                  R"({"objects": [{"name": "A", "components": [)" + repeat(R"({"type": "Recorder"})", 65) + "]}]}",
                  {}, "A: components: 65 components, more than the 64 an object may have"},
        LimitCase{"templates nested in templates too deep", R"({"objects": [{"template": "T0"}]})",
                  template_tree(70, 1), "templates nested in templates deeper than 64 levels"},
        LimitCase{"a template placed where its objects end up too deep",
                  children_down(5, R"({"template": "T0"})"), template_tree(59, 1),
                  "scenes/test.json: L4/L3/L2/L1/L0/(child 0): template \"T0\" placed here nests objects deeper than 64 levels"},
        LimitCase{"copies of templates beyond the objects a scene may hold", R"({"objects": [{"template": "T0"}]})",
                  template_tree(5, 10), "the scene holds more than 50000 objects"},
        LimitCase{"path tables beyond the values a scene may hold",
                  R"({"objects": [)" +
                      repeat(R"({"name": "Road", "components": [{"type": "PathCreator", "anchors": [[0, 0, 0], [99999, 0, 0]]}]})", 5) +
                      "]}",
                  {}, "the scene holds more than 4000000 values in component fields and path tables"},
        LimitCase{"path whose given controls make its table too large",
                  R"({"objects": [{"name": "Road", "components": [{"type": "PathCreator", "anchors": [[0, 0, 0], [1, 0, 0]],
                      "auto_controls": false, "controls": [[0, 0, 0], [1e9, 0, 0]]}]}]})",
                  {}, "Road: PathCreator: the path's table would hold up to 2e+10 vertices at vertex_spacing 0.1"},
        LimitCase{"file too large", R"({"objects": [)" + std::string(9u << 20, ' ') + "]}", {},
                  "scenes/test.json: 9437199 bytes, more than the 8 MiB a file may hold"},
        LimitCase{"errors beyond the limit summed up in one line",
                  R"({"objects": [)" + repeat(R"({"name": "A", "components": [{"type": "Nope"}]})", 300) + "]}", {},
                  "scenes/test.json: 200 more errors not listed (the first 100 are)"},
        LimitCase{"a long key cut short in its message",
                  R"({"objects": [{"name": "A", ")" + std::string(5000, 'k') + R"(": 1}]})", {},
                  "A: unknown key \"" + std::string(57, 'k') + "...\" (expected"}));

TEST(Loader, TemplatesNamedOnlyByOtherTemplatesAreLoadedAndChecked) {
    LoaderWorld t;
    // "Zed" names "Alpha", which sorts before it: Alpha must still be read, checked and built.
    t.dir.write("scenes/templates/Zed.json", R"({"name": "Zed", "components": [
      {"type": "Menu", "Menus": [null, null], "CarPrefab": "Alpha"}]})");
    // The scene names only Zed, Zed names Alpha and Alpha names Broken, each through a reference
    // field and not as a child. The loader has to follow such references from template to template
    // to reach the fault in the last one.
    t.dir.write("scenes/templates/Alpha.json", R"({"name": "Alpha", "components": [
      {"type": "Menu", "Menus": [null, null], "CarPrefab": "Broken"}]})");
    t.dir.write("scenes/templates/Broken.json", R"({"name": "Broken", "components": [{"type": "Recorder", "value": "x"}]})");
    auto load = t.parse(R"({"objects": [{"name": "M", "components": [
      {"type": "Menu", "Menus": [null, null], "CarPrefab": "Zed"}]}]})");
    ASSERT_FALSE(load.errors.empty());
    // The line names the template's own file and the object inside it, not the scene that led
    // there, so the reader knows which file to edit.
    EXPECT_NE(load.errors[0].find("scenes/templates/Broken.json: Broken: Recorder.value"), std::string::npos)
        << load.errors[0];
    // With only this file corrected the same scene must load, which shows that the wrong value was
    // the sole obstacle.
    t.dir.write("scenes/templates/Broken.json", R"({"name": "Broken"})");
    load = t.parse(R"({"objects": [{"name": "M", "components": [
      {"type": "Menu", "Menus": [null, null], "CarPrefab": "Zed"}]}]})");
    ASSERT_TRUE(load.data) << load.errors.front();
    t.world->set_active_scene(instantiate_scene(*t.world, *load.data, 1));
    go_live(*t.world, *t.world->active_scene());
    // Zed is not placed in the scene, so it is reached through M's field. The steps below walk the
    // chain on the template objects themselves, whose references must be resolved too.
    Object* zed = t.world->find("M")->get_component<Menu>()->CarPrefab.get();
    ASSERT_NE(zed, nullptr);
    Object* alpha = zed->get_component<Menu>()->CarPrefab.get();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->name(), "Alpha");
    EXPECT_NE(alpha->get_component<Menu>()->CarPrefab.get(), nullptr);
}

TEST(Loader, RequiredReferenceMustBeSet) {
    LoaderWorld t;
    struct Needs : Component {
        ObjectRef holdPoint;
    };
    // Registered in this test's own world, and before the first parse, which looks the type up by
    // name.
    t.world->types().add<Needs>("Needs").field("holdPoint", &Needs::holdPoint, {.required = true});
    auto missing = t.parse(R"({"objects": [{"name": "A", "components": [{"type": "Needs"}]}]})");
    ASSERT_FALSE(missing.errors.empty());
    EXPECT_NE(missing.errors[0].find("A: Needs.holdPoint: missing"), std::string::npos) << missing.errors[0];
    // Leaving the field out and writing null are separate faults with separate messages. Null is
    // accepted for references that are not marked as required, as in the recorders array of the
    // first test.
    auto null = t.parse(R"({"objects": [{"name": "A", "components": [{"type": "Needs", "holdPoint": null}]}]})");
    ASSERT_FALSE(null.errors.empty());
    EXPECT_NE(null.errors[0].find("a reference is required"), std::string::npos);
}

TEST(Loader, ReportsEveryErrorNotJustTheFirst) {
    LoaderWorld t;
    auto load = t.parse(R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]},
                                        {"name": "B", "components": [{"type": "Recorder", "value": true}]}]})");
    // The count is exact: the fault in A must not stop the check of B, and neither may cause a
    // follow-up error. It also shows that true is not taken as the integer 1.
    EXPECT_EQ(load.errors.size(), 2u);
}

// --- Scene swaps ------------------------------------------------------------------------------

struct SwapWorld : LoaderWorld {
    SwapWorld() {
        dir.write("scenes/zero.json", R"({"scene": "zero", "objects": [{"name": "Z", "components": [{"type": "Recorder", "log_updates": false}]}]})");
        dir.write("scenes/one.json", R"({"scene": "one", "objects": [{"name": "O", "components": [{"type": "Recorder", "log_updates": false}]}]})");
        dir.write("scenes/bad.json", R"({"scene": "bad", "objects": [{"name": "B", "components": [{"type": "Nope"}]}]})");
        // The position in the list is the build index: 0 is zero, 1 is one and 2 is bad, whose
        // JSON is well formed but names an unknown component type. Index 3 and up have no scene.
        world->scenes().set_build({"scenes/zero.json", "scenes/one.json", "scenes/bad.json"});
    }
};

TEST(Scenes, SynchronousLoadReplacesTheSceneBeforeTheNextFrame) {
    SwapWorld t;
    ASSERT_TRUE(t.world->scenes().load_now(0));
    t.step();
    // Throws away the lines of the first scene's creation and start, so that the next comparison
    // sees only the swap.
    t.take_log();
    t.world->scenes().load(1);
    EXPECT_EQ(t.world->active_scene()->name, "zero") << "the swap waits for the end of the frame";
    t.step();
    EXPECT_EQ(t.world->active_scene()->name, "one");
    // The old scene goes before the new one is created, both within one step. O.start is absent
    // because the swap comes at the end of the frame; it follows in the next step.
    EXPECT_EQ(t.take_log(), (Lines{"Z.destroy", "O.create"}));
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"O.start"}));
    t.world->scenes().reload();
    t.step();
    // A reload waits for the end of the frame as load does, and it destroys and rebuilds the
    // objects even though the scene is the same.
    EXPECT_EQ(t.take_log(), (Lines{"O.destroy", "O.create"}));
    EXPECT_EQ(t.world->scenes().active_build_index(), 1);
}

TEST(Scenes, AnIndexWithNoSceneOrAFailingSceneLeavesTheCurrentOne) {
    SwapWorld t;
    ASSERT_TRUE(t.world->scenes().load_now(0));
    // Empties the log so that log[0] below can only come from the failed load.
    t.take_log();
    t.world->scenes().load(7);
    t.step();
    EXPECT_EQ(t.world->active_scene()->name, "zero");
    auto log = t.take_log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("build index 7"), std::string::npos) << log[0];
    // This index exists, but its scene fails the check. The loader must find that out before it
    // touches the running scene, or there would be nothing left to keep.
    t.world->scenes().load(2);
    t.step();
    EXPECT_EQ(t.world->active_scene()->name, "zero");
    EXPECT_TRUE(t.world->log().contains("scenes/bad.json: B: Nope: unknown component type"));
    EXPECT_NE(t.world->find("Z"), nullptr);
}

TEST(Scenes, ASceneReplacedBeforeItsFirstFrameNeverStarts) {
    SwapWorld t;
    ASSERT_TRUE(t.world->scenes().load_now(0));
    // load_now swaps at once, with no step between, so Z is destroyed while its start is still
    // due. A start queue that kept it would reach for a destroyed object in the next step.
    ASSERT_TRUE(t.world->scenes().load_now(1));
    t.step();
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"Z.create", "Z.destroy", "O.create", "O.start"}));
    ASSERT_TRUE(t.world->scenes().load_now(0));
    t.step();
    // Here one step is enough for Z.start, unlike after load: load_now swaps before the frame
    // runs, so the new scene's starts fall into that same frame.
    EXPECT_EQ(t.take_log(), (Lines{"O.destroy", "Z.create", "Z.start"})) << "the start queue holds nothing stale";
}

TEST(Scenes, BackgroundLoadReportsProgressAndWaitsForActivation) {
    SwapWorld t;
    ASSERT_TRUE(t.world->scenes().load_now(0));
    auto op = t.world->scenes().load_async(1);
    // Must be set before the first step; otherwise the scene could become active as soon as it is
    // ready, and the progress would not stay at 0.9.
    op->allow_activation = false;
    std::vector<float> progress;
    for (int i = 0; i < 4; ++i) {
        t.step();
        progress.push_back(op->progress());
    }
    // The value 0.9 means loaded and waiting, and it holds for as long as activation is refused.
    // The floats are compared exactly, so the loader has to report these very constants and not a
    // computed fraction.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->is_done());
    EXPECT_EQ(t.world->active_scene()->name, "zero");
    op->allow_activation = true;
    // One step is enough once activation is allowed, as the loading itself was finished before.
    t.step();
    EXPECT_TRUE(op->is_done());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(t.world->active_scene()->name, "one");
}

}  // namespace
}  // namespace lt::test
