// The event system: what lies under a point, and how fingers become presses, drags and clicks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/look/camera.h"
#include "engine/ui/press.h"
#include "tests/engine/ui/ui_world.h"

namespace lt::test {
namespace {

using Lines = std::vector<std::string>;

// Drives the event system with simulated fingers on a UI built in a test world. The raycast tests
// compare hit objects by name, topmost first, across canvases and within one. Later tests put
// fingers down, move and lift them, with frames stepped so that presses turn into clicks, drags
// and slider values. The last group calls press, which finds an object by name or path and either
// taps its centre or explains why it did not.
std::vector<std::string> hit_names(const std::vector<UiHit>& hits) {
    std::vector<std::string> out;
    for (const UiHit& h : hits) out.push_back(h.object->name());
    return out;
}

// Two overlay canvases over the centre of the screen; "Top", created after "Canvas", sorts higher.
struct Stack : UiWorld {
    // Member initialisers run after the base class is built, so "Canvas" already exists when this
    // one is made. That creation order decides the tie when the sort orders are equal.
    Object* top = make_canvas("Top", 1);
    Object* panel;
    Object* label;
    Object* later;
    Stack() {
        panel = image("Panel", canvas, {0, 0}, {1080, 1920});
        Object* button = image("Button", panel);
        label = box("Label", button, {0, 0}, {100, 50});
        // A box has no graphic of its own; the Text is what makes the label something a raycast
        // can hit.
        label->add_component<Text>()->text = "Buy";
        later = image("Later", canvas, {50, 0});
        image("Badge", top, {0, 0}, {50, 50});
    }
    Lines at(vec2 p) { return hit_names(EventSystem::current(*world)->raycast_all(p)); }
};

TEST(Raycast, TopmostFirstAcrossCanvasesAndWithinTheDrawOrder) {
    Stack t;
    // Within "Canvas", the later sibling comes before the whole Panel branch, and inside that
    // branch children come before their parents.
    EXPECT_EQ(t.at({540, 960}), (Lines{"Badge", "Later", "Label", "Button", "Panel"}));
    EXPECT_EQ(t.at({660, 960}), (Lines{"Later", "Panel"})) << "right of the button, inside the later sibling";
    EXPECT_EQ(t.at({5, 5}), (Lines{"Panel"}));
    EXPECT_EQ(t.at({-1, 960}), Lines{}) << "off the screen";
    // The right edge is exclusive: on a screen 1080 wide, x = 1080 is one pixel past the last.
    EXPECT_EQ(t.at({1080, 960}), Lines{}) << "off the screen";

    t.canvas->get_component<Canvas>()->sort_order = 2;
    EXPECT_EQ(t.at({540, 960}).front(), "Later") << "sort order before creation order";
    t.canvas->get_component<Canvas>()->sort_order = 1;
    EXPECT_EQ(t.at({540, 960}).front(), "Badge") << "equal sort order: the canvas created later is on top";
}

TEST(Raycast, SkipsInactiveDisabledAndNonTargetGraphics) {
    // Each change takes away the label alone, so all three cases expect the same four names, and
    // the button behind the label still gets its hit.
    const std::pair<const char*, std::function<void(Stack&)>> cases[] = {
        {"label not a raycast target", [](Stack& t) { t.label->get_component<Text>()->raycast_target = false; }},
        {"label inactive", [](Stack& t) { t.label->set_active(false); }},
        {"label's graphic disabled", [](Stack& t) { t.label->get_component<Text>()->set_enabled(false); }},
    };
    for (const auto& [name, change] : cases) {
        // A fresh world for each case, so that one change cannot hide the effect of the next.
        Stack t;
        change(t);
        EXPECT_EQ(t.at({540, 960}), (Lines{"Badge", "Later", "Button", "Panel"})) << name;
    }
    Stack t;
    t.top->get_component<Canvas>()->set_enabled(false);
    EXPECT_EQ(t.at({540, 960}).front(), "Later") << "a disabled canvas takes no hits";
    t.canvas->set_active(false);
    EXPECT_EQ(t.at({540, 960}), Lines{});
}

TEST(Raycast, WorldCanvasesComeAfterScreenCanvasesNearestFirst) {
    Stack t;
    Object* cam = t.world->create_object("Main Camera");
    cam->set_tag("MainCamera");
    cam->add_component<Camera>();
    // Far is made first, so creation order alone would put it ahead in one direction and Near in
    // the other; the depths of 20 and 10 give the expected order.
    for (auto [name, z] : {std::pair{"Far", 20.0f}, std::pair{"Near", 10.0f}}) {
        Object* board = t.world->create_object(name);
        board->transform().set_position({0, 0, z});
        board->add_component<Canvas>()->render_mode = RenderMode::world;
        board->add_component<RectTransform>()->size_delta = {4, 4};
        t.image(std::string(name) + "Sign", board, {0, 0}, {4, 4});
    }
    EXPECT_EQ(t.at({540, 960}), (Lines{"Badge", "Later", "Label", "Button", "Panel", "NearSign", "FarSign"}));
}

TEST(Raycast, PointerOverUiFollowsTheFingerAndIsFalseWithoutOne) {
    Stack t;
    EventSystem* events = EventSystem::current(*t.world);
    // With the full-screen panel out of the raycast, the corner at (5, 5) has nothing under it,
    // while the button and its label still cover the centre.
    t.panel->get_component<Image>()->raycast_target = false;
    t.later->set_active(false);
    t.top->set_active(false);
    EXPECT_FALSE(events->is_pointer_over_ui()) << "no finger down";
    t.down({5, 5});
    EXPECT_FALSE(events->is_pointer_over_ui(0));
    t.world->input().finger_down(1, {540, 960});
    t.step();
    // Finger 0 is still down in the empty corner, so each finger has to be judged by its own
    // position.
    EXPECT_TRUE(events->is_pointer_over_ui(1));
    EXPECT_FALSE(events->is_pointer_over_ui()) << "the pointer is the first finger";
    EXPECT_FALSE(events->is_pointer_over_ui(7));
}

// --- Clicks ------------------------------------------------------------------------------------

// Calls its operation by name from a button's on_click, writing to the log.
struct Counter : Component {
    void bump() { log().info(object().name() + ".bump"); }
};

struct Shop : UiWorld {
    Button* buy;
    Button* floor;  // a full-screen button under everything
    Object* label;
    Object* cover;
    Shop() {
        // The operation is registered by name because on_click stores a target object and a
        // string, not a function pointer.
        world->types().add<Counter>("Counter").method("bump", &Counter::bump);
        // Floor is created before Buy and so lies beneath it; its count shows when a tap falls
        // through.
        floor = button("Floor", canvas, {0, 0}, {1080, 1920});
        buy = button("Buy", canvas, {0, 0}, {300, 150});
        label = box("Label", &buy->object(), {0, 0}, {100, 50});
        label->add_component<Text>();
        cover = image("Cover", canvas, {0, 400}, {300, 150});  // later sibling: on top, 400 units up
        Object* counter = world->create_object("Till");
        counter->add_component<Counter>();
        buy->on_click.push_back(Call{counter, "bump"});
        buy->add_listener([this] { world->log().info("listener"); });
        // Throws away anything logged during setup, so the tests compare only what clicks write.
        take_log();
    }
};

struct ClickCase {
    const char* name;
    std::function<void(Shop&)> setup;
    vec2 press_at;       // pixels
    vec2 release_at;
    int buy_clicks;
    int floor_clicks;
};

class Clicks : public testing::TestWithParam<ClickCase> {};

TEST_P(Clicks, FireOnlyWhenTheFingerLiftsOverTheButtonItPressed) {
    const ClickCase& c = GetParam();
    Shop t;
    // Rows with nullptr hold an empty function, and calling that would throw.
    if (c.setup) c.setup(t);
    t.down(c.press_at);
    t.move(c.release_at);
    EXPECT_EQ(t.buy->clicks, 0) << "nothing fires before the finger lifts";
    t.up(c.release_at);
    EXPECT_EQ(t.buy->clicks, c.buy_clicks);
    EXPECT_EQ(t.floor->clicks, c.floor_clicks);
    // The expected log holds one pair of lines, which fits because a row asks for at most one
    // click on Buy.
    EXPECT_EQ(t.take_log(), c.buy_clicks ? (Lines{"Till.bump", "listener"}) : Lines{})
        << "bound operations first, then listeners";
}

constexpr vec2 kCentre{540, 960};
// Anchored positions grow upwards and pixels downwards: 400 units up from the centre is y = 960 -
// 400 = 560.
constexpr vec2 kCoverCentre{540, 560};
// Buy is 300 by 150 around the centre, so it spans x 390 to 690 and y 885 to 1035. This point is
// near a corner but still inside.
constexpr vec2 kBuyEdge{660, 1000};
// Outside Buy and Cover, over Floor alone.
constexpr vec2 kAside{100, 1700};
// A click needs press and release on the same button, so dragging between Buy and Floor counts for
// neither. A locked or disabled Buy still blocks Floor; only hiding its object lets the tap
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, Clicks,
    testing::Values(
        ClickCase{"ReleasedOverIt", nullptr, kCentre, kBuyEdge, 1, 0},
        ClickCase{"OnItsLabel", nullptr, kCentre, kCentre, 1, 0},  // the label is its child
        ClickCase{"ReleasedElsewhere", nullptr, kCentre, kAside, 0, 0},
        ClickCase{"PressedElsewhereReleasedOverIt", nullptr, kAside, kCentre, 0, 0},
        ClickCase{"NotInteractableSwallowsTheTap", [](Shop& t) { t.buy->interactable = false; }, kCentre, kCentre, 0, 0},
        ClickCase{"CoveredByALaterElement", [](Shop& t) { t.buy->get_component<RectTransform>()->anchored_position = {0, 400}; },
                  kCoverCentre, kCoverCentre, 0, 0},
        ClickCase{"CoverNotARaycastTarget",
                  [](Shop& t) {
                      // Puts Buy exactly under Cover, which still draws over it but no longer
                      // takes hits.
                      t.buy->get_component<RectTransform>()->anchored_position = {0, 400};
                      t.cover->get_component<Image>()->raycast_target = false;
                  },
                  kCoverCentre, kCoverCentre, 1, 0},
        ClickCase{"ComponentDisabledItsImageStillBlocks", [](Shop& t) { t.buy->set_enabled(false); }, kCentre, kCentre, 0, 0},
        ClickCase{"HiddenPassesToTheOneBelow", [](Shop& t) { t.buy->object().set_active(false); }, kCentre, kCentre, 0, 1}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(Clicks, AButtonHiddenWhileHeldDoesNotFire) {
    Shop t;
    t.down(kCentre);
    // Hidden between press and release, so the finger lifts over Floor, which was not the button
    // it pressed.
    t.buy->object().set_active(false);
    t.up(kCentre);
    t.buy->object().set_active(true);
    EXPECT_EQ(t.buy->clicks, 0);
    EXPECT_EQ(t.floor->clicks, 0) << "the press belonged to Buy";
    t.tap(kCentre);
    EXPECT_EQ(t.buy->clicks, 1) << "and the next tap works";
}

TEST(Clicks, AGoneTargetIsSkippedAndReportedOnce) {
    Shop t;
    t.world->destroy(t.world->find("Till"));
    // Lets the destruction of Till finish before the taps.
    t.step();
    t.tap(kCentre);
    t.tap(kCentre);
    EXPECT_EQ(t.buy->clicks, 2);
    const Lines log = t.take_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "listener"), 2) << "listeners still run";
    // Two taps, one report. The line has to name both the button's path and the operation, so that
    // a broken binding can be traced.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("Canvas/Buy") != std::string::npos &&
                                                              l.find("bump") != std::string::npos; }),
              1);
}

