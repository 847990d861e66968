// Pressing a UI object by name, for scripted runs: a tap at the centre of its screen rectangle.
#pragma once

#include <string>
#include <string_view>

namespace lt {

class World;

// Finds the object by its path ("Canvas/BottomBar/addCar") or, without a '/', by its name, among all
// objects of the active scene, active or not, and taps the centre of its screen rectangle through
// world.input(): the finger comes down now and lifts the frame after, so the tap goes through the
// event system exactly as a finger would. A button that is hidden, not interactable or covered
// therefore does nothing (the tap lands on whatever is there), and neither does a target off the
// screen. False, with the reason in *why, when no object has that path or name, when several do, or
// when no canvas encloses it.
bool press(World& world, std::string_view path_or_name, std::string* why);

}  // namespace lt
