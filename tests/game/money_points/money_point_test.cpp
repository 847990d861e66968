// Money points: the settling time, the pay-in steps, what the label and bar show, opening, what is
// left after leaving, the guards on odd and negative prices, and the coin flight.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "game/avatar/player_controller.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/register_game.h"
#include "game/restaurant/money_point.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// Puts an avatar on a money point and follows the payment from the wallet into the stored price,
// the label and the bar, up to the opening of the ride. PointWorld builds the scene without
// running a frame, so a test can still change it. Most tests then step once to start the point,
// move the avatar in, wait 42 frames for the settling and watch the price fall. The store carries
// both money and price, which is why they can be read after the point has been destroyed.
constexpr lt::vec3 kAway{0, 0, -10};

// A point at the origin (a 3 x 2 x 3 trigger, the standing zone of radius 1.5 at its centre) with
// its label, a world-canvas bar starting empty and the ride it opens; the avatar starts away from it.
// The label and the bar stand beside the point, so they can still be read once it is gone.
struct PointWorld : lt::test::TestWorld {
    lt::Object* avatar;
    PlayerController* pc;
    lt::Object* point;
    MoneyPoint* mp;
    lt::Text3D* label;
    lt::Image* bar;
    lt::Object* ride;
    ScoreManager* wallet;
    int player_layer;

    // price: the stored remaining price of "Luna02", or absent.
    PointWorld(std::optional<int> price, int money) : TestWorld(lt::GameModule{&register_game_types}) {
        // An absent price leaves the key unwritten, so a point that was never priced can be tested
        // apart from one stored as 0.
        if (price) store.set_int("Luna02", *price);
        store.set_int("Money", money);
        wallet = world->create_object("Wallet")->add_component<ScoreManager>();
        lt::Object* sound_object = world->create_object("SoundManager");
        sound_object->add_component<lt::AudioSource>();
        auto* sound = sound_object->add_component<SoundManager>();
        // These clip names are what the tests look for among the played sounds: "coin" for a
        // landing and "fanfare" for an opening.
        sound->audio6 = "coin";
        sound->audio7 = "fanfare";

        player_layer = *world->layers().intern("Player");
        avatar = world->create_object("Avatar");
        // The avatar has both the Player tag and the Player layer; a cart with the layer alone is
        // used below to show that this is not enough.
        avatar->set_tag("Player");
        avatar->set_layer(player_layer);
        avatar->transform().set_position(kAway);
        avatar->add_component<lt::CharacterController>()->center = {0, 1, 0};
        pc = avatar->add_component<PlayerController>();

        ride = world->create_object("Ride");
        // Starts hidden, so that finding it active later proves the point opened it.
        ride->set_active(false);

        point = world->create_object("MoneyPoint");
        auto* volume = point->add_component<lt::BoxCollider>();
        volume->is_trigger = true;
        // With the centre at height 1 the volume spans -1.5 to 1.5 in x and z and 0 to 2 in y. An
        // avatar at z = -10 is well outside.
        volume->size = {3, 2, 3};
        volume->center = {0, 1, 0};
        mp = point->add_component<MoneyPoint>();
        mp->ObjName = "Luna02";
        mp->OpenObj = ride;
        // The mask has one bit set, that of the Player layer.
        mp->whatIsPlayer = lt::LayerMask{1u << player_layer};
        mp->waitPoint = world->create_object("WaitPoint", point);
        lt::Object* count = world->create_object("MoneyCount");
        label = count->add_component<lt::Text3D>();
        mp->MoneyCountObj = count;
        lt::Object* bar_canvas = world->create_object("Bar");
        bar_canvas->add_component<lt::Canvas>()->render_mode = lt::RenderMode::world;
        bar_canvas->add_component<lt::RectTransform>();
        lt::Object* fill = world->create_object("Fill", bar_canvas);
        fill->add_component<lt::RectTransform>();
        bar = fill->add_component<lt::Image>();
        bar->image_type = lt::ImageType::filled;
        bar->fill_amount = 0.0f;
        mp->ScroolBar = bar_canvas;
    }

