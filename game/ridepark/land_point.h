// A land point: a trigger on a ride's track where riders use up their passes and get off.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"

namespace lt {
class Collider;
}

namespace game {

// A rider with no passes left is taken off, and a walking customer of its kind leaves along the
// exit path in its place.
class LandPoint : public lt::Component {
public:
    lt::Ref<lt::PathCreator> Path;  // the exit path
    lt::ObjectRef pathInfo;         // the path's end-points object; the point itself does not use it
    std::vector<lt::TemplateRef> Customers;  // walking customer of kind k at [k - 1]
    int CustomerNum = 0;  // kind of the last rider taken off
    int moneyV = 0;
    int LunaNum = 0;

    void on_start() override;
    void on_trigger_enter(lt::Collider& other) override;

    static void bind(lt::Registry& registry);
};

}  // namespace game
