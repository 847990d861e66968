// Feeds one queue: spawns a customer of its queue type every second while fewer customers of that
// type exist in the scene than the stored capacity.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"

namespace game {

class CustomerManager : public lt::Component {
public:
    std::vector<lt::TemplateRef> Customers;         // customer templates; indices 0 to 7 are drawn
    std::vector<lt::Ref<lt::PathCreator>> Paths;    // element 0 is given to every customer
    int CustomerCapacity = 15;
    int orderPointType = 0;  // the queue type fed here, 1 to 3

    void on_update() override;

    // Spawns one customer onto the queue's path.
    void OutputTime();

    static void bind(lt::Registry& registry);

private:
    float elapsed = 0.0f, elapsed2 = 0.0f, elapsed3 = 0.0f;  // spawn timers of queue types 1, 2, 3
};

}  // namespace game
