// The customer manager's spawn cadence and spawns, and the employee placed on a new game.
#include <gtest/gtest.h>

#include <set>

#include "game/restaurant/customer_manager.h"
#include "game/restaurant/employee_manager.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

struct ManagerWorld : RestaurantWorld {
    // Members are initialised in the order they are declared, so root has to stand above the
    // manager that is added to it.
    lt::PathCreator* path = road("QueuePath", {0, 0, 0}, {40, 0, 0});
    lt::Object* root = world->create_object("Queue");
    CustomerManager* manager = root->add_component<CustomerManager>();

    // A walking-customer template of kind `num`, standing at `at`.
    lt::Object* customer_template(int num, lt::vec3 at = {0, 0, 0}) {
        // The template gets no customer tag here. A copy receives its tag when it is spawned, so
        // the counts by tag below do not include the templates.
        lt::Object* t = make_template("Walker" + std::to_string(num));
        t->transform().set_position(at);
        world->build_component(*t, world->types().of<PathFollower>());
        world->build_component(*t, world->types().of<lt::Animator>());
        auto* c = static_cast<Customer*>(world->build_component(*t, world->types().of<Customer>()));
        c->CustomerNum = num;
        c->CustomerCapacity = 1;
        c->holdPoint = t;  // no items: never full
        c->pointCheck = t;
        return t;
    }
    // Eight templates of kinds 1 to 8.
    void fill(int type) {
        // The type decides which stored capacity the manager reads and which tag its customers
        // carry.
        manager->orderPointType = type;
        manager->Paths = {path};
        // Kind i goes into slot i - 1, so the CustomerNum of a copy tells which slot was drawn.
        for (int i = 1; i <= 8; ++i) manager->Customers.push_back({customer_template(i)});
    }
    std::size_t count(const char* tag) const { return world->count_with_tag(tag); }
};

TEST(CustomerManagerCadence, OneASecondUpToTheStoredCapacityAndTheTimerWaitsMeanwhile) {
    ManagerWorld t;
    t.fill(1);
    t.store.set_int("CustomerCapacity01", 3);
    // Sixty additions of 1/60 in float stay just below 1.0, so nothing has been spawned yet.
    t.step(60);
    EXPECT_EQ(t.count("Customer"), 0u);
    t.step();
    EXPECT_EQ(t.count("Customer"), 1u) << "the float timer reaches 1.0 on frame 61";
    t.step(120);
    EXPECT_EQ(t.count("Customer"), 3u);
    t.step(300);
    EXPECT_EQ(t.count("Customer"), 3u) << "no spawn at the capacity";

    // The timer stood still while the queue was full, so the next one takes a whole second again.
    t.world->destroy(t.world->find_with_tag("Customer").front());
    // Had the timer run on while the queue was full, the freed place would be filled on the next
    // frame. Instead 59 steps bring nobody and the new customer is there by step 62.
    t.step(59);
    EXPECT_EQ(t.count("Customer"), 2u);
    t.step(3);
    EXPECT_EQ(t.count("Customer"), 3u);
}

TEST(CustomerManagerCadence, FeedsOnlyItsOwnTypeAndCountsThatTagSceneWide) {
    ManagerWorld t;
    t.fill(2);
    t.store.set_int("CustomerCapacity01", 5);
    t.store.set_int("CustomerCapacity02", 2);
    lt::Object* elsewhere = t.world->create_object("OtherQueueCustomer");
    // This object has only the tag: no Customer component, and it is not under the manager. It
    // still takes one of the two places.
    elsewhere->set_tag("Customer2");
    // 400 steps are more than six seconds, time for six spawns, so it is the capacity that stops
    // the manager at one of its own.
    t.step(400);
    EXPECT_EQ(t.count("Customer"), 0u);
    EXPECT_EQ(t.count("Customer2"), 2u) << "one of the two allowed is another queue's";
    EXPECT_EQ(t.root->transform().child_count(), 1u);
}

TEST(CustomerManagerSpawn, TagsAndRequestFollowTheQueueType) {
    const char* tags[] = {"Customer", "Customer2", "Customer3"};
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(type);
        // A new world for each type keeps the child count at exactly one spawn.
        ManagerWorld t;
        t.fill(type);
        // OutputTime() spawns straight away, without waiting for the timer or checking the stored
        // capacity first in this test, so no frame is needed before the checks.
        t.manager->OutputTime();
        ASSERT_EQ(t.root->transform().child_count(), 1u);
        lt::Object* copy = t.root->transform().child(0);
        EXPECT_TRUE(copy->compare_tag(tags[type - 1]));
        EXPECT_EQ(copy->get_component<Customer>()->CustomerRequest, type);
    }
}