    void stand_on_it() { avatar->transform().set_position({0, 0, 0}); }
    void walk_away() { avatar->transform().set_position(kAway); }
    // Opening destroys the point's object, so `mp` and `point` must not be used once this is true;
    // price, label, bar and ride remain readable.
    bool point_gone() const { return world->find("MoneyPoint") == nullptr; }
    // A missing key also reads as 0, the same as a price fully paid.
    int price() const { return store.get_int("Luna02"); }
    int money() const { return store.get_int("Money"); }
    const std::vector<lt::NullAudioBackend::Played>& played() const {
        return dynamic_cast<lt::NullAudioBackend&>(world->system<lt::AudioSystem>()->backend()).played();
    }
    // Steps until the price changes (at most `limit` frames); the frames it took.
    int frames_until_price_changes(int limit = 200) {
        const int before = price();
        for (int f = 1; f <= limit; ++f) {
            step();
            if (price() != before) return f;
        }
        // No change within the limit. Callers require a result above 0, so a stalled payment fails
        // the test instead of looping on.
        return -1;
    }
};

TEST(MoneyPoint, AfterSettlingItDrawsFiftyEveryTwentiethOfASecondUntilPaidAndOpens) {
    PointWorld t(500, 2000);
    t.step();
    EXPECT_EQ(t.label->text, "$500");
    t.stand_on_it();
    t.step(42);  // 0.7 s in the trigger
    EXPECT_EQ(t.price(), 500) << "nothing before the avatar has settled";
    EXPECT_EQ(t.money(), 2000);

    std::vector<int> frames;
    std::vector<float> fills;
    // The cap of 20 ends the loop if the point does not open; ten rounds are expected for 500 in
    // steps of 50.
    while (!t.point_gone() && frames.size() < 20) {
        frames.push_back(t.frames_until_price_changes());
        fills.push_back(t.bar->fill_amount);
    }
    ASSERT_EQ(frames.size(), 10u) << "ten steps of 50";
    EXPECT_LE(frames[0], 6) << "the first step follows the settling at once";
    int after_first = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) after_first += frames[i];
    // Nine gaps of 0.05 s make 0.45 s, or 27 frames; one frame of rounding is allowed.
    EXPECT_NEAR(after_first, 27, 1) << "nine steps 0.05 s apart at 60 frames a second";
    for (std::size_t i = 0; i < fills.size(); ++i)
        EXPECT_FLOAT_EQ(fills[i], 0.1f * static_cast<float>(i + 1)) << "the bar fills by the part paid";

    EXPECT_EQ(t.price(), 0);
    EXPECT_EQ(t.money(), 1500);
    EXPECT_EQ(t.label->text, "$0");
    EXPECT_TRUE(t.ride->active_self()) << "what it guards is open";
    ASSERT_FALSE(t.played().empty());
    EXPECT_EQ(t.played().back().clip, "fanfare");
    EXPECT_FLOAT_EQ(t.played().back().volume, 0.2f);
    // Half a second would be time for ten more steps, so a payment that went on would show in the
    // wallet.
    t.step(30);
    EXPECT_EQ(t.money(), 1500) << "nothing more is drawn once it opened";
}

TEST(MoneyPoint, LeavingPausesAndTheNextSceneContinuesWithAnEmptyBar) {
    lt::Store kept;
    {
        PointWorld t(500, 2000);
        t.step();
        t.stand_on_it();
        t.step(42);
        while (t.price() > 300) ASSERT_GT(t.frames_until_price_changes(), 0);
        t.walk_away();
        // A full second, long enough for the remaining 300 to drain if leaving did not stop the
        // flow.
        t.step(60);
        EXPECT_EQ(t.price(), 300);
        EXPECT_EQ(t.label->text, "$300");
        // 200 of the 500 paid. The bar and the label hold their state while the payment is paused.
        EXPECT_FLOAT_EQ(t.bar->fill_amount, 0.4f);
        EXPECT_FALSE(t.mp->isfull);
        EXPECT_EQ(t.money(), 1800);
        kept.set_int("Luna02", t.price());
    }
    // Only the price is carried into the second world; its wallet starts at 2000 again.
    PointWorld t(kept.get_int("Luna02"), 2000);
    t.step();
    EXPECT_EQ(t.label->text, "$300");
    EXPECT_EQ(t.bar->fill_amount, 0.0f);
    t.stand_on_it();
    t.step(42);
    std::vector<float> fills;
    while (!t.point_gone() && fills.size() < 10) {
        ASSERT_GT(t.frames_until_price_changes(), 0);
        fills.push_back(t.bar->fill_amount);
    }
    ASSERT_EQ(fills.size(), 6u) << "six steps for the 300 left";
    // The bar measures against the price found when this scene started, so the first step fills 50
    // of 300 and not 250 of 500.
    EXPECT_FLOAT_EQ(fills.front(), 50.0f / 300.0f);
    EXPECT_FLOAT_EQ(fills.back(), 1.0f);
    EXPECT_TRUE(t.ride->active_self());
}

