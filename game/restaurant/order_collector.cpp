// The order collector.
#include "game/restaurant/order_collector.h"

#include <cmath>

#include "game/base/missing_reference.h"
#include "game/base/player_record.h"
#include "game/base/store_keys.h"

namespace game {

namespace {
// Refills the counter while the player's status is InOrder. Each frame on_update advances one
// timer per empty spot, and a timer that runs out spawns a copy as a child of its spot. That child
// is what marks the spot as occupied, so taking it away from the spot restarts the refill. Stock
// counts from the store only gate the item timers; they are not reduced here.
constexpr float kItemInterval = 1.5f;
constexpr float kTrayInterval = 0.5f;
}  // namespace

void OrderCollector::on_start() { player = world().find_first<PlayerRecord>(); }

// Item spots come first and a faulty one is skipped alone, so it holds up neither the other kinds
// nor the tray.
void OrderCollector::on_update() {
    const PlayerRecord* p = player.get();
    if (!p) {
        note_missing(*this, "player (PlayerController)");
        return;
    }
    if (p->playerstatus != PlayerStatus::InOrder) return;

    // Timers advance only while their spot is empty (and, for items, the kind is in stock); they
    // keep their partial time otherwise.
    float* timers[] = {&elapsed, &elapsed2, &elapsed3};
    for (std::size_t i = 0; i < 3; ++i) {
        if (keys::order[i].get(store()) <= 0) continue;
        const lt::Object* spot = i < OrderTrans.size() ? OrderTrans[i].get() : nullptr;
        if (!spot) {
            note_missing(*this, "OrderTrans[" + std::to_string(i) + "]");
            continue;
        }
        if (spot->transform().child_count() != 0) continue;
        float& timer = *timers[i];
        timer += world().time().delta;
        if (timer >= kItemInterval) {
            // Carries the excess into the next wait: reaching 1.52 leaves about 0.02.
            timer = std::fmod(timer, kItemInterval);
            output(i);
        }
    }

    const lt::Object* tray_point = TrayPoint.get();
    if (!tray_point) {
        note_missing(*this, "TrayPoint");
        return;
    }
    // The tray needs no stock, only an empty point.
    if (tray_point->transform().child_count() != 0) return;
    elapsed4 += world().time().delta;
    if (elapsed4 >= kTrayInterval) {
        elapsed4 = std::fmod(elapsed4, kTrayInterval);
        lay_tray();
    }
}

// Tests neither stock nor whether the spot is empty; on_update has done so, while the OutputTime
// methods spawn straight away.
void OrderCollector::output(std::size_t i) {
    lt::Object* spot = i < OrderTrans.size() ? OrderTrans[i].get() : nullptr;
    const lt::Object* original = i < Orders.size() ? Orders[i].get() : nullptr;
    if (!spot || !original) {
        note_missing(*this, !spot ? "OrderTrans[" + std::to_string(i) + "]" : "Orders[" + std::to_string(i) + "]");
        return;
    }
    // Parenting to the spot raises its child count, which stops the timer from the next frame on.
    world().spawn(original, spot->transform().position(), lt::identity_rotation(), spot);
}

void OrderCollector::lay_tray() {
    lt::Object* point = TrayPoint.get();
    const lt::Object* original = Tray.get();
    if (!point || !original) {
        note_missing(*this, !point ? "TrayPoint" : "Tray");
        return;
    }
    world().spawn(original, point->transform().position(), lt::identity_rotation(), point);
}

void OrderCollector::bind(lt::Registry& registry) {
    registry.add<OrderCollector>("OrderCollector")
        .field("Tray", &OrderCollector::Tray)
        .field("TrayPoint", &OrderCollector::TrayPoint)
        .field("Orders", &OrderCollector::Orders, {.size = 3})
        .field("OrderTrans", &OrderCollector::OrderTrans, {.size = 3})
        .method("OutputTime", &OrderCollector::OutputTime)
        .method("OutputTime2", &OrderCollector::OutputTime2)
        .method("OutputTime3", &OrderCollector::OutputTime3);
}

}  // namespace game
