// The order collector.
#include "game/restaurant/order_collector.h"

#include <cmath>

#include "game/avatar/player_controller.h"
#include "game/restaurant/restaurant.h"

namespace game {

namespace {
constexpr const char* kStock[] = {"order1", "order2", "order3"};
constexpr float kItemInterval = 1.5f;
constexpr float kTrayInterval = 0.5f;
}  // namespace

void OrderCollector::on_start() { player = world().find_first<PlayerController>(); }

void OrderCollector::on_update() {
    const PlayerController* p = player.get();
    if (!p) {
        warn_missing(*this, "player (PlayerController)");
        return;
    }
    if (p->playerstatus != PlayerStatus::InOrder) return;

    // Timers advance only while their spot is empty (and, for items, the kind is in stock); they
    // keep their partial time otherwise.
    float* timers[] = {&elapsed, &elapsed2, &elapsed3};
    for (std::size_t i = 0; i < 3; ++i) {
        if (store().get_int(kStock[i]) <= 0) continue;
        const lt::Object* spot = i < OrderTrans.size() ? OrderTrans[i].get() : nullptr;
        if (!spot) {
            warn_missing(*this, "OrderTrans[" + std::to_string(i) + "]");
            continue;
        }
        if (spot->transform().child_count() != 0) continue;
        float& timer = *timers[i];
        timer += world().time().delta;
        if (timer >= kItemInterval) {
            timer = std::fmod(timer, kItemInterval);
            output(i);
        }
    }

    const lt::Object* tray_point = TrayPoint.get();
    if (!tray_point) {
        warn_missing(*this, "TrayPoint");
        return;
    }
    if (tray_point->transform().child_count() != 0) return;
    elapsed4 += world().time().delta;
    if (elapsed4 >= kTrayInterval) {
        elapsed4 = std::fmod(elapsed4, kTrayInterval);
        lay_tray();
    }
}

void OrderCollector::output(std::size_t i) {
    lt::Object* spot = i < OrderTrans.size() ? OrderTrans[i].get() : nullptr;
    const lt::Object* original = i < Orders.size() ? Orders[i].get() : nullptr;
    if (!spot || !original) {
        warn_missing(*this, !spot ? "OrderTrans[" + std::to_string(i) + "]" : "Orders[" + std::to_string(i) + "]");
        return;
    }
    world().spawn(original, spot->transform().position(), lt::identity_rotation(), spot);
}

void OrderCollector::lay_tray() {
    lt::Object* point = TrayPoint.get();
    const lt::Object* original = Tray.get();
    if (!point || !original) {
        warn_missing(*this, !point ? "TrayPoint" : "Tray");
        return;
    }
    world().spawn(original, point->transform().position(), lt::identity_rotation(), point);
}

}  // namespace game
