// A child process for tests that need a second program, for example one to kill while it writes.
//
//   lt_test_helper write-loop PATH
//     Opens the store at PATH and, forever, sets the keys k0..k49 all to N and flushes them,
//     printing N on its own line after each successful flush. N starts one above the k0 found in
//     the file, so it keeps rising across runs on the same file.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"

namespace {

constexpr int kLoopKeys = 50;

int write_loop(const std::string& path) {
    lt::Log log;
    log.set_sink([](lt::LogLevel, std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    lt::Store store;
    std::string error;
    auto backend = lt::SqliteStore::open(path, store, log, &error);
    if (!backend) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 4;
    }
    std::string keys[kLoopKeys];
    for (int i = 0; i < kLoopKeys; ++i) keys[i] = "k" + std::to_string(i);

    // The parent reads progress through a pipe: each line must reach it as soon as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (std::int32_t n = store.get_int("k0") + 1;; ++n) {
        for (const std::string& key : keys) store.set_int(key, n);
        if (backend->flush(store)) std::printf("%d\n", n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write-loop") == 0) return write_loop(argv[2]);
    std::fprintf(stderr, "usage: %s write-loop PATH\n", argc > 0 ? argv[0] : "lt_test_helper");
    return 2;
}
