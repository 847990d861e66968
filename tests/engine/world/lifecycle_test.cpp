// The order of component callbacks through load, spawn, activation and destroy.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace lt::test {
namespace {

using Lines = std::vector<std::string>;

// Checks when callbacks run and what handles, clones, transforms and searches give back, by
// driving a world one step at a time. Recorder components write lines such as "A.create" to a log,
// and take_log() returns those lines and empties the log, so each comparison covers what happened
// since the last one. Creation is logged at once, start and update during a step, and destruction
// at the end of the step after it was asked for. This helper makes an object with a Recorder, with
// update lines off unless asked for, to keep them out of tests about other callbacks.
Object* with_recorder(TestWorld& t, const std::string& name, Object* parent = nullptr, bool updates = false) {
    Object* o = t.world->create_object(name, parent);
    o->add_component<Recorder>()->log_updates = updates;
    return o;
}

TEST(Lifecycle, CreateThenStartBeforeFirstUpdateThenDestroyAtEndOfFrame) {
    TestWorld t;
    Object* a = with_recorder(t, "A", nullptr, true);
    EXPECT_EQ(t.take_log(), (Lines{"A.create"}));
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"A.start", "A.update"}));
    // Destroying marks the object and nothing more: no callback runs yet, and the object still
    // gets its update in the next step before its destroy.
    t.world->destroy(a);
    EXPECT_EQ(t.take_log(), Lines{});
    EXPECT_TRUE(a->destroy_pending());
    ObjectRef ref(a);
    EXPECT_TRUE(ref) << "a destroyed object still counts until the end of the frame";
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"A.update", "A.destroy"}));
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, SpawnDuringAFrameCreatesAtOnceAndStartsNextFrame) {
    TestWorld t;
    Object* tpl = t.make_template("Tpl");
    // Building a component on a template runs no callbacks. The first log read below holds a
    // single Tpl.create, and that one comes from the copy.
    t.world->build_component(*tpl, t.world->types().of<Recorder>());
    struct Spawner : Component {
        ObjectRef tpl;
        // Limits the spawner to one copy, so the second step shows just the start and update of
        // the first.
        bool done = false;
        void on_update() override {
            if (done) return;
            done = true;
            log().info("before spawn");
            world().spawn(tpl.get(), vec3(1, 2, 3), identity_rotation());
            log().info("after spawn");
        }
    };
    t.world->types().add<Spawner>("Spawner");
    Object* s = t.world->create_object("S");
    s->add_component<Spawner>()->tpl = tpl;
    t.step();
    // The create line lies between the two others because spawn runs it before returning. Start
    // waits for the next step, even though the copy was made in the middle of this one.
    EXPECT_EQ(t.take_log(), (Lines{"before spawn", "Tpl.create", "after spawn"}));
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"Tpl.start", "Tpl.update"}));
    // The template has the same name, but the search passes over templates and finds the copy.
    Object* copy = t.world->find("Tpl");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->is_template());
    EXPECT_EQ(copy->transform().position(), vec3(1, 2, 3));
}

// A step that unloads the scene (as a scene swapped at once does) closes up the frame's list of steps
// under it: none of the scene's components is stepped after its destroy, and the components of another
// scene, made before and after it, are each stepped once that frame as in any other.
TEST(Lifecycle, AStepThatUnloadsTheSceneStepsWhatIsLeftOnceEach) {
    TestWorld t;
    struct Unloader : Component {
        bool armed = false;
        void on_update() override {
            if (!armed) return;
            log().info("unload");
            // This component belongs to the scene being unloaded, so nothing may come after this
            // call that uses its members.
            world().unload(*world().active_scene());
        }
    };
    t.world->types().add<Unloader>("Unloader");
    Scene other;
    // Makes an object in the second scene by hand, in three steps: build it, give it a Recorder,
    // make it live. create_object, used for the rest, puts objects in the active scene.
    auto in_other = [&](const char* name) {
        Object* o = t.world->build_object(other, name, nullptr, false);
        static_cast<Recorder*>(t.world->build_component(*o, t.world->types().of<Recorder>()))->log_updates = true;
        t.world->make_live(*o);
    };
    // The creation order matters here. The scene to be unloaded has its objects between Before and
    // After1, so their removal shifts the places of the steps still to come.
    in_other("Before");
    auto* unloader = t.world->create_object("U")->add_component<Unloader>();
    with_recorder(t, "A", nullptr, true);
    in_other("After1");
    with_recorder(t, "B", nullptr, true);
    in_other("After2");
    t.step();
    // Drops the create and start lines and the first updates, so the log below holds just the
    // frame with the unload.
    t.take_log();
    unloader->armed = true;
    t.step();
    // Before had its turn ahead of the unload. A and B are destroyed in reverse order of creation
    // without another update, and the frame then goes on with After1, neither skipping nor
    // repeating a step.
    EXPECT_EQ(t.take_log(), (Lines{"Before.update", "unload", "B.destroy", "A.destroy", "After1.update", "After2.update"}));
    // The scene is a local declared after the world, so it ends first and has to be unloaded while
    // both still exist.
    t.world->unload(other);
}