TEST(Clicks, TwoFingersPressTwoButtonsIndependently) {
    Shop t;
    Button* other = t.button("Other", t.canvas, {0, -600});
    const vec2 other_at = t.centre(&other->object());
    t.world->input().finger_down(0, kCentre);
    t.world->input().finger_down(1, other_at);
    t.step();
    EXPECT_EQ(EventSystem::current(*t.world)->pressed_object(0), &t.buy->object());
    EXPECT_EQ(EventSystem::current(*t.world)->pressed_object(1), &other->object());
    // The fingers lift in the opposite order to their numbers, and each release must click its own
    // button and leave the other press held.
    t.up(other_at, 1);
    EXPECT_EQ(other->clicks, 1);
    EXPECT_EQ(t.buy->clicks, 0);
    t.up(kCentre, 0);
    EXPECT_EQ(t.buy->clicks, 1);
}

// --- Handlers ----------------------------------------------------------------------------------

struct Pad : Component, PointerHandler {
    std::vector<std::string> events;
    void on_pointer_down(const PointerEvent& e) override { note("down", e); }
    void on_drag(const PointerEvent& e) override { note("drag", e); }
    void on_pointer_up(const PointerEvent& e) override { note("up", e); }
    void on_pointer_click(const PointerEvent& e) override { note("click", e); }
    void note(const char* what, const PointerEvent& e) {
        // Positions are cut to whole pixels, which makes the events easy to compare as text.
        events.push_back(std::string(what) + " " + std::to_string(int(e.position.x)) + "," + std::to_string(int(e.position.y)));
    }
};

