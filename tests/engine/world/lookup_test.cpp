// The lookups the frame makes thousands of times: the first component of a type (a cached answer per
// registered type), the tag index read in place, and world placements under a root at the identity,
// which skip building matrices and must still give every bit the general path gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "tests/support/test_world.h"

namespace lt::test {
namespace {

struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};

TEST(Lookup, GetComponentFindsTheFirstThatIsOfTheTypeWhateverWasAskedBefore) {
    TestWorld t;
    t.world->types().add<Base>("Base");
    t.world->types().add<Derived>("Derived").base<Base>();
    t.world->types().add<Other>("Other");
    // Two objects with the components in other orders: the answers cached by the first must not
    // decide the second's.
    Object* a = t.world->create_object("A");
    Component* a_other = a->add_component<Other>();
    Component* a_derived = a->add_component<Derived>();
    Component* a_base = a->add_component<Base>();
    Object* b = t.world->create_object("B");
    Component* b_base = b->add_component<Base>();
    Component* b_derived = b->add_component<Derived>();
    Object* empty = t.world->create_object("Empty");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a->get_component<Base>(), a_derived) << "a derived one counts, and comes first";
        EXPECT_EQ(a->get_component<Derived>(), a_derived);
        EXPECT_EQ(a->get_component<Other>(), a_other);
        EXPECT_EQ(b->get_component<Base>(), b_base);
        EXPECT_EQ(b->get_component<Derived>(), b_derived) << "a base is not a derived";
        EXPECT_EQ(b->get_component<Other>(), nullptr);
        EXPECT_EQ(empty->get_component<Base>(), nullptr);
        EXPECT_EQ(a->get_component<Component>(), a_other);
    }
    (void)a_base;
}

TEST(Lookup, TheTagIndexHoldsLiveObjectsActiveOrNotInCreationOrder) {
    TestWorld t;
    Object* first = t.world->create_object("First");
    Object* hidden = t.world->create_object("Hidden");
    Object* last = t.world->create_object("Last");
    for (Object* o : {last, hidden, first}) o->set_tag("Car01");
    hidden->set_active(false);
    EXPECT_EQ(t.world->tagged("Car01"), (std::vector<Object*>{first, hidden, last}));
    EXPECT_EQ(t.world->find_with_tag("Car01"), (std::vector<Object*>{first, last}));
    EXPECT_TRUE(t.world->tagged("NoSuchTag").empty());
    t.world->destroy(first);
    t.step();
    EXPECT_EQ(t.world->tagged("Car01"), (std::vector<Object*>{hidden, last}));
}

bool same_bits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

TEST(Lookup, UnderARootAtTheIdentityPlacementsAreBitForBitThoseOfTheGeneralPath) {
    TestWorld t;
    Object* root = t.world->create_object("Root");
    Object* child = t.world->create_object("Child", root);
    Object* grandchild = t.world->create_object("Grandchild", child);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    // Signed zeros are where a shortcut would show: the general path adds zero products that turn
    // some -0 into +0.
    const std::vector<vec3> awkward = {vec3(-0.0f, 0.0f, -0.0f), vec3(-0.0f, -3.0f, 0.0f), vec3(2.0f, -0.0f, -0.0f)};
    const mat4 root_matrix = trs(vec3(0.0f), identity_rotation(), vec3(1.0f));
    for (int i = 0; i < 200; ++i) {
        const vec3 p = i < 3 ? awkward[static_cast<std::size_t>(i)] : vec3(u(rng), u(rng), u(rng));
        const quat q = i % 4 == 0 ? identity_rotation() : glm::normalize(quat(u(rng), u(rng), u(rng), u(rng)));
        const vec3 s = i % 3 == 0 ? vec3(1.0f) : vec3(1.0f + 0.1f * u(rng));
        child->transform().set_local_position(p);
        child->transform().set_local_rotation(q);
        child->transform().set_local_scale(s);
        grandchild->transform().set_local_position(vec3(p.z, -0.0f, p.x));

        const vec3 position = child->transform().position();
        const vec3 general_position = vec3(root_matrix * vec4(p, 1.0f));
        EXPECT_TRUE(same_bits(&position, &general_position, sizeof position)) << "position, case " << i;

        const mat4 to_world = child->transform().local_to_world();
        const mat4 general_to_world = root_matrix * trs(p, q, s);
        EXPECT_TRUE(same_bits(&to_world, &general_to_world, sizeof to_world)) << "local_to_world, case " << i;

        const vec3 deep = grandchild->transform().position();
        const vec3 general_deep = vec3(general_to_world * vec4(vec3(p.z, -0.0f, p.x), 1.0f));
        EXPECT_TRUE(same_bits(&deep, &general_deep, sizeof deep)) << "grandchild position, case " << i;

        child->transform().set_position(p);
        const vec3 local = child->transform().local_position();
        const vec3 general_local = vec3(glm::inverse(root_matrix) * vec4(p, 1.0f));
        EXPECT_TRUE(same_bits(&local, &general_local, sizeof local)) << "set_position, case " << i;
    }
    // A root that is not at the identity takes the general path.
    root->transform().set_local_position(vec3(1.0f, 0.0f, 0.0f));
    child->transform().set_local_position(vec3(0.0f));
    EXPECT_EQ(child->transform().position(), vec3(1.0f, 0.0f, 0.0f));
}

