// Pressing a UI object by name, for scripted runs: a tap at the centre of its screen rectangle.
#pragma once

#include <string>
#include <string_view>

namespace lt {

class World;

enum class PressResult {
    tapped,       // a finger taps the centre of the object now and lifts the frame after
    did_nothing,  // the object is there but a finger could not press it; *why says why
    no_target,    // no object has that path or name, several do, or it is not UI; *why says which
};

// Finds the object by its path ("Canvas/BottomBar/addCar") or, without a '/', by its name, among all
// objects of the active scene, active or not, and taps the centre of its screen rectangle through
// world.input(), so the tap goes through the event system exactly as a finger would.
//
// A press acts on the object it names or not at all. It does nothing, and says why, when the object
// is hidden, when its button is not interactable, when its centre is out of its canvas camera's view,
// and when its centre is covered by another element (a finger there would press that one instead).
// Tapping anyway would land on whatever lies beneath: a hidden button over another, say, would press
// the other one.
PressResult press(World& world, std::string_view path_or_name, std::string* why);

}  // namespace lt
