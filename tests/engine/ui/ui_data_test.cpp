// UI components written in scene data: every registered field reaches the component, and the stick's
// references are required.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_world.h"
#include "tests/support/temp_dir.h"

namespace lt::test {
namespace {

// Loads a scene from JSON text through the same steps as a project on disk, then inspects the
// components that come out. load() writes a build list and the scene into a temporary folder,
// points the scene manager at it and loads the scene, gathering load errors in the errors member.
// After a successful load, at() fetches a component by its object's path so that its fields can be
// compared with the text.
struct DataWorld : TestWorld {
    TempDir dir;
    std::vector<std::string> errors;
    DataWorld() : TestWorld(true) {}
    bool load(const std::string& scene) {
        dir.write("scenes/build.json", R"({"scenes": ["ui.json"]})");
        dir.write("scenes/ui.json", scene);
        world->scenes().set_assets(std::make_shared<Assets>(dir.str()));
        std::string why;
        // A broken build list is recorded as a failure of the test itself, so it cannot pass for
        // the scene error that a test may be expecting.
        if (!world->scenes().read_build_list(&why)) ADD_FAILURE() << why;
        // Index 0 is the one scene in the list written above. The result is false when the scene
        // does not load, with the reasons in errors.
        return world->scenes().load_now(0, &errors);
    }
    // Gives null both when nothing is at the path and when the object there lacks a component of
    // type T.
    template <class T>
    T* at(const std::string& path) {
        Object* o = world->find_path(path);
        return o ? o->get_component<T>() : nullptr;
    }
};

// References are written as paths and checked against the very objects they name. Buy's on_click
// names Canvas/Stick, which comes later in the text, so references have to be resolved once the
// objects exist and not while each one is read.
TEST(UiData, EveryComponentLoadsItsFields) {
    DataWorld t;
    ASSERT_TRUE(t.load(R"({"scene": "ui", "objects": [
      {"name": "EventSystem", "components": [{"type": "EventSystem", "drag_threshold": 4}]},
      {"name": "Sign", "components": [{"type": "Text3D", "text": "$300", "font_size": 20, "alignment": "lower_left"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "render_mode": "screen_camera", "sort_order": 3},
                                        {"type": "CanvasScaler", "match_width_or_height": 0.5}],
       "children": [
         {"name": "Bar", "components": [
            {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 0], "pivot": [0.5, 0], "size_delta": [0, 40]},
            {"type": "Image", "image_type": "filled", "fill_method": "radial", "fill_amount": 0.25, "sprite": "bar",
             "raycast_target": false},
            {"type": "Slider", "min_value": 1, "max_value": 3, "value": 2, "fill_rect": "Canvas/Bar/Fill"}],
          "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
         {"name": "Buy", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Button", "interactable": false, "target_graphic": "Canvas/Buy/Label",
             "on_click": [{"target": "Canvas/Stick", "method": "click"}]}],
          "children": [{"name": "Label", "components": [{"type": "RectTransform"},
            {"type": "Text", "text": "Buy", "color": [0, 0, 0], "font_size": 48, "alignment": "upper_right"}]}]},
         {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
            {"type": "Joystick", "dead_zone": 0.1, "axis_options": "vertical", "move_threshold": 2,
             "background": "Canvas/Stick/Base", "handle": "Canvas/Stick/Base/Knob"}],
          "children": [{"name": "Base", "components": [{"type": "RectTransform"}],
                        "children": [{"name": "Knob", "components": [{"type": "RectTransform"}]}]}]}
       ]}]})"))
        << testing::PrintToString(t.errors);

    EXPECT_FLOAT_EQ(t.at<EventSystem>("EventSystem")->drag_threshold, 4);
    EXPECT_EQ(t.at<Text3D>("Sign")->alignment, TextAlignment::lower_left);
    EXPECT_EQ(t.at<Canvas>("Canvas")->render_mode, RenderMode::screen_camera);
    EXPECT_FLOAT_EQ(t.at<CanvasScaler>("Canvas")->match_width_or_height, 0.5f);
    EXPECT_EQ(t.at<RectTransform>("Canvas/Bar")->anchor_max, vec2(1, 0));
    auto* bar = t.at<Image>("Canvas/Bar");
    EXPECT_EQ(bar->image_type, ImageType::filled);
    EXPECT_EQ(bar->fill_method, FillMethod::radial);
    // The slider on the same object stands halfway, 2 between 1 and 3, but it fills the child
    // named by fill_rect, so this image keeps the 0.25 from its own data.
    EXPECT_FLOAT_EQ(bar->shown_fill(), 0.25f);
    EXPECT_FALSE(bar->raycast_target);
    EXPECT_EQ(t.at<Slider>("Canvas/Bar")->fill_rect.get(), t.at<RectTransform>("Canvas/Bar/Fill"));
    auto* buy = t.at<Button>("Canvas/Buy");
    EXPECT_FALSE(buy->interactable);
    // The button's object has an Image of its own, but target_graphic takes precedence and leads
    // to the Text on the label.
    EXPECT_EQ(buy->graphic(), t.at<Text>("Canvas/Buy/Label"));
    // Fatal, because the next check indexes the first entry.
    ASSERT_EQ(buy->on_click.size(), 1u);
    EXPECT_EQ(buy->on_click[0].target.get(), t.world->find_path("Canvas/Stick"));
    EXPECT_EQ(t.at<Text>("Canvas/Buy/Label")->font_size, 48);
    EXPECT_EQ(t.at<Text>("Canvas/Buy/Label")->color, Color::black());
    auto* stick = t.at<Joystick>("Canvas/Stick");
    EXPECT_EQ(stick->axis_options, AxisOptions::vertical);
    EXPECT_EQ(stick->handle.get(), t.at<RectTransform>("Canvas/Stick/Base/Knob"));
}

// The stick has neither background nor handle, and the load must fail with an error instead of
// leaving an empty reference to be met during play.
TEST(UiData, AStickWithoutItsBaseDoesNotLoad) {
    DataWorld t;
    EXPECT_FALSE(t.load(R"({"scene": "ui", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]}]}]})"));
    ASSERT_FALSE(t.errors.empty());
    // The first error has to name the component and the field, so that whoever wrote the scene can
    // find the place.
    EXPECT_NE(t.errors.front().find("Joystick.background"), std::string::npos) << t.errors.front();
}

}  // namespace
}  // namespace lt::test
