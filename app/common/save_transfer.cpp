// The save file flags.
#include "app/common/save_transfer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <unistd.h>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/platform/headless/headless.h"
#include "engine/store/save_file.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"
#include "game/flow/game_settings.h"

namespace lt {
namespace {

// Parses the two save file flags and carries out the request they make. Parsing only checks that a
// path was given; the file itself is first touched by run_save_transfer. An export opens the
// store, turns its progress into text and writes that through a temporary file. An import checks
// the file before it opens the store, replaces the progress in memory and then flushes it.
// Failures are printed to err under the program and flag names and come back as an exit status.
std::optional<SaveTransferRequest> parse(SaveTransferRequest::Kind kind, const char* flag, const std::string& value,
                                         std::string* error) {
    if (value.empty()) {
        if (error) *error = std::string(flag) + ": expects the path of a save file, got ''";
        return std::nullopt;
    }
    return SaveTransferRequest{kind, value};
}

// Opens the store as the game does: its lock held, damage set aside (the log says so), nothing written.
std::optional<SqliteStore> open_store(const std::string& path, Store& store, const char* program, const char* flag,
                                      std::ostream& err) {
    Log log;
    log.set_sink([&err, program](LogLevel level, std::string_view line) {
        // Info lines are dropped, so the user sees only the messages above that level, each behind
        // the program's name.
        if (level != LogLevel::info) err << program << ": " << line << "\n";
    });
    std::string why;
    auto backend = SqliteStore::open(path, store, log, &why);
    if (!backend) err << program << ": " << flag << ": store: " << why << "\n";
    return backend;
}

// The whole text or nothing: written beside the file, then renamed over it.
bool write_file(const std::string& path, const std::string& text, std::string* why) {
    // The temporary file sits in the target's folder because a rename cannot cross file systems,
    // and the process id keeps two running copies apart: "a.save" in process 42 is written as
    // "a.save.part-42".
    const std::string part = path + ".part-" + std::to_string(static_cast<long>(::getpid()));
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            *why = "cannot write: " + std::string(std::strerror(errno));
            return false;
        }
        out << text;
        // Buffered text may fail to reach the disk only now; without the flush the check below
        // would miss it, and the stream's destructor reports nothing.
        out.flush();
        if (!out) {
            *why = "cannot write: " + std::string(std::strerror(errno));
            out.close();
            std::remove(part.c_str());
            return false;
        }
    }
    // The block above has closed the stream, so the part file is complete before it takes the
    // target's name. An existing target is replaced in one step, and a failed write leaves it as
    // it was.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        *why = "cannot write: " + std::string(std::strerror(errno));
        std::remove(part.c_str());
        return false;
    }
    return true;
}

std::string keys_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " key" : " keys"); }

}  // namespace

std::optional<SaveTransferRequest> parse_export_save_flag(const std::string& value, std::string* error) {
    return parse(SaveTransferRequest::Kind::export_save, "--export-save", value, error);
}

std::optional<SaveTransferRequest> parse_import_save_flag(const std::string& value, std::string* error) {
    return parse(SaveTransferRequest::Kind::import_save, "--import-save", value, error);
}

std::string second_transfer_flag_error() {
    return "--export-save and --import-save: give one of them, once";
}

// Returns one of the kTransfer statuses. Trouble with the save file, on reading or writing, counts
// as a bad argument; trouble opening or flushing the store gives kTransferStore.
int run_save_transfer(const SaveTransferRequest& request, const std::string& store_path, const char* program,
                      std::ostream& err) {
    const bool exporting = request.kind == SaveTransferRequest::Kind::export_save;
    const char* flag = exporting ? "--export-save" : "--import-save";
    const std::string path = store_path.empty() ? default_store_path() : store_path;
    // Compared after the default is filled in. A memory store starts with this process and ends
    // with it, so it has no progress to export and could not keep an import.
    if (path == ":memory:") {
        err << program << ": " << flag << ": needs a store file (--store PATH), not :memory:\n";
        return kTransferBadArgument;
    }
    Store store;
    if (exporting) {
        auto backend = open_store(path, store, program, flag, err);
        // open_store has already printed the reason.
        if (!backend) return kTransferStore;
        const std::string text = game::export_progress(store);
        std::string why;
        if (!write_file(request.file, text, &why)) {
            err << program << ": " << flag << ": " << request.file << ": " << why << "\n";
            return kTransferBadArgument;
        }
        std::size_t exported = 0;
        // Each comparison adds 0 or 1, so a store of five keys, two of them settings, is reported
        // as "3 keys".
        for (const auto& [key, value] : store.sorted()) exported += !game::is_setting_key(key);
        err << program << ": exported " << keys_text(exported) << " of " << path << " to " << request.file << "\n";
        return kTransferOk;
    }

    // The file first: a file that is not a save is refused before the store is even opened.
    std::string why;
    bool too_large = false;
    // too_large separates a file over the limit from one that cannot be read, since only the first
    // gets its own message below.
    const auto text = Assets("").read(request.file, &why, SaveFile::kMaxBytes, &too_large);
    if (!text) {
        if (too_large) why = request.file + ": it is not a laptown save: more than the 1 MiB a save may hold";
        err << program << ": " << flag << ": " << why << "; nothing was changed\n";
        return kTransferBadArgument;
    }
    // The decoded result is dropped: this is only a check, and import_progress is given the raw
    // text again.
    if (!SaveFile::decode(*text, request.file, &why)) {
        err << program << ": " << flag << ": " << why << "; nothing was changed\n";
        return kTransferBadArgument;
    }
    auto backend = open_store(path, store, program, flag, err);
    if (!backend) return kTransferStore;
    if (!game::import_progress(store, *text, request.file, &why)) {  // read once already: never happens
        err << program << ": " << flag << ": " << why << "; nothing was changed\n";
        return kTransferBadArgument;
    }
    // import_progress was handed only the in-memory Store, so the import counts as done once this
    // flush succeeds. The success message must stay after it.
    if (!backend->flush(store)) {
        err << program << ": " << flag << ": store: the progress could not be written to " << path << " ("
            << backend->last_failure() << "); the store is as it was\n";
        return kTransferStore;
    }
    std::size_t imported = 0;
    for (const auto& [key, value] : store.sorted()) imported += !game::is_setting_key(key);
    err << program << ": imported " << keys_text(imported) << " from " << request.file << " into " << path << "\n";
    return kTransferOk;
}

}  // namespace lt