TEST(Handlers, DownThenDragsPastTheThresholdThenUpWherever) {
    UiWorld t;
    t.world->types().add<Pad>("Pad");
    Object* area = t.image("Area", t.canvas, {0, 0}, {400, 400});
    Pad* pad = area->add_component<Pad>();
    Object* knob = t.box("Knob", area, {0, 0}, {50, 50});
    knob->add_component<Image>();  // a hit on the child goes to the pad
    t.down({540, 960});
    t.move({545, 960});  // inside the 10-pixel threshold
    // Now 20 pixels from the press point, past the threshold, so this is the first move reported
    // as a drag.
    t.move({560, 960});
    t.step();            // held still: no drag
    t.move({900, 960});  // off the area: drags keep coming
    // Lifting off the area still sends the up event to the pad that was pressed, but no click.
    t.up({900, 960});
    EXPECT_EQ(pad->events, (Lines{"down 540,960", "drag 560,960", "drag 900,960", "up 900,960"}));

    pad->events.clear();
    t.tap({600, 1000});
    // A tap without movement reports no drag, and the click comes after the up.
    EXPECT_EQ(pad->events, (Lines{"down 600,1000", "up 600,1000", "click 600,1000"}));
}

TEST(Slider, PressAndDragSetTheValueAlongItsTrackAndVisualsFollow) {
    UiWorld t;
    Object* bar = t.image("Bar", t.canvas, {0, 0}, {400, 40});
    auto* slider = bar->add_component<Slider>();
    slider->min_value = 10;
    slider->max_value = 20;
    Object* fill = t.image("Fill", bar);
    // The fill is sized by its anchors alone: with a size delta of zero, its right edge sits at
    // anchor_max.x, the slider's fraction of the range.
    fill->get_component<RectTransform>()->anchor_min = {0, 0};
    fill->get_component<RectTransform>()->size_delta = {0, 0};
    slider->fill_rect = fill->get_component<RectTransform>();
    std::vector<float> heard;
    slider->add_listener([&](float v) { heard.push_back(v); });

    // The bar is 400 wide around x = 540, so it starts at 340. (440 - 340) / 400 = 0.25, and 10 +
    // 0.25 * (20 - 10) = 12.5.
    t.down({440, 960});  // a quarter of the way along
    EXPECT_FLOAT_EQ(slider->value, 12.5f);
    t.move({1000, 960});  // past the right end
    EXPECT_FLOAT_EQ(slider->value, 20.0f);
    t.up({1000, 960});
    // One call for the press and one for the drag; lifting the finger does not report the value
    // again.
    EXPECT_EQ(heard, (std::vector<float>{12.5f, 20.0f}));
    EXPECT_FLOAT_EQ(fill->get_component<RectTransform>()->anchor_max.x, 1.0f);

    slider->value = 15;  // game code writes the field; the fill follows before drawing
    t.step();
    // (15 - 10) / (20 - 10) = 0.5.
    EXPECT_FLOAT_EQ(fill->get_component<RectTransform>()->anchor_max.x, 0.5f);
    slider->value = 99;
    t.step();
    EXPECT_FLOAT_EQ(slider->value, 20.0f) << "clamped into the range";

    slider->interactable = false;
    // Without the lock, this tap would set 12.5 again.
    t.tap({440, 960});
    EXPECT_FLOAT_EQ(slider->value, 20.0f);
}

