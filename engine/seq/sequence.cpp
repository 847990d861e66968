// A wait parks its sequence in the queue the promise names.
#include "engine/seq/sequence.h"

namespace lt {

void WaitAwaiter::await_suspend(Sequence::Handle h) const {
    auto& promise = h.promise();
    promise.scheduler->suspend(promise.record, kind, seconds);
}

}  // namespace lt
