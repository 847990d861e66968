// A pay-in spot on the ground: the avatar stands on it and, after a short settling time, the point
// draws money from the wallet in steps of 50 until its stored price is paid, then vanishes and
// switches on what it guards. The remaining price lives in the store under the point's own key.
#pragma once

#include <string>
#include <vector>

#include "engine/lt.h"
#include "game/base/player_record.h"

namespace game {

class MoneyPoint : public lt::Component {
public:
    static constexpr int kStep = 50;         // money drawn per pay-in step
    static constexpr float kInterval = 0.05f;  // seconds between two steps
    static constexpr float kSettle = 0.7f;   // seconds in the trigger before money flows

    lt::ObjectRef MoneyCountObj;  // carries the 3D label with the remaining price
    lt::ObjectRef OpenObj;        // switched on once the price is paid
    std::vector<lt::ObjectRef> CloseObj;
    std::string ObjName;          // store key of the remaining price
    lt::TemplateRef MoneyObj;     // the coin of OutputTime2
    lt::LayerMask whatIsPlayer;
    int MoneyCount = 0;
    lt::ObjectRef waitPoint;      // centre of the standing zone
    float waitPointRadius = 1.5f;
    int PValue = 0;
    bool isfull = false;          // in the trigger for kSettle seconds and not left since
    lt::ObjectRef ScroolBar;      // carries the filled image of the progress bar

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(lt::Collider& other) override;
    void on_trigger_leave(lt::Collider& other) override;

    // One pay-in step.
    void OutputTime();
    // A coin jumps from the avatar onto the point (for scene bindings; the game does not call it).
    void OutputTime2();

    static void bind(lt::Registry& registry);

private:
    lt::Sequence waitPlayer();
    void show_remaining(int remaining);
    void open();

    float elapsed = 0.0f;
    float elapsed2 = 0.0f;
    lt::Ref<PlayerRecord> player;
    float fillAmount = 0.0f;  // 50-steps paid in this scene
    int total = 0;            // remaining price at scene start
    bool opened_ = false;
    std::vector<lt::Collider*> found_;  // the standing zone's working list
};

}  // namespace game
