// The land point.
#include "game/ridepark/land_point.h"

#include <string>

#include "engine/physics/collider.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/paths/path_follower.h"
#include "game/restaurant/customer.h"
#include "game/ridepark/income_point.h"

namespace game {

// Counts down a rider's passes at each entry and, on the last, swaps the rider for a walker.
// on_trigger_enter stops early while credit is left; otherwise it destroys the rider, picks the
// walker template by the rider's kind and sets the new walker's follower on the exit path.
void LandPoint::on_start() { moneyV = ticket_price(store(), LunaNum, moneyV); }

void LandPoint::on_trigger_enter(lt::Collider& other) {
    lt::Object& rider = other.object();
    if (!rider.compare_tag("CustomerInLuna") || rider.destroy_pending()) return;
    auto* customer = rider.get_component<Customer>();
    if (!customer) {
        note_missing(*this, "rider's Customer");
        return;
    }
    // Credit 2 becomes 1 and the rider goes round again; credit 1 becomes 0 and it gets off here.
    // A rider arriving with 0 gets off too.
    customer->CustomerCredit = add_clamped(customer->CustomerCredit, -1);
    if (customer->CustomerCredit > 0) return;  // another lap

    // Kept before the rider is destroyed, because the template lookup and the warning below need
    // it.
    CustomerNum = customer->CustomerNum;
    world().destroy(&rider);  // frees its seat

    // Kind 0 would wrap to a huge index, so the test for a kind below 1 comes before the lookup.
    const auto index = static_cast<std::size_t>(CustomerNum - 1);
    if (CustomerNum < 1 || index >= Customers.size() || !Customers[index]) {
        log().warn_once(object().path() + ": LandPoint.Customers " + std::to_string(CustomerNum),
                        object().path() + ": LandPoint.Customers has no template for customer kind " +
                            std::to_string(CustomerNum) + "; the rider leaves without a walker");
        return;
    }
    lt::Object* walker = world().spawn(Customers[index].get(), transform().position() + lt::vec3(-1.0f, -1.0f, 0.0f),
                                       lt::identity_rotation());
    auto* follower = walker ? walker->get_component<PathFollowerBase>() : nullptr;
    if (!follower) {
        note_missing(*this, "Customers' PathFollower");
        return;
    }
    follower->set_enabled(true);
    follower->followedPath = Path;
    follower->speed = 3.0f;
}

void LandPoint::bind(lt::Registry& registry) {
    registry.add<LandPoint>("LandPoint")
        .field("Path", &LandPoint::Path)
        .field("pathInfo", &LandPoint::pathInfo)
        .field("Customers", &LandPoint::Customers)
        .field("CustomerNum", &LandPoint::CustomerNum)
        .field("moneyV", &LandPoint::moneyV)
        .field("LunaNum", &LandPoint::LunaNum);
}

}  // namespace game
