// Money popups that gather: a popup that appears next to one still on show adds its amount to it
// and stays out of sight, so a busy road shows one rising sum instead of a smear of numbers.
#pragma once

#include <string>

#include "engine/lt.h"
#include "engine/ui/graphics.h"

namespace game {

// On a popup template's root. When a copy starts within `radius` of another copy of the same
// `group` that is still on show, and both labels read as an amount with the same words round it
// ("+$5", "$30"), the one on show reads the sum ("+$15") and the newcomer hides itself until its
// spawner destroys it as usual. The money paid is the spawner's business and does not change.
// A `radius` of 0 keeps the copy apart: it neither gathers others nor is gathered (a price tag
// placed in a scene from a popup's template).
class PopupMerge : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    std::string group = "money";
    float radius = 1.5f;

    void on_start() override;

private:
    lt::Text3D* label() const;
    bool merge_into(PopupMerge& shown);
};

// The amount in a popup's text: what comes before the first digit, the number, and what follows.
// False when the text holds no number that fits 32 bits.
bool split_amount(const std::string& text, std::string& before, long long& amount, std::string& after);

}  // namespace game
