// Bringing a store written by an older game up to this one's format.
#include "engine/store/store_format.h"

namespace lt {

StoreMigrated migrate_store_rows(int from_version, StoreRows& rows, const StoreFormat& format) {
    StoreMigrated out;
    auto refuse = [&](std::string why) {
        out.ok = false;
        out.error = std::move(why);
        out.applied.clear();
        return out;
    };
    if (from_version > format.version)
        return refuse("format version " + std::to_string(from_version) + " is newer than this game's " +
                      std::to_string(format.version));
    if (from_version < 1) return refuse("format version " + std::to_string(from_version));
    if (static_cast<int>(format.migrations.size()) != format.version - 1)
        return refuse("the format list has " + std::to_string(format.migrations.size()) + " changes for version " +
                      std::to_string(format.version));
    for (std::size_t k = 0; k < format.migrations.size(); ++k) {
        if (format.migrations[k].version != static_cast<int>(k) + 2)
            return refuse("the format change at " + std::to_string(k) + " makes version " +
                          std::to_string(format.migrations[k].version) + ", not " + std::to_string(k + 2));
    }
    // Checked whole before anything changes: the rows are touched only by a list that holds.
    for (const StoreMigration& m : format.migrations) {
        if (m.version <= from_version) continue;
        m.apply(rows);
        out.applied.push_back("version " + std::to_string(m.version) + ": " + m.change);
    }
    return out;
}

}  // namespace lt
