// Registration of the money points and their particle helpers.
#include "game/restaurant/money_points.h"

#include "engine/lt.h"
#include "game/base/player_record.h"
#include "game/restaurant/money_point.h"
#include "game/restaurant/particle_collector.h"
#include "game/restaurant/profit_point.h"
#include "game/restaurant/ps_control.h"

namespace game {

// Describes four component types to the registry in one call: each gets a name, its fields as
// pairs of string and member pointer, and in MoneyPoint's case two methods as well. No component
// is created and no game state is read here. The strings are independent of the C++ identifiers,
// so renaming a member leaves its registered name as it was until the string is edited too.
void register_money_points(lt::Registry& registry) {
    using MP = MoneyPoint;
    // Matches MoneyPoint::bind entry for entry; keep the two lists in step.
    registry.add<MoneyPoint>("MoneyPoint")
        .field("MoneyCountObj", &MP::MoneyCountObj)
        .field("OpenObj", &MP::OpenObj)
        .field("CloseObj", &MP::CloseObj)
        .field("ObjName", &MP::ObjName)
        .field("MoneyObj", &MP::MoneyObj)
        .field("whatIsPlayer", &MP::whatIsPlayer)
        .field("MoneyCount", &MP::MoneyCount)
        .field("waitPoint", &MP::waitPoint)
        .field("waitPointRadius", &MP::waitPointRadius)
        .field("PValue", &MP::PValue)
        .field("elapsed", &MP::elapsed)
        .field("elapsed2", &MP::elapsed2)
        .field("player", &MP::player)
        .field("isfull", &MP::isfull)
        .field("ScroolBar", &MP::ScroolBar)
        .field("fillAmount", &MP::fillAmount)
        .field("total", &MP::total)
        .method("OutputTime", &MP::OutputTime)
        .method("OutputTime2", &MP::OutputTime2);
    registry.add<ProfitPoint>("ProfitPoint").field("itemHoldingNo", &ProfitPoint::itemHoldingNo);
    registry.add<PSControl>("PSControl")
        .field("partSys", &PSControl::partSys)
        .field("durationDW", &PSControl::durationDW)
        .field("particleDuration", &PSControl::particleDuration);
    registry.add<ParticleCollector>("ParticleCollector").field("ps", &ParticleCollector::ps);
}

}  // namespace game
