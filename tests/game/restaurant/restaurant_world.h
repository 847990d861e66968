// A small restaurant for the tests: roads, triggers, customers and templates built in code.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "game/flow/score_manager.h"
#include "game/paths/path_follower.h"
#include "game/register_game.h"
#include "game/restaurant/customer.h"
#include "tests/support/test_world.h"

namespace game::test {

struct RestaurantWorld : lt::test::TestWorld {
    int customer_layer = 0;

    RestaurantWorld() : TestWorld(lt::GameModule{&register_game_types}) {
        customer_layer = *world->layers().intern("Customer");
    }

    ScoreManager* wallet() { return world->create_object("Wallet")->add_component<ScoreManager>(); }

    // A straight path from `from` to `to`.
    lt::PathCreator* road(const std::string& name, lt::vec3 from, lt::vec3 to) {
        auto* p = world->create_object(name)->add_component<lt::PathCreator>();
        p->anchors = {from, (from + to) * 0.5f, to};
        p->rebuild();
        return p;
    }

    // A trigger box tagged `tag`.
    lt::Object* trigger(const std::string& name, const std::string& tag, lt::vec3 position, lt::vec3 size,
                        lt::Object* parent = nullptr) {
        lt::Object* o = world->create_object(name, parent);
        o->set_tag(tag);
        o->transform().set_position(position);
        auto* box = o->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        box->size = size;
        return o;
    }

    // Somebody standing in the way: a solid sphere at chest height on a layer.
    lt::Object* blocker(lt::vec3 feet, int layer) {
        lt::Object* o = world->create_object("Blocker");
        o->set_layer(layer);
        o->transform().set_position(feet);
        auto* s = o->add_component<lt::SphereCollider>();
        s->radius = 0.3f;
        s->center = {0.0f, 0.8f, 0.0f};
        return o;
    }

    // A customer as the templates build one: a solid body at chest height on the "Customer" layer,
    // a path follower, an animator, a hold point and a queue probe `probe_ahead` units ahead.
    Customer* customer(lt::PathCreator* path, const std::string& tag = "Customer", lt::Object* parent = nullptr,
                       float probe_ahead = 0.9f) {
        lt::Object* o = world->create_object("Customer", parent);
        o->set_tag(tag);
        o->set_layer(customer_layer);
        auto* body = o->add_component<lt::SphereCollider>();
        body->radius = 0.3f;
        body->center = {0.0f, 0.8f, 0.0f};
        auto* follower = o->add_component<PathFollower>();
        follower->followedPath = path;
        follower->speed = 3.0f;
        o->add_component<lt::Animator>();
        auto* c = o->add_component<Customer>();
        c->holdPoint = world->create_object("Hold", o);
        lt::Object* check = world->create_object("Check", o);
        check->transform().set_local_position({0.0f, 0.8f, probe_ahead});
        c->pointCheck = check;
        c->whatIsCustomer.bits = 1u << customer_layer;
        c->CustomerCapacity = 1;
        return c;
    }

    static float speed_of(const Customer& c) { return c.get_component<PathFollower>()->speed; }
    static bool walking(const Customer& c) { return c.get_component<lt::Animator>()->get_bool("isWalk"); }

    // A popup template with a tag to count its copies by.
    lt::Object* popup_template(const std::string& name) {
        lt::Object* t = make_template(name);
        t->set_tag("Popup");
        return t;
    }

    // What the missing-reference notes name ("Bare: Customer.holdPoint"), in the order given.
    std::vector<std::string> warnings() const {
        static const std::string kNote = " is not set; the step that needs it is skipped";
        std::vector<std::string> out;
        for (const auto& line : world->log().lines())
            if (const auto at = line.find(kNote); at != std::string::npos) out.push_back(line.substr(0, at));
        return out;
    }
};

}  // namespace game::test