TEST(Lifecycle, InactiveObjectIsCreatedAtLoadAndStartsOnFirstActivation) {
    TestWorld t;
    Object* parent = t.world->create_object("P");
    // Set before the child exists, so the child is inactive through its parent from the beginning.
    // It still gets its create, but no start.
    parent->set_active(false);
    Object* child = with_recorder(t, "C", parent, true);
    EXPECT_EQ(t.take_log(), (Lines{"C.create"}));
    t.step(3);
    EXPECT_EQ(t.take_log(), Lines{});
    EXPECT_FALSE(child->active_in_hierarchy());
    parent->set_active(true);
    EXPECT_TRUE(child->active_in_hierarchy());
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"C.start", "C.update"}));
    // Switching off and on again between two steps leaves no trace except that updates go on.
    parent->set_active(false);
    parent->set_active(true);
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"C.update"})) << "start runs once only";
}

TEST(Lifecycle, DisabledComponentStartsWhenEnabledAndIsNotStepped) {
    TestWorld t;
    Object* a = with_recorder(t, "A", nullptr, true);
    auto* r = a->get_component<Recorder>();
    // Disabled after create but before the first step, so start is still owed and runs in the
    // first step after enabling, ahead of the update.
    r->set_enabled(false);
    t.take_log();
    t.step(2);
    EXPECT_EQ(t.take_log(), Lines{});
    r->set_enabled(true);
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"A.start", "A.update"}));
}

TEST(Lifecycle, DestroyingAParentTakesItsChildrenChildrenFirst) {
    TestWorld t;
    Object* p = with_recorder(t, "P");
    Object* c = with_recorder(t, "C", p);
    Object* g = with_recorder(t, "G", c);
    t.step();
    t.take_log();
    // Handles taken before the destroy, since the plain pointers may not be used once the step has
    // removed the objects.
    ObjectRef rp(p), rc(c), rg(g);
    t.world->destroy(p);
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"G.destroy", "C.destroy", "P.destroy"}));
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rg);
    EXPECT_EQ(t.world->find("C"), nullptr);
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
    TestWorld t;
    Object* a = with_recorder(t, "A");
    // The component can be destroyed through its own handle. The handle then reads empty while the
    // object lives on without the component.
    Ref<Recorder> r(a->get_component<Recorder>());
    t.step();
    t.take_log();
    t.world->destroy(r.get());
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"A.destroy"}));
    EXPECT_FALSE(r);
    EXPECT_TRUE(ObjectRef(a));
    EXPECT_EQ(a->get_component<Recorder>(), nullptr);
}

TEST(Handles, EmptyAfterDestroyAndNeverMatchAReusedSlot) {
    TestWorld t;
    Object* a = t.world->create_object("A");
    ObjectRef old(a);
    // Kept in a variable because the object is gone by the time its index is compared.
    const auto index = a->index();
    t.world->destroy(a);
    t.step();
    Object* b = t.world->create_object("B");
    EXPECT_EQ(b->index(), index) << "the slot is reused";
    // The slot index alone would match the new object, so a handle must also tell one use of a
    // slot from the next.
    EXPECT_FALSE(old) << "but the old handle does not see the new object";
    EXPECT_EQ(ObjectRef(b).get(), b);
    EXPECT_TRUE(ObjectRef().is_null());
}

