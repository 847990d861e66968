// A writer killed with SIGKILL mid-flush leaves the store file holding whole flushes only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/store/sqlite_store.h"
#include "tests/engine/store/store_test_files.h"

namespace lt {
namespace {

constexpr int kLoopKeys = 50;  // as many as the helper's write-loop sets

// The helper's write-loop, its stdout on a pipe. Killed when the test leaves early.
class Writer {
public:
    explicit Writer(const std::string& path) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(LT_TEST_HELPER_BIN, LT_TEST_HELPER_BIN, "write-loop", path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
        if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() {
        kill_now();
        if (out_ >= 0) close(out_);
    }

    // Reads progress lines until one reports at least `target`; false when the helper ends first.
    // No clock: a slow machine only makes the helper take longer (a helper that hangs is ended by
    // the test run's own guard).
    bool wait_for(long target) {
        while (last_ < target) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, -1) < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (!read_some()) return false;
        }
        return true;
    }

    void kill_now() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        killed_by_signal_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // After the kill: what the writer printed before it died still sits in the pipe.
    void drain() {
        while (read_some()) {
        }
    }

    long last_reported() const { return last_; }
    bool killed_by_signal() const { return killed_by_signal_; }

private:
    bool read_some() {
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return false;
        pending_.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
            last_ = std::strtol(pending_.substr(0, end).c_str(), nullptr, 10);
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    long last_ = 0;
    bool killed_by_signal_ = false;
};

TEST(StoreKill, KilledWriterLeavesOneWholeFlush) {
    store_test::TempFolder folder;
    const std::string path = folder.file("progress.db");
    long floor = 0;
    // Kills at different points of a flush: a progress line comes right after a commit, so each
    // round waits a different while after one before killing. Each run continues the last one's file.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Writer writer(path);
        ASSERT_TRUE(writer.wait_for(floor + 20)) << "the helper made no progress";
        usleep(static_cast<useconds_t>(round * 53 % 400));
        writer.kill_now();
        ASSERT_TRUE(writer.killed_by_signal());
        writer.drain();
        const long reported = writer.last_reported();
        ASSERT_GT(reported, floor);

        Log log;
        Store store;
        std::string error;
        auto backend = SqliteStore::open(path, store, log, &error);
        ASSERT_TRUE(backend) << error;
        EXPECT_TRUE(backend->damaged_path().empty()) << "a kill must not damage the file";
        ASSERT_EQ(store.size(), static_cast<std::size_t>(kLoopKeys));
        const std::int32_t value = store.get_int("k0");
        for (int i = 1; i < kLoopKeys; ++i) {
            ASSERT_EQ(store.get_int("k" + std::to_string(i)), value) << "keys from different flushes, at k" << i;
        }
        // The helper prints after each commit, so the file can be one flush ahead of the output.
        EXPECT_TRUE(value == reported || value == reported + 1) << "file " << value << ", reported " << reported;
        floor = value;
    }
}

}  // namespace
}  // namespace lt