TEST(CustomerManagerSpawn, ACopyStartsWhereItsTemplateStandsUnderTheManagerOnThePath) {
    ManagerWorld t;
    t.fill(1);
    // The manager stands 100 units away, so a copy that took the template's position as a local
    // one would appear at x = 107 and not at 7.
    t.root->transform().set_position({100, 0, 0});
    t.manager->Customers = {};
    lt::Object* tpl = t.customer_template(1, {7, 0, 2});
    tpl->transform().set_euler_angles({0, 90, 0});
    // All eight slots hold the same template, so the result does not depend on which one is drawn.
    t.manager->Customers.assign(8, {tpl});
    t.manager->OutputTime();
    lt::Object* copy = t.root->transform().child(0);
    EXPECT_NEAR(glm::distance(copy->transform().position(), lt::vec3(7, 0, 2)), 0.0f, 1e-4f)
        << "world placement of the template kept under the manager";
    EXPECT_NEAR(copy->transform().euler_angles().y, 90.0f, 1e-3f);
    EXPECT_EQ(copy->get_component<PathFollower>()->followedPath.get(), t.path);
    EXPECT_TRUE(copy->get_component<lt::Animator>()->get_bool("isWalk"));
    t.step();
    // Until the first step the copy stands where its template does. The follower then puts it on
    // the path, which takes x from 7 to nearly 0 and z from 2 to 0.
    EXPECT_LT(copy->transform().position().x, 0.1f) << "walks from the start of the path";
    EXPECT_NEAR(copy->transform().position().z, 0.0f, 1e-4f);
}

TEST(CustomerManagerSpawn, DrawsAllEightTemplates) {
    ManagerWorld t;
    t.fill(1);
    // If the eight kinds are equally likely, the chance that 80 draws miss at least one of them is
    // about 0.02 percent.
    for (int i = 0; i < 80; ++i) t.manager->OutputTime();
    std::set<int> kinds;
    for (const lt::Object* c : t.root->transform().children()) kinds.insert(c->get_component<Customer>()->CustomerNum);
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(CustomerManagerSpawn, AShortTemplateListSpawnsWhatItHasAndSaysWhatIsMissing) {
    ManagerWorld t;
    t.fill(1);
    // The draw still covers eight slots, of which only two are filled. A draw of slots 2 to 7
    // spawns nothing, so about a quarter of the 80 calls give a customer.
    t.manager->Customers.resize(2);
    t.manager->Paths.clear();
    for (int i = 0; i < 80; ++i) t.manager->OutputTime();
    const std::size_t spawned = t.root->transform().child_count();
    EXPECT_GT(spawned, 0u);
    EXPECT_LT(spawned, 80u);
    for (const lt::Object* c : t.root->transform().children()) {
        EXPECT_LE(c->get_component<Customer>()->CustomerNum, 2);
        EXPECT_FALSE(c->get_component<PathFollower>()->followedPath) << "no path to give";
    }
    const auto said = t.warnings();
    // Six empty slots and one missing path make seven. The count also relies on every empty slot
    // being drawn at least once in the 80 calls.
    EXPECT_EQ(said.size(), 7u) << "Customers[2] to [7] and Paths[0], once each";
    EXPECT_EQ(std::count(said.begin(), said.end(), "Queue: CustomerManager.Paths[0]"), 1);
}

struct EmployeeWorld : RestaurantWorld {
    lt::PathCreator* path = road("StaffPath", {0, 0, 0}, {10, 0, 0});
    lt::Object* root = world->create_object("Staff");
    EmployeeManager* manager = root->add_component<EmployeeManager>();
    lt::Object* employee = make_template("Employee");
    EmployeeWorld() {
        // The template carries a PathFollower so that the placed copy has something to receive the
        // path.
        world->build_component(*employee, world->types().of<PathFollower>());
        manager->Emplooyes = {{employee}};
        manager->Paths = {path};
    }
};

TEST(EmployeeManager, PlacesTheEmployeeOnlyOnANewGame) {
    {
        EmployeeWorld t;
        t.step();
        ASSERT_EQ(t.root->transform().child_count(), 1u);
        EXPECT_EQ(t.root->transform().child(0)->get_component<PathFollower>()->followedPath.get(), t.path);
        // The flag starts at 0 and becomes 1 once the employee is placed, which marks the game as
        // no longer new.
        EXPECT_EQ(t.store.get_int("FirstTime"), 1);
        t.step(60);
        EXPECT_EQ(t.root->transform().child_count(), 1u) << "only at the scene start";
    }
    {
        EmployeeWorld t;
        // The flag is set before the first step because the manager reads it at the scene start.
        t.store.set_int("FirstTime", 1);
        t.step();
        EXPECT_EQ(t.root->transform().child_count(), 0u) << "another seeder came first";
    }
}

TEST(EmployeeManager, WithoutATemplateNothingIsSeededAndTheFlagStaysForTheOthers) {
    EmployeeWorld t;
    t.manager->Emplooyes.clear();
    t.step();
    EXPECT_EQ(t.root->transform().child_count(), 0u);
    // The flag is raised only when something was really placed. Setting it here would make a later
    // start look like a game already begun.
    EXPECT_EQ(t.store.get_int("FirstTime"), 0);
    EXPECT_EQ(t.warnings(), (std::vector<std::string>{"Staff: EmployeeManager.Emplooyes[0]"}));
}

}  // namespace
}  // namespace game::test
