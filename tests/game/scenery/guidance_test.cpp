// What guides a new player: captions that read as their button does, rows there only with what
// they act on, the first-move hint and the first pad's marker that go for good once done, a hint
// that keeps clear of labels, and the camera that frames the stage that stands.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/look/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/avatar/player_controller.h"
#include "game/base/store_keys.h"
#include "game/register_game.h"
#include "game/scenery/guidance.h"
#include "tests/support/test_world.h"

namespace game::test {
namespace {

struct GuideWorld : lt::test::TestWorld {
    GuideWorld() : TestWorld(lt::GameModule{&register_game_types}) {
        world->input().set_screen_size({1080, 1920});
    }
    void run(float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) world->step(1.0f / 60.0f);
    }
    PlayerController* avatar(lt::vec3 at = lt::vec3(0.0f)) {
        lt::Object* o = world->create_object("Avatar");
        o->transform().set_position(at);
        return o->add_component<PlayerController>();
    }
    lt::Object* canvas() {
        lt::Object* c = world->create_object("Canvas");
        c->add_component<lt::Canvas>();
        c->add_component<lt::CanvasScaler>();
        return c;
    }
};

TEST(LabelFollowsButton, ACaptionReadsWhiteOnAButtonInUseAndBlackOnALockedOne) {
    GuideWorld t;
    lt::Object* b = t.world->create_object("Buy");
    auto* button = b->add_component<lt::Button>();
    lt::Object* caption = t.world->create_object("Caption", b);
    auto* text = caption->add_component<lt::Text>();
    caption->add_component<LabelFollowsButton>()->button = button;
    for (bool usable : {true, false, true}) {
        button->interactable = usable;
        t.step();
        EXPECT_EQ(text->color, usable ? lt::Color::white() : lt::Color(0, 0, 0, 1)) << usable;
    }
}

TEST(ShowWhileActive, KeepsItsTargetWithTheWatchedObjectOrAgainstIt) {
    for (bool when_active : {true, false}) {
        SCOPED_TRACE(when_active);
        GuideWorld t;
        lt::Object* stall = t.world->create_object("Stall");
        stall->set_active(false);
        lt::Object* row = t.world->create_object("Row");
        auto* keeper = t.world->create_object("Keeper")->add_component<ShowWhileActive>();
        keeper->watched = stall;
        keeper->target = row;
        keeper->whenActive = when_active;
        for (bool open : {false, true, false}) {
            stall->set_active(open);
            t.step();
            EXPECT_EQ(row->active_self(), open == when_active) << "stall open " << open;
        }
    }
}

// The drag hint waits for play, gives way to the game's own hints, and goes for good once the
// avatar has walked its distance; standing still or turning does not end it.
TEST(HintUntilWalked, ShowsInPlayUntilTheAvatarHasWalkedAndNeverAgain) {
    GuideWorld t;
    PlayerController* player = t.avatar({1, 0, 1});
    lt::Object* hint = t.world->create_object("DragToWalk");
    lt::Object* other = t.world->create_object("TapHint");
    other->set_active(false);
    auto* h = t.world->create_object("Guide")->add_component<HintUntilWalked>();
    h->hint = hint;
    h->distance = 1.5f;
    h->waitFor = {other};
    t.step();
    EXPECT_FALSE(hint->active_self()) << "not before play";
    player->playerstate = PlayerState::Playing;
    t.step();
    EXPECT_TRUE(hint->active_self());
    other->set_active(true);
    t.step();
    EXPECT_FALSE(hint->active_self()) << "the game's own hint keeps the place";
    other->set_active(false);
    player->transform().set_position({2, 0, 1.9f});  // 1.35 away
    t.step();
    EXPECT_TRUE(hint->active_self());
    player->transform().set_position({1, 5, 2.6f});  // up does not count: 1.6 away on the ground
    t.step();
    EXPECT_FALSE(hint->active_self());
    player->transform().set_position({1, 0, 1});
    t.step(10);
    EXPECT_FALSE(hint->active_self()) << "once walked, never again";
    EXPECT_EQ(keys::HasWalked.get(t.store), 1) << "kept for the next launch";
}

// A returning player, whose store says the avatar has walked, is not taught to walk again.
TEST(HintUntilWalked, ALaunchAfterTheAvatarHasWalkedNeverShowsIt) {
    GuideWorld t;
    keys::HasWalked.set(t.store, 1);
    PlayerController* player = t.avatar({1, 0, 1});
    player->playerstate = PlayerState::Playing;
    lt::Object* hint = t.world->create_object("DragToWalk");
    auto* h = t.world->create_object("Guide")->add_component<HintUntilWalked>();
    h->hint = hint;
    h->distance = 1.5f;
    t.step(5);
    EXPECT_FALSE(hint->active_self());
}

TEST(MarkerUntilReached, GoesOnceTheAvatarHasBeenThereOrThePlaceHasGone) {
    struct Case {
        const char* name;
        bool reach, remove_place;
    };
    for (const Case& c : {Case{"reached", true, false}, Case{"place opened", false, true}}) {
        SCOPED_TRACE(c.name);
        GuideWorld t;
        PlayerController* player = t.avatar({0, 0, 6});
        lt::Object* pad = t.world->create_object("Pad");
        pad->transform().set_position({3, 0, 0});
        lt::Object* marker = t.world->create_object("Marker");
        auto* m = t.world->create_object("Guide")->add_component<MarkerUntilReached>();
        m->marker = marker;
        m->place = pad;
        m->radius = 1.0f;
        t.step();
        EXPECT_TRUE(marker->active_self());
        player->transform().set_position({3.5f, 0, 1.5f});  // 1.58 away: near, not there
        t.step();
        EXPECT_TRUE(marker->active_self());
        if (c.reach) player->transform().set_position({3.5f, 0, 0.5f});
        if (c.remove_place) t.world->destroy(pad);
        t.step(2);
        EXPECT_FALSE(marker->active_self());
        player->transform().set_position({0, 0, 6});
        t.step(3);
        EXPECT_FALSE(marker->active_self()) << "for the rest of the scene";
    }
}

// The finger slides to its offset and back within a period, and ends each period where it began.
TEST(SwipeMotion, SlidesThereAndBackOncePerPeriod) {
    GuideWorld t;
    lt::Object* c = t.canvas();
    lt::Object* finger = t.world->create_object("Finger", c);
    auto* rt = finger->add_component<lt::RectTransform>();
    rt->anchored_position = {-100, 50};
    auto* swipe = finger->add_component<SwipeMotion>();
    swipe->offset = {200, 0};
    swipe->period = 1.0f;
    t.run(0.5f);
    EXPECT_NEAR(rt->anchored_position.x, 100.0f, 2.0f) << "half a period: at the far end";
    EXPECT_NEAR(rt->anchored_position.y, 50.0f, 1e-4f);
    t.run(0.5f);
    EXPECT_NEAR(rt->anchored_position.x, -100.0f, 2.0f) << "a whole period: back at the start";
}

// The camera starts on the pose of the stage that stands and eases to the next one when it opens.
TEST(StageCamera, FramesTheLastStageThatStands) {
    GuideWorld t;
    lt::Object* stages[3];
    for (int i = 0; i < 3; ++i) {
        stages[i] = t.world->create_object("Stage" + std::to_string(i));
        stages[i]->set_active(i < 2);
    }
    lt::Object* cam = t.world->create_object("vcam1");
    auto* s = t.world->create_object("Framing")->add_component<StageCamera>();
    s->rig = cam;
    s->stages = {stages[0], stages[1], stages[2]};
    s->positions = {{0, 10, -8}, {0, 14, -11}, {0, 18, -15}};
    s->rotations = {{60, 0, 0}, {52, 0, 0}, {44, 0, 0}};
    s->sharpness = 4.0f;
    t.step();
    EXPECT_LT(glm::length(cam->transform().position() - lt::vec3(0, 14, -11)), 1e-4f) << "on the spot at the start";
    EXPECT_NEAR(cam->transform().euler_angles().x, 52.0f, 0.01f);
    stages[2]->set_active(true);
    t.run(0.1f);
    const float part = glm::length(cam->transform().position() - lt::vec3(0, 14, -11));
    EXPECT_GT(part, 0.1f);
    EXPECT_LT(part, glm::length(lt::vec3(0, 4, -4))) << "eased, not a jump";
    t.run(3.0f);
    EXPECT_LT(glm::length(cam->transform().position() - lt::vec3(0, 18, -15)), 0.01f);
    EXPECT_NEAR(cam->transform().euler_angles().x, 44.0f, 0.05f);
}

// A hint takes the first of its spots where it covers no label: a world label under the first spot
// sends it to the second; it stays there while free even once the first is free again, and moves
// on when something comes under it.
TEST(HintPlacer, TakesTheFirstSpotThatCoversNoLabel) {
    GuideWorld t;
    lt::Object* cam_object = t.world->create_object("Main Camera");
    cam_object->set_tag("MainCamera");
    cam_object->add_component<lt::Camera>();
    cam_object->transform().set_position({0, 0, -10});
    lt::Object* c = t.canvas();
    lt::Object* hint = t.world->create_object("Hint", c);
    auto* rt = hint->add_component<lt::RectTransform>();
    rt->anchor_min = rt->anchor_max = {0.5f, 0.0f};
    rt->size_delta = {600, 150};
    // A label on the screen's middle: the spot at 960 from the bottom covers it, 400 does not.
    lt::Object* sign = t.world->create_object("Sign");
    auto* label = sign->add_component<lt::Text3D>();
    label->text = "$500";
    label->font_size = 10;
    auto* placer = hint->add_component<HintPlacer>();
    placer->spots = {{0, 960}, {0, 400}, {0, 1600}};
    t.step();
    EXPECT_EQ(rt->anchored_position, lt::vec2(0, 400));
    sign->set_active(false);
    t.step();
    EXPECT_EQ(rt->anchored_position, lt::vec2(0, 400)) << "a free spot is kept";
    sign->set_active(true);
    sign->transform().set_position({0, -3.2f, 0});  // now under the second spot
    t.step();
    EXPECT_EQ(rt->anchored_position, lt::vec2(0, 960));
    // Another interface text counts as well.
    lt::Object* caption = t.world->create_object("Caption", c);
    auto* crt = caption->add_component<lt::RectTransform>();
    crt->anchor_min = crt->anchor_max = {0.5f, 0.0f};
    crt->anchored_position = {0, 960};
    crt->size_delta = {300, 60};
    caption->add_component<lt::Text>()->text = "Tap to play";
    t.step();
    EXPECT_EQ(rt->anchored_position, lt::vec2(0, 1600));
}

// The box a world label is taken to cover holds its text on the screen, wherever its alignment
// puts the text.
TEST(HintPlacer, AWorldLabelsBoxHoldsItsText) {
    struct Case {
        lt::TextAlignment alignment;
        float dx, dy;  // where the text lies from the object, in its own units (y up)
    };
    for (const Case& c : {Case{lt::TextAlignment::middle_center, 0, 0}, Case{lt::TextAlignment::upper_left, 1, -0.5f},
                          Case{lt::TextAlignment::lower_right, -1, 0.5f}}) {
        GuideWorld t;
        lt::Object* cam_object = t.world->create_object("Main Camera");
        cam_object->set_tag("MainCamera");
        cam_object->add_component<lt::Camera>();
        cam_object->transform().set_position({0, 0, -10});
        auto* label = t.world->create_object("Sign")->add_component<lt::Text3D>();
        label->text = "$500";
        label->font_size = 10;
        label->alignment = c.alignment;
        lt::vec2 min, max;
        ASSERT_TRUE(world_label_box(*label, {1080, 1920}, min, max));
        const lt::vec3 centre = lt::Camera::main(*t.world)->world_to_screen({c.dx, c.dy, 0}, {1080, 1920});
        EXPECT_LT(min.x, centre.x);
        EXPECT_GT(max.x, centre.x);
        EXPECT_LT(min.y, centre.y);
        EXPECT_GT(max.y, centre.y);
        cam_object->transform().set_position({0, 0, 10});  // the label behind the camera
        cam_object->transform().look_at({0, 0, 20});
        EXPECT_FALSE(world_label_box(*label, {1080, 1920}, min, max));
    }
}

}  // namespace
}  // namespace game::test
