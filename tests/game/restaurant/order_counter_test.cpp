// The serving counter's dragged items: the drop check that snaps an item into its tray slot or sends
// it home with a sound, the slots' memory, and the faults of a scene that does not fit.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/tween/tweens.h"
#include "game/flow/sound_manager.h"
#include "game/restaurant/order_check.h"
#include "game/restaurant/order_control.h"
#include "game/restaurant/order_point.h"
#include "game/restaurant/tray.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

// Well outside the tray, which ends at x 1.5, so an item waiting here has no tray within its check
// radius of 0.2.
const lt::vec3 kHome{5, 0, 0};
const lt::vec3 kOnTray{0, 0, -0.8f};  // on the tray, away from its slots

// A tray with three slots, an order point that holds the wishes, and a sound manager. There is no
// drag controller: tests set items down directly and use fingers just to say whether an item is
// still held. A kind k goes with wish k and with slot index k - 1.
struct DropWorld : RestaurantWorld {
    int tray_layer = *world->layers().intern("TrayLayer");
    int item_layer = *world->layers().intern("Item");
    lt::Object* first_item = nullptr;  // an item made before the tray, so the probe lists it first
    lt::Object* tray_object = nullptr;
    Tray* tray = nullptr;
    // Same order as tray->OrderPoints, so checks[i] belongs to the slot at index i.
    OrderCheck* checks[3] = {};
    OrderPoint* point = world->create_object("OrderPoint")->add_component<OrderPoint>();

    // slot_triggers: each slot has a trigger volume of its own; without, as the shipped tray, only
    // the drop check fills a slot.
    explicit DropWorld(bool item_before_tray = false, bool slot_triggers = true) {
        if (item_before_tray) {
            first_item = world->create_object("Other");
            first_item->set_tag("Order");
            // Given the tray's layer so that the probe's mask lets it through; its tag tells it
            // apart from the tray.
            first_item->set_layer(tray_layer);
            first_item->transform().set_position(kOnTray);
            first_item->add_component<lt::SphereCollider>()->radius = 0.1f;
        }
        lt::Object* sound_object = world->create_object("SoundManager");
        sound_object->add_component<lt::AudioSource>();
        // The clip name refusals() counts by; the two must stay the same.
        sound_object->add_component<SoundManager>()->audio8 = "coin";

        tray_object = world->create_object("Tray");
        tray_object->set_tag("Tray");
        tray_object->set_layer(tray_layer);
        auto* box = tray_object->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        // Reaches from -1.5 to 1.5 in x, -0.6 to 0.6 in y and -1 to 1 in z, so kOnTray at z -0.8
        // is inside it but well away from the slots at z 0.
        box->size = {3, 1.2f, 2};
        tray = tray_object->add_component<Tray>();
        tray->TrayCheck = world->create_object("TrayCheck", tray_object);
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Slot" + std::to_string(i + 1);
            // Slots at x -1, 0 and 1. The tray stands at the origin, so local and world positions
            // of a slot are equal.
            const lt::vec3 at{static_cast<float>(i - 1), 0.5f, 0};
            lt::Object* slot = slot_triggers ? trigger(name, "OrderPos", at, {0.3f, 0.3f, 0.3f}, tray_object)
                                             : world->create_object(name, tray_object);
            if (!slot_triggers) {
                slot->set_tag("OrderPos");
                slot->transform().set_position(at);
            }
            checks[i] = slot->add_component<OrderCheck>();
            // The order of insertion matters: an item of kind k is expected in the entry at k - 1.
            tray->OrderPoints.push_back(slot);
        }
    }

    // The kind is not checked, so a test can pass one out of range. It is also part of the name,
    // which is how a warning such as "Item4: ..." can be matched.
    OrderControl* item(int kind, lt::vec3 at = kHome) {
        lt::Object* o = world->create_object("Item" + std::to_string(kind));
        o->set_tag("Order");
        o->set_layer(item_layer);
        o->transform().set_position(at);
        o->add_component<lt::SphereCollider>()->radius = 0.1f;
        auto* c = o->add_component<OrderControl>();
        c->OrderType = kind;
        c->TrayCheck = world->create_object("Check", o);
        c->TrayCheckRadius = 0.2f;
        // Items made here are on the item layer, which this mask leaves out, so they do not show
        // up in each other's checks.
        c->whatIsTray.bits = 1u << tray_layer;
        return c;
    }
    // Puts the item on the tray at once, its return tweens ended.
    void place(OrderControl* c, lt::vec3 at = kOnTray) {
        // Has to come first: a return tween still running would overwrite the new position on the
        // next frame.
        lt::kill_tweens(c->object());
        c->transform().set_position(at);
    }
    // Counts the refusal sounds since the world was made, from what the null backend recorded, and
    // checks the volume of each on the way. The cast to a reference throws if the world uses
    // another backend.
    std::size_t refusals() const {
        std::size_t n = 0;
        for (const auto& p : dynamic_cast<lt::NullAudioBackend&>(world->system<lt::AudioSystem>()->backend()).played())
            if (p.clip == "coin") {
                EXPECT_FLOAT_EQ(p.volume, 1.0f);
                ++n;
            }
        return n;
    }
    static float distance(const OrderControl* c, lt::vec3 to) {
        return glm::distance(c->transform().position(), to);
    }
};