TEST(Handles, FromAnEarlierWorldReadEmpty) {
    ObjectRef stale;
    Ref<Recorder> stale_component;
    {
        TestWorld t;
        Object* a = t.world->create_object("A");
        stale = a;
        stale_component = a->add_component<Recorder>();
        EXPECT_TRUE(stale_component);
    }
    // The new world fills its first slots again with X, so handles left from the old world could
    // match by index. They must read empty all the same.
    TestWorld fresh;
    fresh.world->create_object("X");
    EXPECT_FALSE(stale);
    EXPECT_FALSE(stale_component);
}

// The per-scene singleton pattern: a newcomer destroys itself while a live instance exists.
struct Single : Component {
    // Static, so it outlives each world. It is a handle and not a pointer, which lets it read
    // empty once its object is destroyed, with no callback needed to clear it.
    static inline Ref<Single> intance;
    void on_create() override {
        if (intance.get()) {
            // Destruction waits for the end of the frame, so the newcomer returns at once and
            // leaves the handle on the first instance.
            world().destroy(&object());
            return;
        }
        intance = this;
    }
};

TEST(Singleton, LiveInstanceTestFallsOutOfHandles) {
    TestWorld t;
    t.world->types().add<Single>("Single");
    Object* first = t.world->create_object("First");
    first->add_component<Single>();
    Object* second = t.world->create_object("Second");
    second->add_component<Single>();
    t.step();
    EXPECT_EQ(Single::intance.get(), first->get_component<Single>());
    EXPECT_EQ(t.world->find("Second"), nullptr);
    t.world->destroy(first);
    t.step();
    EXPECT_FALSE(Single::intance) << "an instance whose object was destroyed counts as absent";
    Object* third = t.world->create_object("Third");
    third->add_component<Single>();
    EXPECT_EQ(Single::intance.get(), third->get_component<Single>());
    // Resets the shared handle so that no later test starts with a leftover instance.
    Single::intance = nullptr;
}

TEST(Clone, CopiesFieldsAndRemapsReferencesInsideTheCopy) {
    TestWorld t;
    const TypeInfo& rec = t.world->types().of<Recorder>();
    Object* outside = t.world->create_object("Outside");
    Object* root = t.make_template("Root");
    Object* body = t.make_template("Body", root);
    auto* root_rec = static_cast<Recorder*>(t.world->build_component(*root, rec));
    auto* body_rec = static_cast<Recorder*>(t.world->build_component(*body, rec));
    // The two templates point at each other and at an object outside, so the copy must be complete
    // before its references can be redirected: the root refers down to the body and the body back
    // up to the root.
    root_rec->target = body;        // inside: moves to the copy
    root_rec->peer = body_rec;      // inside: moves to the copy
    root_rec->value = 7;
    body_rec->target = outside;     // outside: stays
    body_rec->peer = root_rec;
    body->set_tag("Car01");
    body->transform().set_local_position({0, 1, 0});

    Object* copy = t.world->spawn(root, vec3(5, 0, 0), euler_to_quat({0, 90, 0}));
    ASSERT_NE(copy, nullptr);
    Object* copy_body = copy->transform().child(0);
    ASSERT_NE(copy_body, nullptr);
    auto* c_root = copy->get_component<Recorder>();
    auto* c_body = copy_body->get_component<Recorder>();
    EXPECT_EQ(c_root->value, 7);
    EXPECT_EQ(c_root->target.get(), copy_body);
    EXPECT_EQ(c_root->peer.get(), c_body);
    EXPECT_EQ(c_body->target.get(), outside);
    EXPECT_EQ(c_body->peer.get(), c_root);
    EXPECT_TRUE(copy_body->compare_tag("Car01"));
    // The body sits one unit up, on the axis of the 90 degree turn, so the rotation does not move
    // it and it ends at the root's (5, 0, 0) plus (0, 1, 0).
    const vec3 p = copy_body->transform().position();
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    // The template is untouched and never found.
    EXPECT_EQ(root_rec->target.get(), body);
    // Both the template's body and its copy carry the tag, and just the copy is found.
    EXPECT_EQ(t.world->find_with_tag("Car01"), std::vector<Object*>{copy_body});
}

