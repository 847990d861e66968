// The serving counter's restock: while the player serves, lays out one prepared item per kind in
// stock on each empty counter spot, and a fresh tray when the tray spot is empty.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "game/base/player_record.h"

namespace game {

class OrderCollector : public lt::Component {
public:
    lt::TemplateRef Tray;
    lt::ObjectRef TrayPoint;               // where trays are laid out
    std::vector<lt::TemplateRef> Orders;   // item templates of kinds 1, 2, 3
    std::vector<lt::ObjectRef> OrderTrans;  // counter spots of kinds 1, 2, 3

    void on_start() override;
    void on_update() override;

    void OutputTime() { output(0); }
    void OutputTime2() { output(1); }
    void OutputTime3() { output(2); }

    static void bind(lt::Registry& registry);

private:
    void output(std::size_t kind_index);
    void lay_tray();

    lt::Ref<PlayerRecord> player;
    float elapsed = 0.0f, elapsed2 = 0.0f, elapsed3 = 0.0f;  // item timers of kinds 1, 2, 3
    float elapsed4 = 0.0f;                                   // tray timer
};

}  // namespace game
