// The launch counter.
#include "game/flow/launch_counter.h"

namespace game {

void LaunchCounter::on_start() {
    if (store().get_int("isRated") != 0) return;
    launchCount = store().get_int("TimesLaunched", 0) + 1;
    store().set_int("TimesLaunched", launchCount);
    log().info("Review launched " + std::to_string(launchCount) + " times");
    if (launchCount == 1) start_sequence(RequestReviews(), "RequestReviews");
}

lt::Sequence LaunchCounter::RequestReviews() {
    store().set_int("Money", 1200);
    store().set_int("NewTruck01", 1000);
    store().set_int("NewTruck02", 1000);
    store().set_int("NewTruck03", 1000);
    co_await lt::nextFrame();
}

}  // namespace game