TEST(Clone, SpawnUnderAParentKeepsWorldPlacementGiven) {
    TestWorld t;
    Object* parent = t.world->create_object("Parent");
    parent->transform().set_position({10, 0, 0});
    parent->transform().set_local_scale({2, 2, 2});
    Object* tpl = t.make_template("Popup");
    // The position is a world position. Under a parent at 10 with scale 2 it becomes the local
    // offset (0.5, 0.5, 0); taken as local, x would end at 10 + 2 * 11 = 32.
    Object* copy = t.world->spawn(tpl, vec3(11, 1, 0), identity_rotation(), parent);
    EXPECT_EQ(copy->transform().parent(), parent);
    const vec3 p = copy->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    EXPECT_EQ(copy->path(), "Parent/Popup");
}

TEST(Transform, ReparentKeepsWorldPlacementWhenAsked) {
    TestWorld t;
    Object* a = t.world->create_object("A");
    a->transform().set_position({1, 0, 0});
    a->transform().set_euler_angles({0, 90, 0});
    Object* b = t.world->create_object("B");
    b->transform().set_position({0, 0, 5});

    // To stay at (0, 0, 5) under a parent at (1, 0, 0) turned by 90 degrees, the child's local
    // position becomes (-5, 0, -1).
    ASSERT_TRUE(b->transform().set_parent(a, true));
    const vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.z, 5, 1e-5);
    EXPECT_EQ(a->transform().child(0), b);

    // Without keeping the world placement, that local position is now read as the world position,
    // so x becomes -5.
    ASSERT_TRUE(b->transform().set_parent(nullptr, false));
    EXPECT_NE(b->transform().position().x, 0.0f) << "local kept, so the world placement moved";
    EXPECT_FALSE(a->transform().set_parent(a)) << "an object cannot be its own parent";
    // A valid link first, so that the next call would close a loop. It is refused with false.
    ASSERT_TRUE(b->transform().set_parent(a));
    EXPECT_FALSE(a->transform().set_parent(b)) << "nor the child of its child";
}

// Rotations are compared instead of angles, since different angles can describe the same rotation,
// as at a pitch of 90. A quaternion and its negative are also the same rotation, so the size of
// the dot product is what has to be 1.
TEST(Transform, EulerRoundTrip) {
    const vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {0, 270, 0}, {350, 10, 5}, {90, 0, 0}};
    for (vec3 e : cases) {
        const quat q = euler_to_quat(e);
        const quat back = euler_to_quat(quat_to_euler(q));
        EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // +90 about up turns forward (+Z) to the right (+X).
    const vec3 f = euler_to_quat({0, 90, 0}) * vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-6);
}

TEST(Finding, TagsInCreationOrderActiveOnlyAndFirstOfType) {
    TestWorld t;
    Object* a = t.world->create_object("A");
    Object* b = t.world->create_object("B");
    Object* c = t.world->create_object("C");
    // Tagged in the order C, A, B, so a list in tagging order would differ from the creation order
    // expected below.
    c->set_tag("Income");
    a->set_tag("Income");
    b->set_tag("Income");
    EXPECT_EQ(t.world->find_with_tag("Income"), (std::vector<Object*>{a, b, c}));
    b->set_active(false);
    EXPECT_EQ(t.world->find_with_tag("Income"), (std::vector<Object*>{a, c}));
    EXPECT_EQ(t.world->count_with_tag("Income"), 2u);
    EXPECT_TRUE(t.world->find_with_tag("Nothing").empty());

    // B gets its component first, which makes it the one found as soon as B is active again.
    b->add_component<Recorder>();
    a->add_component<Recorder>();
    EXPECT_EQ(t.world->find_first<Recorder>(), a->get_component<Recorder>())
        << "b's is older but b is inactive";
    b->set_active(true);
    EXPECT_EQ(t.world->find_first<Recorder>(), b->get_component<Recorder>());

    Object* child = t.world->create_object("ScoreText", c);
    EXPECT_EQ(t.world->find("ScoreText"), child);
    EXPECT_EQ(t.world->find("C/ScoreText"), child);
    // The child is hidden through its parent. A search by name skips it, while find_path still
    // reaches inactive objects.
    c->set_active(false);
    EXPECT_EQ(t.world->find("ScoreText"), nullptr);
    EXPECT_EQ(t.world->find_path("C/ScoreText"), child);
}

}  // namespace
}  // namespace lt::test
