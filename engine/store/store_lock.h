// One writer per store file: an OS lock on a file beside the store, held for as long as its owner.
#pragma once

#include <string>

namespace lt {

// An exclusive flock(2) on "<store>.lock". The kernel drops it when the holder closes it or dies
// (a crash or a kill leaves nothing stale behind), and two holders conflict even inside one
// process. The lock file is never removed: deleting it while another process waits on it would let
// two of them hold "the" lock at once. The holder writes its process id into it so a refused copy
// can say which process plays.
class StoreLock {
public:
    enum class Outcome { held, in_use, unsupported, failed };

    StoreLock() = default;
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

    static std::string path_for(const std::string& store_path) { return store_path + ".lock"; }

    // Takes the lock of the store at `store_path` without waiting. Anything but `held` leaves `out`
    // holding nothing and puts one line naming the store in `*why`: `in_use` when another holder
    // has it (with its process id when it wrote one), `unsupported` when the file system has no
    // such locks, `failed` when the lock file cannot be made.
    static Outcome take(const std::string& store_path, StoreLock& out, std::string* why);

    bool held() const { return fd_ >= 0; }
    void release() noexcept;

private:
    int fd_ = -1;
};

}  // namespace lt
