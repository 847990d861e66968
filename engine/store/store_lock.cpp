// The store's lock file.
#ifndef __EMSCRIPTEN__  // the web build has no files to lock; the page takes the browser's lock

#include "engine/store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lt {

namespace {

// The holder's process id, or 0 when the file holds none (a holder that has not written it yet).
long holder_of(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 ? pid : 0;
}

}  // namespace

StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StoreLock::~StoreLock() { release(); }

void StoreLock::release() noexcept {
    if (fd_ >= 0) close(fd_);  // closing drops the flock
    fd_ = -1;
}

StoreLock::Outcome StoreLock::take(const std::string& store_path, StoreLock& out, std::string* why) {
    out.release();
    auto say = [why](std::string line) {
        if (why != nullptr) *why = std::move(line);
    };
    const std::string path = path_for(store_path);
    // Close-on-exec: a program this one starts must not keep the store locked after it quits.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        say("cannot make the lock file '" + path + "' of the store '" + store_path + "': " + std::strerror(errno));
        return Outcome::failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const long pid = holder_of(fd);
            close(fd);
            say("the store '" + store_path + "' is in use by another copy of laptown" +
                (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
                ": only one copy may play on a store at a time; close the other, or pass --store with another file");
            return Outcome::in_use;
        }
        close(fd);
        say("cannot lock the store '" + store_path + "' through '" + path + "': " + std::strerror(error));
        return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP ? Outcome::unsupported : Outcome::failed;
    }
    // Only the holder writes here, so a reader sees the last holder's id or none.
    const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
    }
    out.fd_ = fd;
    return Outcome::held;
}

}  // namespace lt

#endif  // __EMSCRIPTEN__
