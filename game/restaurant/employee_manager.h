// Places the restaurant's one employee on its path when a new game starts.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"

namespace game {

class EmployeeManager : public lt::Component {
public:
    std::vector<lt::TemplateRef> Emplooyes;       // element 0 is the employee
    std::vector<lt::Ref<lt::PathCreator>> Paths;  // element 0 is the employee's path

    void on_start() override;

    static void bind(lt::Registry& registry);
};

}  // namespace game