// Popups die a second after they came, thousands a frame in a large fleet: the indexes leave holes
// and close them later. Whatever is asked in between must see the survivors only, in creation
// order, whether few holes are open or many.
TEST(Lookup, IndexesAfterManyDestroysHoldTheSurvivorsInCreationOrder) {
    TestWorld t;
    t.world->types().add<Other>("Other");
    std::vector<Object*> made;
    for (int i = 0; i < 200; ++i) {
        Object* o = t.world->create_object("Popup");
        o->set_tag("Car01");
        o->add_component<Other>();
        made.push_back(o);
    }
    std::vector<Object*> alive = made;
    // Oldest first, as popups go, in waves of different sizes (a few holes, then most of the list),
    // with newcomers arriving between the waves.
    for (int wave : {3, 40, 90, 1}) {
        for (int k = 0; k < wave && !alive.empty(); ++k) {
            t.world->destroy(alive.front());
            alive.erase(alive.begin());
        }
        t.step();
        Object* late = t.world->create_object("Popup");
        late->set_tag("Car01");
        late->add_component<Other>();
        alive.push_back(late);

        EXPECT_EQ(t.world->tagged("Car01"), alive) << "after a wave of " << wave;
        EXPECT_EQ(t.world->count_with_tag("Car01"), alive.size());
        EXPECT_EQ(t.world->find("Popup"), alive.front());
        const std::vector<Other*> others = t.world->find_all<Other>();
        ASSERT_EQ(others.size(), alive.size());
        for (std::size_t i = 0; i < alive.size(); ++i) EXPECT_EQ(&others[i]->object(), alive[i]);
        EXPECT_EQ(&t.world->find_first<Other>()->object(), alive.front());
    }
    // Every one gone: the name is free again.
    for (Object* o : alive) t.world->destroy(o);
    t.step();
    EXPECT_TRUE(t.world->tagged("Car01").empty());
    EXPECT_EQ(t.world->find("Popup"), nullptr);
    EXPECT_TRUE(t.world->find_all<Other>().empty());
}

// Whether a root stands at the identity is remembered between moves; every way of moving or
// re-parenting it must make the next placement under it ask again.
TEST(Lookup, PlacementsUnderARootFollowEveryChangeOfTheRoot) {
    TestWorld t;
    Object* root = t.world->create_object("Root");
    Object* other = t.world->create_object("Other");
    other->transform().set_local_position(vec3(0.0f, 0.0f, 7.0f));
    Object* child = t.world->create_object("Child", root);
    child->transform().set_local_position(vec3(1.0f, -0.0f, 2.0f));
    // The general path, from the matrices themselves.
    auto general = [](const Object* o) {
        mat4 m(1.0f);
        std::vector<const Object*> chain;
        for (; o; o = o->transform().parent()) chain.push_back(o);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Transform& tr = (*it)->transform();
            const mat4 local = trs(tr.local_position(), tr.local_rotation(), tr.local_scale());
            m = it == chain.rbegin() ? local : m * local;
        }
        return m;
    };
    auto reset = [&] {
        root->transform().set_parent(nullptr, false);
        root->transform().set_local_position(vec3(0.0f));
        root->transform().set_local_rotation(identity_rotation());
        root->transform().set_local_scale(vec3(1.0f));
    };
    const std::vector<std::pair<const char*, std::function<void(Transform&)>>> changes = {
        {"set_local_position", [](Transform& r) { r.set_local_position(vec3(3.0f, 0.0f, 0.0f)); }},
        {"set_local_rotation", [](Transform& r) { r.set_local_rotation(euler_to_quat(vec3(0.0f, 90.0f, 0.0f))); }},
        {"set_local_euler_angles", [](Transform& r) { r.set_local_euler_angles(vec3(0.0f, 45.0f, 0.0f)); }},
        {"set_local_scale", [](Transform& r) { r.set_local_scale(vec3(2.0f)); }},
        {"set_position", [](Transform& r) { r.set_position(vec3(0.0f, 1.0f, 0.0f)); }},
        {"set_rotation", [](Transform& r) { r.set_rotation(euler_to_quat(vec3(10.0f, 0.0f, 0.0f))); }},
        {"translate", [](Transform& r) { r.translate(vec3(0.5f, 0.0f, 0.0f)); }},
        {"look_at", [](Transform& r) { r.look_at(vec3(5.0f, 0.0f, 5.0f)); }},
        {"set_parent keeping the world", [&](Transform& r) { r.set_parent(other, true); }},
        {"set_parent keeping the local", [&](Transform& r) { r.set_parent(other, false); }},
        {"a position of -0", [](Transform& r) { r.set_local_position(vec3(-0.0f, 0.0f, 0.0f)); }},
    };
    for (const auto& [what, change] : changes) {
        reset();
        (void)child->transform().position();  // remembered: at the identity
        change(root->transform());
        const vec3 position = child->transform().position();
        const vec3 expected = vec3(general(root) * vec4(child->transform().local_position(), 1.0f));
        EXPECT_TRUE(same_bits(&position, &expected, sizeof position))
            << what << ": (" << position.x << ", " << position.y << ", " << position.z << ") against (" << expected.x
            << ", " << expected.y << ", " << expected.z << ")";
        // And back: the shortcut is taken again, with the same bits as the general path.
        reset();
        const vec3 back = child->transform().position();
        const vec3 back_expected = vec3(general(root) * vec4(child->transform().local_position(), 1.0f));
        EXPECT_TRUE(same_bits(&back, &back_expected, sizeof back)) << what << ", then back at the identity";
    }
}

}  // namespace
}  // namespace lt::test
