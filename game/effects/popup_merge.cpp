// Popups that gather into one sum.
#include "game/effects/popup_merge.h"

#include <cctype>
#include <limits>

#include "engine/ui/graphics.h"

namespace game {

// Folds a newly started popup into one already on show. on_start searches for a neighbour of the
// same group, merge_into compares the two labels and rewrites the older one, and split_amount does
// the parsing both labels must pass. The newcomer hides only after a merge has succeeded, so a
// refused one leaves both labels as they were.
bool split_amount(const std::string& text, std::string& before, long long& amount, std::string& after) {
    std::size_t first = 0;
    while (first < text.size() && !std::isdigit(static_cast<unsigned char>(text[first]))) ++first;
    if (first == text.size()) return false;
    std::size_t end = first;
    long long value = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        value = value * 10 + (text[end] - '0');
        // Tested after each digit, so a long run of digits is refused before it can overflow long
        // long. 2147483647 passes, 2147483648 does not.
        if (value > std::numeric_limits<int>::max()) return false;
        ++end;
    }
    before = text.substr(0, first);
    amount = value;
    after = text.substr(end);
    return true;
}

lt::Text3D* PopupMerge::label() const { return object().get_component_in_children<lt::Text3D>(); }

bool PopupMerge::merge_into(PopupMerge& shown) {
    lt::Text3D* mine = label();
    lt::Text3D* theirs = shown.label();
    if (!mine || !theirs) return false;
    std::string b1, a1, b2, a2;
    long long n1 = 0, n2 = 0;
    if (!split_amount(mine->text, b1, n1, a1) || !split_amount(theirs->text, b2, n2, a2) || b1 != b2 || a1 != a2)
        return false;
    // A sum past what a label can say keeps both on show rather than read wrong.
    if (n1 + n2 > std::numeric_limits<int>::max()) return false;
    theirs->text = b2 + std::to_string(n1 + n2) + a2;
    return true;
}

void PopupMerge::on_start() {
    if (radius <= 0.0f) return;
    const lt::vec3 here = transform().position();
    for (PopupMerge* other : world().find_all<PopupMerge>()) {
        // Popups that have not started yet are passed over.
        if (other == this || !other->started() || other->group != group || other->radius <= 0.0f) continue;
        // The newcomer's own radius sets the reach; the other's only has to be above 0.
        if (glm::length(other->transform().position() - here) > radius) continue;
        // A refusal, such as different words round the number, lets the search go on to the next
        // popup.
        if (merge_into(*other)) {
            object().set_active(false);
            return;
        }
    }
}

void PopupMerge::bind(lt::Registry& registry) {
    registry.add<PopupMerge>("PopupMerge").field("group", &PopupMerge::group).field("radius", &PopupMerge::radius);
}

}  // namespace game
