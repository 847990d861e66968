// The restaurant's shipped templates: a small scene places the three queue blocks (two side by
// side, as on the vehicle level, one turned), and their customers queue, wait, give up and leave.
#include <gtest/gtest.h>

#include "engine/look/register_render.h"
#include "engine/ui/graphics.h"
#include "engine/world/scene_loader.h"
#include "game/restaurant/customer_manager.h"
#include "game/restaurant/order_point.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

// Feeds a scene text to the parser, instantiates the result and takes it live inside a fixture's
// constructor, so that a test starts with a finished world. One test reads the object tree and
// component fields without stepping; the other steps frame by frame and keeps a record for each
// block of what its first customer did. Parse errors are stored in the fixture, and both tests
// check them before looking up any object. Each test builds its own world.
const char* kScene = R"({"scene": "queues", "objects": [
  {"template": "QueueFries", "position": [-2.3, 0, 4]},
  {"template": "QueueBurger", "position": [0, 0, 4]},
  {"template": "QueuePizza", "name": "Pizzas", "position": [20, 0, -6], "rotation": [0, 90, 0]}
]})";

struct TemplateWorld : RestaurantWorld {
    std::vector<std::string> errors;
    TemplateWorld() {
        // Must come before the parse, which is handed this type table. The check keeps the render
        // types from being registered again if the base world already has them.
        if (!world->types().find("MeshRenderer")) lt::register_render(world->types());
        const lt::Assets assets(LT_SOURCE_DIR);
        lt::SceneLoad load = lt::parse_scene_text(assets, "scenes/queues.json", kScene, world->types(), world->layers());
        // Kept before the early return, so a failed parse still leaves its messages for the tests
        // to print.
        errors = load.errors;
        if (!load.data) return;
        // The scene has to be active first, because the next line reads it back through
        // active_scene().
        world->set_active_scene(lt::instantiate_scene(*world, *load.data, 1));
        lt::go_live(*world, *world->active_scene());
    }
    lt::Object* at(const char* path) const { return world->find_path(path); }
};

TEST(RestaurantTemplates, TheQueueBlocksLoadWithTheirKindsAndTheirCustomers) {
    TemplateWorld t;
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    struct Block {
        const char* path;
        int kind;
    };
    // The third block is looked up as "Pizzas" because its scene entry gives a name; the other two
    // answer to their template names.
    for (const Block& b : {Block{"QueueFries", 1}, Block{"QueueBurger", 2}, Block{"Pizzas", 3}}) {
        SCOPED_TRACE(b.path);
        lt::Object* root = t.at(b.path);
        ASSERT_NE(root, nullptr);
        const auto* manager = root->get_component<CustomerManager>();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->orderPointType, b.kind);
        ASSERT_EQ(manager->Customers.size(), 8u);
        ASSERT_EQ(manager->Paths.size(), 1u);
        // Compares addresses, so a block whose path reference resolved to another block's
        // QueuePath would fail here.
        EXPECT_EQ(&manager->Paths[0].get()->object(), t.at((std::string(b.path) + "/QueuePath").c_str()));

        lt::Object* point = t.at((std::string(b.path) + "/OrderPoint").c_str());
        ASSERT_NE(point, nullptr);
        EXPECT_TRUE(point->compare_tag("OrderPoint"));
        EXPECT_EQ(point->get_component<OrderPoint>()->orderPointType, b.kind);
        EXPECT_EQ(point->transform().child_count(), 0u) << "a passing seat takes an order point's first child";
        EXPECT_TRUE(t.at((std::string(b.path) + "/CustomerEnd").c_str())->compare_tag("CustomerEnd"));
    }

    // Slot, tag and number go together: slot 0 is "Customer" with number 1, slot 2 is "Customer3"
    // with number 3.
    const char* tags[] = {"Customer", "Customer2", "Customer3"};
    const auto* manager = t.at("QueueFries")->get_component<CustomerManager>();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const lt::Object* tpl = manager->Customers[static_cast<std::size_t>(i)].get();
        ASSERT_NE(tpl, nullptr);
        EXPECT_TRUE(tpl->compare_tag(tags[i])) << "a land point's walker keeps its template's tag";
        const auto* c = tpl->get_component<Customer>();
        EXPECT_EQ(c->CustomerNum, i + 1);
        EXPECT_NE(tpl->get_component<PathFollower>(), nullptr);
        EXPECT_NE(tpl->get_component<lt::Animator>(), nullptr);
        ASSERT_EQ(c->MoneyValue.size(), 3u);
        for (const auto& popup : c->MoneyValue) {
            ASSERT_TRUE(popup);
            const lt::Object* label = popup.get()->transform().child(1);
            ASSERT_NE(label, nullptr) << "income points write the ticket price on the popup's second child";
            EXPECT_NE(label->get_component<lt::Text3D>(), nullptr);
        }
    }
}

TEST(RestaurantTemplates, CustomersQueueWaitGiveUpAndLeaveOnEachBlock) {
    TemplateWorld t;
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    for (const char* key : {"CustomerCapacity01", "CustomerCapacity02", "CustomerCapacity03"}) t.store.set_int(key, 1);

    struct Watch {
        const char* block;
        const char* tag;
        bool waited = false, left = false;
        // Turns false once the customer is destroyed, which is how the loop notices that it has
        // left.
        lt::Ref<Customer> first;
    };
    Watch watches[] = {{"QueueFries", "Customer", false, false, {}},
                       {"QueueBurger", "Customer2", false, false, {}},
                       {"Pizzas", "Customer3", false, false, {}}};
    // 2400 steps, or 40 seconds at 60 frames a second, must cover a whole visit and the arrival of
    // the next customer.
    for (int f = 0; f < 60 * 40; ++f) {
        t.step();
        for (Watch& w : watches) {
            ASSERT_LE(t.world->count_with_tag(w.tag), 1u) << "one customer of each kind at a time";
            if (!w.first) {
                // Once waited is set, no later customer is adopted. Until then an empty reference
                // means the search by tag goes on.
                if (w.waited) {
                    w.left = true;  // the first one is gone
                    continue;
                }
                auto found = t.world->find_with_tag(w.tag);
                if (!found.empty()) w.first = found.front()->get_component<Customer>();
                continue;
            }
            const Customer& c = *w.first.get();
            const lt::Object* parent = c.transform().parent();
            // Being a child of the order point shows arrival; the count shows that waiting has
            // begun. Both must hold in the same frame.
            if (parent && parent->name() == "OrderPoint" && c.CustomerWaitCount >= 1) w.waited = true;
        }
    }
    for (const Watch& w : watches) {
        SCOPED_TRACE(w.block);
        EXPECT_TRUE(w.waited) << "reached its order point and waited there";
        EXPECT_TRUE(w.left) << "gave up and was removed at the end of its path";
        EXPECT_EQ(t.world->count_with_tag(w.tag), 1u) << "and the next one came";
    }
    EXPECT_TRUE(t.warnings().empty()) << t.warnings().front();
    // Any log line fails the test, and each is reported separately.
    for (const auto& line : t.world->log().lines()) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace game::test