// --- Press -------------------------------------------------------------------------------------

TEST(Press, TapsTheCentreOfTheNamedObjectThroughTheEventSystem) {
    Shop t;
    std::string why;
    ASSERT_EQ(press(*t.world, "Canvas/Buy", &why), PressResult::tapped) << why;
    // The steps let the tap play out; press only reports that it was accepted, and the click is
    // counted afterwards.
    t.step(2);
    EXPECT_EQ(t.buy->clicks, 1);
    ASSERT_EQ(press(*t.world, "Label", &why), PressResult::tapped) << why;
    t.step(2);
    EXPECT_EQ(t.buy->clicks, 2) << "by a unique name; the label's tap is the button's";
    EXPECT_EQ(t.floor->clicks, 0);
}

// A press that a finger could not make does nothing at all: it never lands on what lies beneath.
TEST(Press, AHiddenLockedCoveredOrOffScreenTargetIsNotTapped) {
    struct Case {
        const char* name;
        std::function<void(Shop&)> setup;
        const char* target;
        // The full text that press writes to why, compared exactly, so a change of wording there
        // must be made here too.
        std::string reason;
    };
    // Label rows show that a child takes the state of the button around it. In the last row, 1400
    // units up puts the centre at y = 960 - 1400 = -440.
    const Case cases[] = {
        {"hidden button over another", [](Shop& t) { t.buy->object().set_active(false); }, "Buy", "it is hidden"},
        {"a part of a hidden button", [](Shop& t) { t.buy->object().set_active(false); }, "Label", "it is hidden"},
        {"its canvas switched off", [](Shop& t) { t.canvas->get_component<Canvas>()->set_enabled(false); }, "Buy",
         "it is hidden"},
        {"not interactable", [](Shop& t) { t.buy->interactable = false; }, "Buy", "it is not interactable"},
        {"the label of a locked button", [](Shop& t) { t.buy->interactable = false; }, "Label",
         "it is not interactable"},
        {"under an image", [](Shop& t) { t.cover->get_component<RectTransform>()->anchored_position = {0, 0}; }, "Buy",
         "it is covered by Canvas/Cover"},
        {"under another button",
         [](Shop& t) { t.button("Over", t.canvas, {0, 0}, {80, 80}); }, "Buy", "it is covered by Canvas/Over"},
        {"off the screen", [](Shop& t) { t.buy->get_component<RectTransform>()->anchored_position = {0, 1400}; },
         "Buy", "its centre is off the screen"},
    };
    for (const Case& c : cases) {
        Shop t;
        c.setup(t);
        std::string why;
        EXPECT_EQ(press(*t.world, c.target, &why), PressResult::did_nothing) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        EXPECT_EQ(t.world->input().touch_count(), 0u) << c.name << ": no finger came down";
        // Gives a tap that was wrongly queued time to land before the clicks are counted.
        t.step(2);
        EXPECT_EQ(t.buy->clicks, 0) << c.name;
        EXPECT_EQ(t.floor->clicks, 0) << c.name << ": the button beneath was not pressed";
    }
}

