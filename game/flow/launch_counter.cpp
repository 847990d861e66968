// The launch counter.
#include "game/flow/launch_counter.h"

#include "game/base/store_keys.h"

namespace game {

// Once isRated is non-zero, starts are no longer counted. The new count is stored before the grant
// begins, so a stored 0 becomes 1 and grants, while the next start reads 1, gets 2 and does not.
void LaunchCounter::on_start() {
    if (keys::isRated.get(store()) != 0) return;
    launchCount = keys::TimesLaunched.get(store()) + 1;
    keys::TimesLaunched.set(store(), launchCount);
    log().info("Review launched " + std::to_string(launchCount) + " times");
    if (launchCount == 1) start_sequence(RequestReviews(), "RequestReviews");
}

// Sets Money to 1200 instead of adding to it, and each NewTruck key to 1000. The closing co_await
// is what makes this function a coroutine; no work follows it.
lt::Sequence LaunchCounter::RequestReviews() {
    keys::Money.set(store(), 1200);
    for (const keys::IntKey& truck : keys::NewTruck) truck.set(store(), 1000);
    co_await lt::nextFrame();
}

void LaunchCounter::bind(lt::Registry& registry) {
    registry.add<LaunchCounter>("LaunchCounter");
}

}  // namespace game