// The wanted item is parented to its slot within two frames, while the wish is cleared later. Kind
// 3 has a rest position of its own, 0.05 below the slot.
TEST(OrderDrop, AWantedItemSnapsIntoItsSlotAndTheOrderDropsTheWishHalfASecondLater) {
    struct Row {
        int kind;
        lt::vec3 local;
    };
    for (const Row& row : {Row{1, {0, 0, 0}}, Row{2, {0, 0, 0}}, Row{3, {0, -0.05f, 0}}}) {
        SCOPED_TRACE(row.kind);
        DropWorld t;
        // Pointers to the three flags, so a kind can pick its wish by index: kind 2 uses wish[1],
        // which is order2.
        bool* wish[] = {&t.point->order1, &t.point->order2, &t.point->order3};
        *wish[row.kind - 1] = true;
        OrderControl* c = t.item(row.kind);
        // The item needs one frame at kHome before it is moved; that is when it notes where home
        // is.
        t.step();
        EXPECT_EQ(c->startPos, kHome) << "home is where it stood at scene start";
        t.place(c);
        t.step(2);
        lt::Object* slot = t.tray->OrderPoints[row.kind - 1].get();
        ASSERT_EQ(c->transform().parent(), slot);
        EXPECT_NEAR(glm::distance(c->transform().local_position(), row.local), 0.0f, 1e-5f);
        EXPECT_TRUE(t.checks[row.kind - 1]->isFull);
        // One, although in this world both the drop check and the slot's own trigger can fill the
        // slot.
        EXPECT_EQ(t.checks[row.kind - 1]->orderBackCount, 1);
        EXPECT_TRUE(c->isTarget) << "it entered a slot tagged OrderPos";
        EXPECT_TRUE(*wish[row.kind - 1]) << "not at once";
        // Goes past the half second. With the wish gone the item would now be unwanted, so the
        // checks below show that a seated item is not judged again.
        t.step(40);
        EXPECT_FALSE(*wish[row.kind - 1]);
        EXPECT_EQ(c->transform().parent(), slot) << "a target stays in its slot";
        EXPECT_NEAR(glm::distance(c->transform().local_position(), row.local), 0.0f, 1e-5f);
        EXPECT_EQ(t.refusals(), 0u);
    }
}

// No wish is set, so the item is refused on its first frame on the tray: it plays the sound,
// raises the guard for its kind and starts the flight home.
TEST(OrderDrop, AnUnwantedItemFliesHomeWithOneSoundPerSecond) {
    DropWorld t;
    OrderControl* c = t.item(1);
    t.step();
    t.place(c);
    t.step();
    EXPECT_EQ(t.refusals(), 1u);
    EXPECT_EQ(c->Sound1, 1);
    // The whole way is about 5.06. Half of it leaves about 2.53, under the limit of 3.04; a flight
    // at constant speed would still be about 4.5 away and fail.
    t.step(6);
    // Exponential ease-out covers about half the way in the first tenth of the second.
    EXPECT_LT(DropWorld::distance(c, kHome), 0.6f * glm::distance(kOnTray, kHome));
    t.step(70);
    EXPECT_NEAR(DropWorld::distance(c, kHome), 0.0f, 1e-4f);
    EXPECT_EQ(c->transform().parent(), nullptr);

    // Within the second the guard holds the sound off; after it a refusal sounds again.
    DropWorld u;
    OrderControl* d = u.item(2);
    u.step();
    u.place(d);
    u.step();
    // 1 + 20 + 3 = 24 frames after the first refusal the second has not passed, so putting the
    // item back adds no sound.
    u.step(20);
    u.place(d);
    u.step(3);
    EXPECT_EQ(u.refusals(), 1u);
    // Takes the total past the second, after which the guard for kind 2 is back at 0 and the next
    // refusal can be heard.
    u.step(60);
    EXPECT_EQ(d->Sound2, 0);
    u.place(d);
    u.step(2);
    EXPECT_EQ(u.refusals(), 2u);
}