TEST(Press, NamesTheTargetWhenItIsMissingAmbiguousOrNotUi) {
    Shop t;
    // The two Twins have different parents, so a full path could tell them apart. The two Same
    // objects are siblings, so even their path is ambiguous.
    t.box("Twin", t.canvas);
    t.box("Twin", &t.buy->object());
    t.box("Same", t.canvas);
    t.box("Same", t.canvas);
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Canvas/Nope", {"no object at path \"Canvas/Nope\""}},
        {"Nope", {"no object named \"Nope\""}},
        {"Twin", {"\"Twin\" names 2 objects", "Canvas/Twin", "Canvas/Buy/Twin"}},
        {"Canvas/Same", {"\"Canvas/Same\" names 2 objects"}},
        {"Till", {"not a UI object"}},
    };
    for (const auto& [target, parts] : cases) {
        std::string why;
        EXPECT_EQ(press(*t.world, target, &why), PressResult::no_target) << target;
        // Looks for parts of the message, because an ambiguous name also lists the path of each
        // match.
        for (const auto& part : parts) EXPECT_NE(why.find(part), std::string::npos) << why;
    }
    EXPECT_EQ(t.world->input().touch_count(), 0u);
    t.step();
    // Checked again after a frame, in case a finger was queued and not put down at once.
    EXPECT_EQ(t.world->input().touch_count(), 0u) << "no tap was made";
}

}  // namespace
}  // namespace lt::test
