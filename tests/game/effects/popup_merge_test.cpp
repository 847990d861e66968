// Money popups that gather: a popup that appears next to one still on show adds to it and stays
// out of sight, while the gate pays every pass as before.
#include <gtest/gtest.h>

#include "engine/ui/graphics.h"
#include "game/effects/popup_merge.h"
#include "game/vehicles/money_col.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

TEST(PopupAmount, SplitsTheWordsRoundTheNumber) {
    struct Case {
        std::string text;
        bool ok;
        std::string before;
        long long amount;
        std::string after;
    };
    const Case cases[] = {
        {"+$5", true, "+$", 5, ""},
        {"$30", true, "$", 30, ""},
        {"$ 12 / sec", true, "$ ", 12, " / sec"},
        {"2147483647", true, "", 2147483647, ""},
        {"$2147483648", false, "", 0, ""},  // past what a label's number holds
        {"FULL", false, "", 0, ""},
        {"", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string before, after;
        long long amount = 0;
        EXPECT_EQ(split_amount(c.text, before, amount, after), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(before, c.before) << c.text;
        EXPECT_EQ(amount, c.amount) << c.text;
        EXPECT_EQ(after, c.after) << c.text;
    }
}

struct MergeWorld : GameWorld {
    MoneyCol* gate;
    MergeWorld() {
        object("Wallet")->add_component<ScoreManager>();
        lt::Object* g = object("Gate");
        auto* box = g->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        box->size = {1, 3, 8};
        gate = g->add_component<MoneyCol>();
        // A tier-3 popup as the shipped ones are: the amount on a label below the root.
        lt::Object* popup = make_template("Popup");
        popup->add_component<PopupMerge>()->radius = 1.5f;
        world->create_object("Label", popup)->add_component<lt::Text3D>()->text = "+$25";
        gate->MoneyValue = {lt::TemplateRef{}, lt::TemplateRef{}, lt::TemplateRef{popup}};
    }
    lt::Object* vehicle(lt::vec3 start) {
        lt::Object* o = object("Vehicle");
        o->set_tag("Car03");
        o->add_component<lt::BoxCollider>();
        o->transform().set_position(start);
        return o;
    }
    // The popups a player sees, by their text.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (lt::Text3D* t : world->find_all<lt::Text3D>())
            if (t->object().transform().parent() && t->object().transform().parent()->name() == "Popup")
                out.push_back(t->text);
        return out;
    }
};

struct PassCase {
    const char* name;
    lt::vec3 first, second;  // where the two vehicles are when they enter the gate
    float between;           // seconds from the first pass to the second
    std::vector<std::string> after_both;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class TwoPasses : public testing::TestWithParam<PassCase> {};

TEST_P(TwoPasses, GatherIntoOneSumOnlyWhenCloseAndTheGatePaysBoth) {
    const PassCase& c = GetParam();
    MergeWorld t;
    lt::Object* a = t.vehicle({6, 0, 0});
    lt::Object* b = t.vehicle({-6, 0, 0});
    t.step(2);
    a->transform().set_position(c.first);
    t.step(2);
    t.run(c.between);
    b->transform().set_position(c.second);
    t.step(2);
    EXPECT_EQ(t.store.get_int("Money"), 50) << "both passes paid";
    EXPECT_EQ(t.shown(), c.after_both);
    t.run(1.5f);
    EXPECT_TRUE(t.shown().empty());
    std::size_t copies = 0;
    for (lt::Object* o : t.world->scene_objects()) copies += o->name() == "Popup";
    EXPECT_EQ(copies, 0u) << "every copy, the hidden ones too, destroyed by its gate";
    EXPECT_EQ(t.store.get_int("Money"), 50);
}

const PassCase kPasses[] = {
    {"close_and_soon", {0, 0, 0.4f}, {0, 0, -0.4f}, 0.3f, {"+$50"}},
    {"far_apart", {0, 0, 3}, {0, 0, -3}, 0.3f, {"+$25", "+$25"}},
    {"after_the_first_went", {0, 0, 0.4f}, {0, 0, -0.4f}, 1.2f, {"+$25"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TwoPasses, testing::ValuesIn(kPasses),
                         [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// A price tag placed in a scene from a popup's template (radius 0) neither takes a popup's amount
// nor gives its own.
TEST(PopupMerge, ATagKeptApartNeverGathers) {
    MergeWorld t;
    lt::Object* tag = t.world->spawn(t.gate->MoneyValue[2].get(), {0, 0, 0}, lt::identity_rotation());
    tag->get_component<PopupMerge>()->radius = 0.0f;
    t.step();
    lt::Object* car = t.vehicle({6, 0, 0});
    t.step(2);
    car->transform().set_position({0, 0, 0.2f});
    t.step(2);
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"+$25", "+$25"}));
}

}  // namespace
}  // namespace game::test