// Each item has a home on its own side, so the check at the end also shows that the second one
// flew to its own place and not to the first one's.
TEST(OrderDrop, AFullSlotSendsTheNextItemOfItsKindHome) {
    DropWorld t;
    t.point->order2 = true;
    OrderControl* first = t.item(2);
    OrderControl* second = t.item(2, {-5, 0, 0});
    t.step();
    t.place(first);
    // Long enough for the wish to be dropped as well, which is why the test sets it again below.
    t.step(40);
    ASSERT_TRUE(t.checks[1]->isFull);
    t.point->order2 = true;  // even while the order still wants it
    t.place(second);
    // Covers the one-second flight home.
    t.step(80);
    EXPECT_EQ(second->transform().parent(), nullptr);
    EXPECT_NEAR(DropWorld::distance(second, {-5, 0, 0}), 0.0f, 1e-4f);
    EXPECT_EQ(t.refusals(), 0u) << "a full slot sends home silently";
}

// With no trigger volumes, filling a slot is left to the drop check. An item held over the slots
// must mark none of them; an item let go in one must fill it and stay there.
TEST(OrderDrop, WithoutSlotTriggersTheItemPutInASlotFillsItAndStaysTheItemCarriedOverItMarksNothing) {
    DropWorld t(false, false);
    t.point->order1 = true;
    OrderControl* served = t.item(1);
    OrderControl* carried = t.item(2, {-5, 0, 0});
    OrderControl* more = t.item(1, {-6, 0, 0});
    t.step();
    // Carried across every slot with one finger down.
    t.world->input().finger_down(0, {100, 100});
    // The item is set on each slot's exact position for three frames with the finger down, the
    // closest a carried item can come without being dropped.
    for (int i = 0; i < 3; ++i) {
        t.place(carried, t.tray->OrderPoints[static_cast<std::size_t>(i)].get()->transform().position());
        t.step(3);
    }
    // Moved off the tray before the finger lifts, so the release itself does not count as a drop
    // on the tray.
    t.place(carried, {9, 0, 0});
    t.world->input().finger_up(0, {100, 100});
    t.step(2);
    for (const OrderCheck* check : t.checks) EXPECT_FALSE(check->isFull) << "brushed, not filled";

    // No finger is down, so this counts as letting the item go right on slot 1, at (-1, 0.5, 0).
    t.place(served, t.tray->OrderPoints[0].get()->transform().position());
    t.step(2);
    ASSERT_EQ(served->transform().parent(), t.tray->OrderPoints[0].get());
    EXPECT_TRUE(t.checks[0]->isFull);
    EXPECT_EQ(t.checks[0]->orderBackCount, 1);
    // There is no volume for the item to enter here, so it is the drop check that has to make it a
    // target.
    EXPECT_TRUE(served->isTarget);
    t.step(90);  // the wish is gone after half a second; a refusal would have flown it home by now
    EXPECT_FALSE(t.point->order1);
    EXPECT_EQ(served->transform().parent(), t.tray->OrderPoints[0].get());
    EXPECT_NEAR(glm::length(served->transform().local_position()), 0.0f, 1e-5f);
    EXPECT_EQ(t.refusals(), 0u);

    // The next of its kind finds the slot full and goes home, silently, even while it is wanted.
    t.point->order1 = true;
    t.place(more);
    t.step(80);
    EXPECT_EQ(more->transform().parent(), nullptr);
    EXPECT_NEAR(DropWorld::distance(more, {-6, 0, 0}), 0.0f, 1e-4f);
    EXPECT_EQ(served->transform().parent(), t.tray->OrderPoints[0].get());
    EXPECT_EQ(t.refusals(), 0u);
}

// Exactly one finger means the item is still held. None, or two, means it is let go and may be
// judged.
TEST(OrderDrop, OnlyAnItemLetGoActsAndTwoFingersCountAsNone) {
    DropWorld t;
    t.point->order1 = true;
    OrderControl* c = t.item(1);
    t.step();
    // Down before the item is placed, so there is no frame in which it lies on the tray unheld.
    t.world->input().finger_down(0, {100, 100});
    t.place(c);
    t.step(30);
    EXPECT_EQ(c->transform().parent(), nullptr) << "one finger down: still dragged";
    EXPECT_TRUE(t.point->order1);
    // The first finger stays down; going from one to two is enough to make the drop happen.
    t.world->input().finger_down(1, {300, 100});
    t.step(2);
    EXPECT_EQ(c->transform().parent(), t.tray->OrderPoints[0].get());
}

