// The progress store's format: one version for every backend (the SQLite file's user_version, the
// browser text's "format"), and the list of changes that brings a store written by an older game up
// to this one's. A change to what the store holds gets an entry at the end of kStoreMigrations and
// the version follows; older stores are brought forward as they are read, newer ones are refused.
#pragma once

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/store.h"

namespace lt {

using StoreRows = std::vector<std::pair<std::string, StoreValue>>;

// One format change: the version it makes, in words for the log, and what it does to the rows of a
// store at the version before.
struct StoreMigration {
    int version;
    const char* change;
    void (*apply)(StoreRows& rows);
};

// Entry k makes version k + 2: version 1 is the first format and has nothing before it.
inline constexpr std::array<StoreMigration, 0> kStoreMigrations{};
inline constexpr int kStoreFormatVersion = 1 + static_cast<int>(kStoreMigrations.size());

// A format: its version and the migrations up to it. Backends take one so the mechanism can be
// tried with a format of the tests' own.
struct StoreFormat {
    int version = kStoreFormatVersion;
    std::span<const StoreMigration> migrations = kStoreMigrations;
};

// What migrate_store_rows did.
struct StoreMigrated {
    bool ok = true;
    std::string error;                   // when not ok: why (newer than this game, or below 1)
    std::vector<std::string> applied;    // "version 2: <change>", in order
};

// Brings rows written at `from_version` up to format.version, in order of the list. A version
// above format.version, or below 1, is refused and the rows are left as they were; a list whose
// numbering does not follow (entry k making version k + 2, up to format.version) is refused too.
StoreMigrated migrate_store_rows(int from_version, StoreRows& rows, const StoreFormat& format = {});

}  // namespace lt
