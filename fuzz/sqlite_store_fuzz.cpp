// The progress store's file: any bytes at the store's path are opened through SqliteStore::open,
// which loads them or sets them aside and starts fresh, or refuses the path with a message; then a
// write goes through the opened store. A crash or a sanitizer report is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"

namespace {

// One folder per process, emptied after every input (a damaged file is renamed aside in it). In
// memory where the system has such a folder: SQLite syncs the file at every commit.
const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "laptown-fuzz-store-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return path;
}

void empty_folder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ec)) std::filesystem::remove_all(entry, ec);
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
    }
} remove_at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lt;
    const std::string path = (folder() / "progress.sqlite").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        Store store;
        Log log;
        std::string why;
        if (auto backend = SqliteStore::open(path, store, log, &why)) {
            store.set_int("Money", store.get_int("Money") + 1);
            store.set_float("speedC01", 0.5f);
            backend->flush(store);
        }
    }
    empty_folder();
    return 0;
}
