// Collision layers: which layer pairs the rules test, the pairs the physics then finds and skips, the
// callbacks that reach only the components implementing them, layers left unplaced until asked for,
// and the probe that stops at its first find.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/physics/broad_phase.h"
#include "tests/engine/physics/physics_world.h"

namespace lt::test {
namespace {

using Lines = PhysicsWorld::Lines;
using Rules = std::vector<LayerCollisionRule>;

// A pair is tested only if neither layer objects. A layer without a rule objects to nothing, and a
// layer with a rule objects to whatever it does not list, itself included.
TEST(LayerRules, ALayerWithARuleTestsOnlyWhatItListsAndIsTestedOnlyByThose) {
    struct Case {
        const char* name;
        Rules rules;
        const char* a;
        const char* b;
        bool tested;
    };
    // When Car lists Gate but Gate lists only Default, the pair is off, because one side's consent
    // is not enough. When only Car has a rule, its listing of Gate is enough in both directions.
    const std::vector<Case> cases = {
        {"no rules: everything", {}, "Car", "Gate", true},
        {"no rules: a layer with itself", {}, "Car", "Car", true},
        {"listed", {{"Car", {"Gate"}}}, "Car", "Gate", true},
        {"listed, asked the other way round", {{"Car", {"Gate"}}}, "Gate", "Car", true},
        {"a ruled layer leaves itself out unless listed", {{"Car", {"Gate"}}}, "Car", "Car", false},
        {"a ruled layer leaves out what it does not list", {{"Car", {"Gate"}}}, "Car", "Default", false},
        {"two layers without rules", {{"Car", {"Gate"}}}, "Gate", "Default", true},
        {"both ruled, one leaves the other out", {{"Car", {"Gate"}}, {"Gate", {"Default"}}}, "Car", "Gate", false},
        {"both ruled, each lists the other", {{"Car", {"Gate"}}, {"Gate", {"Car"}}}, "Gate", "Car", true},
        {"an empty list tests nothing", {{"Ghost", {}}}, "Ghost", "Default", false},
        {"a layer listing itself", {{"Car", {"Car"}}}, "Car", "Car", true},
    };
    for (const Case& c : cases) {
        LayerTable table;
        // The rules are set while their names are still unknown to the table, so they have to take
        // hold as the names are interned below.
        table.set_collision_rules(c.rules);
        const int a = *table.intern(c.a);
        const int b = *table.intern(c.b);
        EXPECT_EQ(table.tests(a, b), c.tested) << c.name;
        // Asking in the other order guards against a mask being filled in for only one of the two
        // layers.
        EXPECT_EQ(table.tests(b, a), c.tested) << c.name << " (the rules are symmetric)";
    }
}

// Rules may name layers that are not in use yet. They are kept by name and become masks when the
// names arrive, without reserving numbers for them.
TEST(LayerRules, NamesTakeEffectWhenAScenePutsThemOnALayerAndKeepTheirNumbers) {
    LayerTable plain, ruled;
    ruled.set_collision_rules({{"Later", {"Other"}}});
    // Taken after the rules are set but before the names are interned, so the increase checked at
    // the end comes from the names alone.
    const std::uint32_t version = ruled.collision_version();
    // Interned in the opposite order to the rule, which names Later first. If setting rules handed
    // out numbers, these would differ from those of the plain table.
    const int other = *ruled.intern("Other");
    const int later = *ruled.intern("Later");
    EXPECT_EQ(other, *plain.intern("Other")) << "rules take no layer numbers";
    EXPECT_EQ(later, *plain.intern("Later"));
    EXPECT_TRUE(ruled.tests(later, other));
    EXPECT_FALSE(ruled.tests(later, LayerTable::kDefault));
    EXPECT_GT(ruled.collision_version(), version) << "a named layer arriving changes the masks";
}

// Three layers: "Car" (solids and triggers), "Gate" (triggers), "Wall" (solids).
struct LayeredWorld : PhysicsWorld {
    // The rules go in before any box exists. The four boxes all overlap one another, with centres
    // at most 0.7 apart, so which pairs are found depends only on the layers and on which boxes
    // are triggers.
    explicit LayeredWorld(Rules rules) {
        world->layers().set_collision_rules(std::move(rules));
        on("Car", box("CarA", vec3(0), vec3(1)));
        on("Car", box("CarB", vec3(0.5f, 0, 0), vec3(1), true));
        on("Gate", box("Gate", vec3(0.2f, 0, 0), vec3(1), true));
        on("Wall", box("Wall", vec3(-0.2f, 0, 0), vec3(1)));
    }
    // Interning returns the existing number for a known name, so both cars share a layer. The box
    // is created first and moved to its layer afterwards, before any step has run.
    void on(const char* layer, Object* o) { o->set_layer(*world->layers().intern(layer)); }
};

TEST(PhysicsLayers, OnlyPairsOfLayersTheRulesTestAreFound) {
    struct Case {
        const char* name;
        Rules rules;
        Lines expected;
    };
    // Without rules, five of the six pairs are reported, since CarA and Wall are both solid. Cars
    // that test only gates also lose CarA with CarB, as Car does not list itself, and CarB with
    // Wall, which leaves three pairs. Gates that test only cars lose just Gate with Wall, which
    // leaves four.
    const std::vector<Case> cases = {
        {"no rules", {},
         {"CarA.enter(CarB)", "CarB.enter(CarA)", "CarA.enter(Gate)", "Gate.enter(CarA)", "CarB.enter(Gate)",
          "Gate.enter(CarB)", "CarB.enter(Wall)", "Wall.enter(CarB)", "Gate.enter(Wall)", "Wall.enter(Gate)"}},
        {"cars test only gates", {{"Car", {"Gate"}}},
         {"CarA.enter(Gate)", "Gate.enter(CarA)", "CarB.enter(Gate)", "Gate.enter(CarB)", "Gate.enter(Wall)",
          "Wall.enter(Gate)"}},
        {"gates test only cars", {{"Gate", {"Car"}}},
         {"CarA.enter(CarB)", "CarB.enter(CarA)", "CarA.enter(Gate)", "Gate.enter(CarA)", "CarB.enter(Gate)",
          "Gate.enter(CarB)", "CarB.enter(Wall)", "Wall.enter(CarB)"}},
        {"nothing tests anything", {{"Car", {}}, {"Gate", {}}, {"Wall", {}}}, {}},
    };
    for (const Case& c : cases) {
        // A new world for each case, so the log holds enters only and no pairs carry over from
        // other rules.
        LayeredWorld t(c.rules);
        EXPECT_EQ(t.fixed_step_log(), c.expected) << c.name;
        // Each pair logs two lines, one from either side, so the pair count is half the number of
        // lines.
        EXPECT_EQ(t.physics().pair_count(), c.expected.size() / 2) << c.name;
    }
}

TEST(PhysicsLayers, ChangingTheRulesMidGameTakesEffectAtTheNextStepAsLeavesAndEnters) {
    LayeredWorld t({});
    // The first step makes the five pairs touch under no rules. Without it the next step would
    // have nothing to stay in or to leave.
    t.fixed_steps();
    // Nothing moves in this test, so every change in the logs comes from the rules. Gate now lists
    // only Wall, which cuts it off from both cars, while the pairs that do not involve Gate are
    // untouched.
    t.world->layers().set_collision_rules({{"Gate", {"Wall"}}});
    // Pairs that go on are reported before pairs that end. The boxes still overlap, but a pair the
    // rules no longer test ends with a proper leave on both sides.
    EXPECT_EQ(t.fixed_step_log(), (Lines{"CarA.stay(CarB)", "CarB.stay(CarA)", "CarB.stay(Wall)", "Wall.stay(CarB)",
                                         "Gate.stay(Wall)", "Wall.stay(Gate)", "CarA.leave(Gate)", "Gate.leave(CarA)",
                                         "CarB.leave(Gate)", "Gate.leave(CarB)"}));
    t.world->layers().set_collision_rules({});
    // With the rules gone, the two lost pairs start again as enters, and enters come ahead of the
    // stays.
    EXPECT_EQ(t.fixed_step_log(), (Lines{"CarA.enter(Gate)", "Gate.enter(CarA)", "CarB.enter(Gate)", "Gate.enter(CarB)",
                                         "CarA.stay(CarB)", "CarB.stay(CarA)", "CarB.stay(Wall)", "Wall.stay(CarB)",
                                         "Gate.stay(Wall)", "Wall.stay(Gate)"}));
}

// --- Who hears a callback -------------------------------------------------------------------------

class HearsEnter : public Component {
public:
    // The log text differs from the probe's plain enter, so a line shows which kind of component
    // heard the callback.
    void on_trigger_enter(Collider& other) override { log().info(object().name() + ".only-enter(" + other.object().name() + ")"); }
};
// Adds nothing of its own, so whatever the registry notes for it has to come from the inherited
// override.
class HearsEnterToo : public HearsEnter {};
class HearsNothing : public Component {
public:
    // The body is empty because only the presence of the override counts: it marks the type as
    // updating while it has no trigger callbacks.
    void on_update() override {}
};

TEST(PhysicsCallbacks, TheRegistryNotesWhichTriggerCallbacksATypeImplements) {
    Registry r;
    r.add<TriggerProbe>("TriggerProbe");
    r.add<HearsEnter>("HearsEnter");
    r.add<HearsEnterToo>("HearsEnterToo");
    r.add<HearsNothing>("HearsNothing");
    struct Case {
        const char* type;
        std::uint8_t callbacks;
        bool updates;
    };
    // The noted callbacks are bits joined into one value, and updating is noted separately. The
    // last row has one without the other, which shows that the two are detected independently.
    const std::vector<Case> cases = {
        {"TriggerProbe", kTriggerEnter | kTriggerStay | kTriggerLeave, false},
        {"HearsEnter", kTriggerEnter, false},
        {"HearsEnterToo", kTriggerEnter, false},  // inherited from a class between it and Component
        {"HearsNothing", 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.find(c.type)->trigger_callbacks, c.callbacks) << c.type;
        EXPECT_EQ(r.find(c.type)->updates, c.updates) << c.type;
    }
}

TEST(PhysicsCallbacks, OnlyTheComponentsImplementingACallbackHearIt) {
    PhysicsWorld t;
    // The types are registered before any component of them is created, so that the physics can
    // look up which callbacks they implement.
    t.world->types().add<HearsEnter>("HearsEnter");
    t.world->types().add<HearsNothing>("HearsNothing");
    Object* gate = t.world->create_object("Gate");
    auto* box = gate->add_component<BoxCollider>();
    box->is_trigger = true;
    gate->add_component<HearsEnter>();
    gate->add_component<HearsNothing>();
    // Starts 3 units away from the gate and is moved onto it in the loop, so the enter comes from
    // a move rather than from creation.
    Object* car = t.box("Car", vec3(3, 0, 0), vec3(1));
    std::vector<std::string> heard;
    // The trace sees each delivery with its receiver, so it would reveal a call to a component
    // that does not implement the callback. Such a call would leave no line in the log.
    t.physics().set_trigger_trace([&](TriggerCallbacks callback, Component& receiver, Collider&) {
        heard.push_back(receiver.object().name() + "/" + receiver.type().name + "/" + std::to_string(callback));
    });
    // One step per position: at 0 the car enters, at 0.1 it still overlaps and stays, and at 3 it
    // leaves.
    for (float x : {0.0f, 0.1f, 3.0f}) {
        car->transform().set_position(vec3(x, 0, 0));
        t.fixed_steps();
    }
    // The number after the type is the callback's bit: 1 for enter, 2 for stay and 4 for leave.
    // The car's probe hears all three, the gate only the first.
    EXPECT_EQ(heard, (std::vector<std::string>{"Gate/HearsEnter/1", "Car/TriggerProbe/1", "Car/TriggerProbe/2",
                                               "Car/TriggerProbe/4"}))
        << "the gate's stays and leave reach nobody, and the component without callbacks hears nothing";
    EXPECT_EQ(t.take_log(), (Lines{"Gate.only-enter(Car)", "Car.enter(Gate)", "Car.stay(Gate)", "Car.leave(Gate)"}));
}

TEST(PhysicsCallbacks, AComponentAddedToAnObjectHearsFromTheNextStep) {
    PhysicsWorld t;
    Object* gate = t.world->create_object("Gate");
    gate->add_component<BoxCollider>()->is_trigger = true;
    t.box("Car", vec3(0), vec3(1));
    // The gate has a collider but no component that listens, so only the car's side of the pair is
    // heard.
    EXPECT_EQ(t.fixed_step_log(), (Lines{"Car.enter(Gate)"}));
    // The pair is already touching when the probe joins, so its first callback is a stay. The
    // enter belongs to the pair, not to the listener, and is not repeated for a newcomer.
    gate->add_component<TriggerProbe>();
    EXPECT_EQ(t.fixed_step_log(), (Lines{"Gate.stay(Car)", "Car.stay(Gate)"}));
}

// --- Unplaced layers ------------------------------------------------------------------------------

TEST(PhysicsLayers, ALayerNothingPairsWithWaitsUnplacedUntilAQueryAsksForIt) {
    PhysicsWorld t;
    // A rule with an empty list cuts the layer off from every layer, itself included, so no pair
    // can give the physics a reason to place it.
    t.world->layers().set_collision_rules({{"Loose", {}}});
    const int loose = *t.world->layers().intern("Loose");
    Object* o = t.box("Sleeper", vec3(0), vec3(1));
    o->set_layer(loose);
    t.fixed_steps(2);
    EXPECT_FALSE(t.physics().placed_layers().contains(loose)) << "it pairs with nothing and nobody asked";

    // Moved since the last step: the first query places it where it stands now.
    o->transform().set_position(vec3(10, 0, 0));
    // A mask has one bit per layer number, so this asks for the Loose layer alone.
    const LayerMask mask{1u << loose};
    // The old position is asked first. An empty answer shows that this first query used the box's
    // present place at x = 10, not the place it had during the earlier steps.
    EXPECT_TRUE(t.physics().overlap_sphere(vec3(0), 0.6f, mask).empty());
    EXPECT_EQ(names_of(t.physics().overlap_sphere(vec3(10, 0, 0), 0.6f, mask)), (Lines{"Sleeper"}));

    // From then on it is placed with the others: a move is seen only after the next placement.
    t.fixed_steps();
    // The query has a lasting effect: the layer now counts as placed and is kept up to date by the
    // steps, although its rules still pair it with nothing.
    EXPECT_TRUE(t.physics().placed_layers().contains(loose));
    o->transform().set_position(vec3(20, 0, 0));
    // The box already stands at 20, but the query answers from the last placement, so it is still
    // found at 10 until the next step has run.
    EXPECT_EQ(names_of(t.physics().overlap_sphere(vec3(10, 0, 0), 0.6f, mask)), (Lines{"Sleeper"}));
    t.fixed_steps();
    EXPECT_EQ(names_of(t.physics().overlap_sphere(vec3(20, 0, 0), 0.6f, mask)), (Lines{"Sleeper"}));
}

TEST(PhysicsLayers, ALayerIsPlacedOnceSomethingItIsTestedWithArrives) {
    PhysicsWorld t;
    t.world->layers().set_collision_rules({{"Car", {"Gate"}}});
    const int car = *t.world->layers().intern("Car");
    const int gate = *t.world->layers().intern("Gate");
    // Car has a rule that lists Gate, but there is no collider on Gate yet, so after the step
    // below the layer is still unplaced.
    t.box("Car", vec3(0), vec3(1))->set_layer(car);
    t.fixed_steps();
    EXPECT_FALSE(t.physics().placed_layers().contains(car));
    // The gate joins on the default layer and is moved to its own at once: the step that first
    // places it finds it on its layer, and places the car's layer with it.
    t.box("Gate", vec3(0.5f, 0, 0), vec3(1), true)->set_layer(gate);
    // The pair is found in the very step that places both layers, so the car does not miss its
    // first contact by having waited.
    EXPECT_EQ(t.fixed_step_log(), (Lines{"Car.enter(Gate)", "Gate.enter(Car)"}));
    EXPECT_TRUE(t.physics().placed_layers().contains(car));
}

// --- The probe that stops early -------------------------------------------------------------------

TEST(PhysicsOverlap, AnyFindsWhatTheFullSearchFindsLeavingOutTheProbersOwnObjects) {
    PhysicsWorld t;
    Object* unit = t.box("Unit", vec3(0), vec3(1));
    // A child of Unit, which makes it part of the prober when Unit probes, but not the other way
    // round.
    Object* part = t.box("Part", vec3(1.5f, 0, 0), vec3(1), false, unit);
    // The only trigger of the three, placed on the far side so that the trigger rows reach nothing
    // else.
    t.box("Other", vec3(-1.5f, 0, 0), vec3(1), true);
    t.fixed_steps();
    struct Case {
        const char* name;
        vec3 at;
        LayerMask mask;
        // The object whose own colliders are left out, together with those of its children. Null
        // leaves nobody out.
        const Object* self;
        QueryTriggers triggers;
        bool found;
    };
    // Leaving out works downwards only: Unit probing at 1.5 ignores its child, while Part probing
    // at 0.6 still finds its parent. An empty mask matches no layer, and bit 9 is a layer none of
    // the boxes is on.
    const std::vector<Case> cases = {
        {"a collider there", vec3(0), LayerMask::everything(), nullptr, QueryTriggers::include, true},
        {"nothing there", vec3(0, 5, 0), LayerMask::everything(), nullptr, QueryTriggers::include, false},
        {"only the prober itself", vec3(0), LayerMask::everything(), unit, QueryTriggers::include, false},
        {"only a child of the prober", vec3(1.5f, 0, 0), LayerMask::everything(), unit, QueryTriggers::include, false},
        {"the child probing finds its parent", vec3(0.6f, 0, 0), LayerMask::everything(), part, QueryTriggers::include,
         true},
        {"a trigger, triggers left out", vec3(-1.5f, 0, 0), LayerMask::everything(), nullptr, QueryTriggers::ignore,
         false},
        {"a trigger, triggers in", vec3(-1.5f, 0, 0), LayerMask::everything(), nullptr, QueryTriggers::include, true},
        {"no layer asked for", vec3(0), LayerMask{}, nullptr, QueryTriggers::include, false},
        {"another layer", vec3(0), LayerMask{1u << 9}, nullptr, QueryTriggers::include, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.physics().overlap_any(c.at, 0.3f, c.mask, c.self, c.triggers), c.found) << c.name;
        std::vector<Collider*> all = t.physics().overlap_sphere(c.at, 0.3f, c.mask, c.triggers);
        // The full search knows nothing of a prober, so its own objects are taken out here by the
        // same rule before the two answers are compared.
        std::erase_if(all, [&](const Collider* h) {
            return c.self && (&h->object() == c.self || h->object().transform().is_child_of(*c.self));
        });
        // Only whether something remains is compared, because the early-stopping probe does not
        // say what it found.
        EXPECT_EQ(!all.empty(), c.found) << c.name << ": the full search agrees";
    }
}

// --- The pair table -------------------------------------------------------------------------------

TEST(PhysicsPairTable, AgreesWithAMapThroughInsertsErasesAndGrowth) {
    PairTable table;
    // The plain map is the reference: each insert and erase is done on both, and the table must
    // then give the same answers.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> model;
    // A fixed seed repeats the same sequence on every run with the same library, so a failure can
    // be found again by its round number.
    std::mt19937 rng(7);
    // Few distinct serials, so keys collide in their home slots and erases shift runs back.
    std::uniform_int_distribution<std::uint64_t> serial(1, 60);
    for (std::uint32_t round = 0; round < 20000; ++round) {
        const std::uint64_t a = serial(rng), b = serial(rng);
        // The smaller serial goes first, so (7, 3) and (3, 7) are one key. The two may also be
        // equal, which gives 60 * 61 / 2 = 1830 possible keys.
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        const bool there = model.count(key) > 0;
        // Every third round erases its key if the table holds it. Otherwise an absent key is
        // inserted and a present one is left as it is, so insert is not called twice for the same
        // key.
        if (round % 3 == 2 && there) {
            table.erase(key.first, key.second);
            model.erase(key);
        } else if (!there) {
            // The round number serves as the value, so an entry left over from an earlier insert
            // of the same key would show up as a wrong number.
            table.insert(key.first, key.second, round);
            model[key] = round;
        }
        ASSERT_EQ(table.size(), model.size()) << "round " << round;
        // Comparing every entry is slow, so it happens only every 97 rounds. It catches entries
        // that an erase of some other key has lost or moved out of reach, which the check of the
        // current key cannot see.
        if (round % 97 == 0) {
            for (const auto& [k, v] : model) ASSERT_EQ(table.find(k.first, k.second), v) << "round " << round;
        }
        // The count is asked first because indexing the map with an absent key would add it and
        // spoil the reference.
        ASSERT_EQ(table.find(key.first, key.second), model.count(key) ? model[key] : PairTable::kNone);
    }
    // By now the table has held many entries, so this also checks that clearing leaves no old key
    // behind to be found.
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(1, 2), PairTable::kNone);
}

}  // namespace
}  // namespace lt::test