TEST(MoneyPoint, WithLessThanAStepInTheWalletNothingHappens) {
    PointWorld t(500, 40);
    t.step();
    t.stand_on_it();
    t.step(180);
    // The avatar settles as usual; it is the wallet, with 40 against a step of 50, that holds the
    // payment back.
    EXPECT_TRUE(t.mp->isfull);
    EXPECT_EQ(t.price(), 500);
    EXPECT_EQ(t.money(), 40);
    t.wallet->inreaseMoney(10);
    // Exactly 50 is enough, and no new settling is needed: the step comes within ten frames and
    // empties the wallet.
    EXPECT_GT(t.frames_until_price_changes(10), 0) << "50 in the wallet is enough";
    EXPECT_EQ(t.money(), 0);
}

TEST(MoneyPoint, APaidPointOpensOnItsFirstFrame) {
    const std::optional<int> prices[] = {std::nullopt, 0, -50};  // never written, paid, paid past zero
    for (const auto& price : prices) {
        PointWorld t(price, 2000);
        t.step();
        // value_or(1) merely labels the case with no stored price in the message.
        EXPECT_TRUE(t.point_gone()) << price.value_or(1);
        EXPECT_TRUE(t.ride->active_self());
        // Opening at the start charges nothing, and the price of -50 is not paid back either.
        EXPECT_EQ(t.money(), 2000);
        EXPECT_TRUE(t.played().empty()) << "opening at start is silent";
    }
}

TEST(MoneyPoint, SteppingInAndOutWithinTheSettlingTimeStillSetsTheFlag) {
    PointWorld t(500, 2000);
    t.step();
    t.stand_on_it();
    t.step(18);  // 0.3 s
    t.walk_away();
    t.step(3);
    EXPECT_FALSE(t.mp->isfull);
    // 18 + 3 + 30 frames are 0.85 s since the entry, past the 0.7 s wait. At the check before,
    // after 0.35 s, the flag was still unset.
    t.step(30);  // past 0.7 s since the entry
    EXPECT_TRUE(t.mp->isfull) << "the wait started before leaving still ends";
    EXPECT_EQ(t.price(), 500) << "but nothing flows outside the standing zone";
    t.stand_on_it();
    // The flag set while the avatar was away still counts, so payment resumes in a few frames and
    // not after another 42.
    EXPECT_LE(t.frames_until_price_changes(10), 4) << "back in the zone it pays without settling again";
}

TEST(MoneyPoint, OtherCollidersAreIgnoredByTheTriggerAndTheZone) {
    PointWorld t(500, 2000);
    lt::Object* cart = t.world->create_object("Cart");
    // On the Player layer but without the tag or a PlayerController, so a check of the layer alone
    // would let the cart pay.
    cart->set_layer(t.player_layer);
    cart->add_component<lt::BoxCollider>();
    t.step();
    cart->transform().set_position({0, 0.5f, 0});
    t.step(120);
    EXPECT_FALSE(t.mp->isfull);
    // Forced on so that the settling no longer stands in the way; the standing zone must then turn
    // the cart away by itself.
    t.mp->isfull = true;
    t.step(30);
    EXPECT_EQ(t.price(), 500);
}

TEST(MoneyPoint, APriceThatIsNoMultipleOfFiftyPaysTheRestAndOpens) {
    PointWorld t(120, 120);
    t.step();
    t.stand_on_it();
    t.step(42);
    std::vector<int> prices;
    while (!t.point_gone() && prices.size() < 5) {
        ASSERT_GT(t.frames_until_price_changes(), 0);
        prices.push_back(t.price());
    }
    // The steps take 50, 50 and 20. The wallet falls alongside from 120 to 70, 20 and 0, so the
    // last step must ask for the 20 still due and not a full 50.
    EXPECT_EQ(prices, (std::vector<int>{70, 20, 0})) << "the last step takes what is left, with 20 in the wallet";
    EXPECT_EQ(t.money(), 0);
    EXPECT_FLOAT_EQ(t.bar->fill_amount, 1.0f);
    EXPECT_TRUE(t.ride->active_self());
}