// The other item lies at the very spot where this one is put. While it heads the probe's list the
// drop is neither taken nor refused, so the item stays where it is and the wish stays set.
TEST(OrderDrop, AnotherItemListedBeforeTheTrayHoldsTheCheckOff) {
    DropWorld t(true);
    t.point->order1 = true;
    OrderControl* c = t.item(1);
    t.step();
    t.place(c);
    t.step(60);
    EXPECT_EQ(c->OrderPosCount, 1);
    EXPECT_EQ(c->transform().parent(), nullptr);
    EXPECT_NEAR(DropWorld::distance(c, kOnTray), 0.0f, 1e-5f);
    EXPECT_TRUE(t.point->order1);
    // The item is not placed again after this: the check runs on while it lies there, and takes it
    // once the tray comes first.
    t.world->destroy(t.first_item);
    t.step(2);
    EXPECT_EQ(c->transform().parent(), t.tray->OrderPoints[0].get()) << "the tray is reached once it is first";
}

// Each row has one fault in a scene that would otherwise accept kind 1. The item must stay
// unparented, with a single warning though the check has 30 frames to repeat it.
TEST(OrderDrop, ASceneThatDoesNotFitIsSkippedAndSaidOnce) {
    struct Row {
        const char* what;
        int kind;
        bool drop_slot_check;
        bool drop_order_point;
        const char* warning;
    };
    for (const Row& row : {Row{"kind out of range", 4, false, false, "Item4: OrderControl.OrderType 1 to 3"},
                           Row{"kind zero", 0, false, false, "Item0: OrderControl.OrderType 1 to 3"},
                           Row{"slot without OrderCheck", 1, true, false,
                               "Item1: OrderControl.OrderCheck (on Slot1)"},
                           Row{"no order point", 1, false, true, "Item1: OrderControl.OrderPoint"}}) {
        SCOPED_TRACE(row.what);
        DropWorld t;
        // Must come before the two destroy calls, as the order point may be gone after them.
        t.point->order1 = true;
        // Removes the component and leaves the slot object in place; t.checks[0] is not to be used
        // after this.
        if (row.drop_slot_check) t.world->destroy(t.checks[0]);
        if (row.drop_order_point) t.world->destroy(&t.point->object());
        OrderControl* c = t.item(row.kind);
        t.step();
        t.place(c);
        t.step(30);
        EXPECT_EQ(c->transform().parent(), nullptr);
        EXPECT_EQ(t.warnings(), (std::vector<std::string>{row.warning}));
    }
}

// The item is seated at once, but the wish is cleared by a delayed step. The order point is
// destroyed in between, and that step must cope with it being gone while the item keeps its slot.
TEST(OrderDrop, AnOrderPointGoneBeforeTheHalfSecondIsLeftAlone) {
    DropWorld t;
    t.point->order3 = true;
    OrderControl* c = t.item(3);
    t.step();
    t.place(c);
    t.step(2);
    ASSERT_EQ(c->transform().parent(), t.tray->OrderPoints[2].get());
    t.world->destroy(&t.point->object());
    t.step(60);
    EXPECT_EQ(c->transform().parent(), t.tray->OrderPoints[2].get());
}

TEST(OrderDrop, DestroyingAnItemEndsItsTweens) {
    DropWorld t;
    OrderControl* c = t.item(1);
    t.step();
    t.place(c);
    t.step();
    // Taken now, because c is gone along with its object after the destroy.
    lt::Object* item = &c->object();
    // Makes sure a flight home is under way; without one, the zero below would prove nothing.
    ASSERT_TRUE(lt::find_tweens(*t.world)->is_tweening(*item));
    t.world->destroy(item);
    t.step();
    EXPECT_EQ(lt::find_tweens(*t.world)->running(), 0u);
}

// Tests the slot's own trigger with a plain object that has no OrderControl, so no drop check
// takes part.
TEST(OrderCheckSlot, OnlyAnItemFillsTheSlot) {
    DropWorld t;
    lt::Object* other = t.world->create_object("Other");
    other->set_tag("Untagged");
    other->add_component<lt::SphereCollider>()->radius = 0.1f;
    other->transform().set_position({-1, 0.5f, 0});
    t.step(3);
    EXPECT_FALSE(t.checks[0]->isFull);
    // Retagged and moved away, with frames in between, so that coming back is a new entry into the
    // volume.
    other->set_tag("Order");
    other->transform().set_position({9, 9, 9});
    t.step(2);
    other->transform().set_position({-1, 0.5f, 0});
    t.step(3);
    EXPECT_TRUE(t.checks[0]->isFull);
    other->transform().set_position({9, 9, 9});
    t.step(3);
    EXPECT_TRUE(t.checks[0]->isFull) << "never cleared";
    EXPECT_EQ(t.checks[0]->orderBackCount, 1);
}

}  // namespace
}  // namespace game::test