TEST(MoneyPoint, TwoAvatarCollidersInTheZoneNeverPayPastTheOpening) {
    // The price is a single step, so the first collider's payment opens the point while the second
    // is still to be handled in the same frame.
    PointWorld t(50, 1000);
    lt::Object* reach = t.world->create_object("Reach", t.avatar);
    reach->set_tag("Player");
    reach->set_layer(t.player_layer);
    // A second collider on the avatar, with the same tag and layer, so the zone finds two that
    // belong to the player.
    reach->add_component<lt::SphereCollider>()->is_trigger = true;
    t.step();
    t.stand_on_it();
    for (int f = 0; f < 60 && !t.mp->isfull; ++f) t.step();  // the flag is set after the frame's pay-in
    ASSERT_TRUE(t.mp->isfull);
    // 0.06 s is more than the 0.05 s between steps, so this one frame is enough for a payment.
    t.world->step(0.06f);  // a long frame: each collider's share of it reaches a step
    EXPECT_TRUE(t.point_gone());
    EXPECT_EQ(t.price(), 0);
    EXPECT_EQ(t.money(), 950) << "the point opened by the first step charges nothing more";
    int fanfares = 0;
    // The comparison adds 1 for each matching clip and 0 otherwise.
    for (const auto& p : t.played()) fanfares += p.clip == "fanfare";
    EXPECT_EQ(fanfares, 1) << "and opens once";
}

TEST(MoneyPoint, ACoinJumpsFromTheAvatarOntoThePointAndLands) {
    PointWorld t(500, 2000);
    lt::Object* coin = t.make_template("Coin");
    t.mp->MoneyObj = lt::TemplateRef{coin};
    lt::Object* area = t.world->create_object("CottonArea1");
    // Placed away from the avatar: the coin becomes a child of the area, yet must start at the
    // avatar's world position and not at the area's.
    area->transform().set_position({5, 0, 0});
    t.avatar->transform().set_position({0, 0, -3});
    t.point->transform().set_position({0, 0, 2});
    t.step();
    // Called directly, so a coin flies without the avatar settling or paying.
    t.mp->OutputTime2();
    ASSERT_EQ(area->transform().child_count(), 1u);
    lt::Object* flying = area->transform().child(0);
    // Turns false once the coin is destroyed, which the raw pointer could not show; the loop below
    // depends on it.
    const lt::ObjectRef ref(flying);
    EXPECT_EQ(flying->transform().position(), lt::vec3(0, 0, -3));
    EXPECT_EQ(flying->transform().rotation(), lt::identity_rotation());
    float highest = 0.0f;
    // 14 frames are about 0.23 s, just short of the 0.25 s flight; the two steps after the loop go
    // past the landing.
    for (int f = 0; f < 14 && ref; ++f) {
        t.step();
        if (ref) highest = std::max(highest, ref.get()->transform().position().y);
    }
    // Height is sampled once a frame and the top may fall between two samples, hence the
    // tolerance.
    EXPECT_NEAR(highest, 1.0f, 0.05f) << "one hop of height 1";
    t.step(2);
    EXPECT_FALSE(ref) << "gone on landing, 0.25 s after it left";
    ASSERT_FALSE(t.played().empty());
    EXPECT_EQ(t.played().back().clip, "coin");
    EXPECT_FLOAT_EQ(t.played().back().volume, 0.5f);
    EXPECT_EQ(t.price(), 500) << "the coin is only a show";
}

TEST(MoneyPoint, ACoinWithoutItsAreaFliesFromTheSceneRootAndOutlivesThePoint) {
    PointWorld t(500, 2000);
    t.mp->MoneyObj = lt::TemplateRef{t.make_template("Coin")};
    t.step();
    t.mp->OutputTime2();
    t.mp->OutputTime2();
    std::size_t coins = 0;
    // The template is also named Coin, so it is excluded; the parent test confirms the coins hang
    // from the scene root.
    for (lt::Object* o : t.world->scene_objects())
        if (o->name() == "Coin" && !o->is_template() && o->transform().parent() == nullptr) ++coins;
    EXPECT_EQ(coins, 2u);
    int said = 0;
    for (const auto& line : t.world->log().lines()) said += line.find("CottonArea1") != std::string::npos;
    // Two coins were launched, but the missing area is reported in the log just once.
    EXPECT_EQ(said, 1);
    // The point goes while both coins are in the air. 20 frames, about 0.33 s, cover the flight,
    // and both landing sounds must still come.
    t.world->destroy(t.point);
    t.step(20);
    int landed = 0;
    for (const auto& p : t.played()) landed += p.clip == "coin";
    EXPECT_EQ(landed, 2);
}

}  // namespace
}  // namespace game
