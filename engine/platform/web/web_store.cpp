// The progress store in localStorage.
#include "engine/platform/web/web_store.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/store/store_json.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// Each returns a malloc'ed string (the caller frees it), or null when storage is refused or the key
// is missing; the status says which (0 missing, 1 found, -1 refused).
EM_JS(char*, lt_web_storage_get, (const char* key, int* status), {
    try {
        // Reading window.localStorage can itself throw when the browser blocks storage, so even
        // this first access sits inside the try.
        var text = window.localStorage.getItem(UTF8ToString(key));
        if (text === null) { HEAP32[status >> 2] = 0; return 0; }
        // The status is what tells the outcomes apart: a found but empty value still comes back as
        // a one-byte string, not as null.
        HEAP32[status >> 2] = 1;
        // lengthBytesUTF8 leaves out the terminating zero, which stringToUTF8 writes within the
        // size it is given, hence the extra byte.
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    } catch (e) {
        HEAP32[status >> 2] = -1;
        return 0;
    }
});
// 1 written, 0 refused (full or blocked), 2 not written because another tab plays now.
EM_JS(int, lt_web_storage_set, (const char* key, const char* value), {
    if (window.laptownPage && !window.laptownPage.mayWrite()) return 2;
    try {
        // setItem throws when the quota is used up or storage is blocked; both end in the catch
        // and come back as 0.
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// Obeys the same check as the write, so a tab that may not write cannot delete the playing tab's
// progress either. A refusal is swallowed, and the caller is not told.
EM_JS(void, lt_web_storage_remove, (const char* key), {
    if (window.laptownPage && !window.laptownPage.mayWrite()) return;
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// Every key, as a malloc'ed JSON array of strings.
EM_JS(char*, lt_web_storage_keys, (), {
    var keys = [];
    try {
        // If this throws, the keys gathered so far are still returned as a valid array, so the
        // caller never gets null for blocked storage.
        for (var i = 0; i < window.localStorage.length; ++i) keys.push(window.localStorage.key(i));
    } catch (e) {}
    var text = JSON.stringify(keys);
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// A double, because milliseconds since 1970 need more than 32 bits.
EM_JS(double, lt_web_unix_ms, (), { return Date.now(); });
#endif

namespace lt {

namespace {

using json = nlohmann::json;

#ifdef __EMSCRIPTEN__
// Turns the status numbers of the JavaScript functions above into the TextStorage enums, and frees
// the strings they allocate.
class BrowserStorage final : public TextStorage {
public:
    Read get(const std::string& key, std::string& text) override {
        int status = 0;
        char* got = lt_web_storage_get(key.c_str(), &status);
        // Without a string, `text` keeps whatever the caller had in it; only the returned Read
        // says whether it was filled.
        if (got) {
            text = got;
            std::free(got);
        }
        return status < 0 ? Read::refused : status == 0 ? Read::missing : Read::found;
    }
    Write set(const std::string& key, const std::string& text) override {
        const int r = lt_web_storage_set(key.c_str(), text.c_str());
        // Any result other than 1 or 2 counts as a failed write, which flush() tries again, while
        // not_ours makes it stop for good.
        return r == 1 ? Write::done : r == 2 ? Write::not_ours : Write::failed;
    }
    void remove(const std::string& key) override { lt_web_storage_remove(key.c_str()); }
    std::vector<std::string> keys() override {
        char* text = lt_web_storage_keys();
        std::vector<std::string> out;
        // With exceptions off, a bad text gives a discarded value. That is not an array, so the
        // result is an empty list.
        const json list = json::parse(text, nullptr, false);
        std::free(text);
        if (list.is_array())
            for (const auto& k : list)
                if (k.is_string()) out.push_back(k.get<std::string>());
        return out;
    }
    double now_ms() override { return lt_web_unix_ms(); }
};
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
TextStorage& browser_storage() {
    // Built at the first call and kept until the program ends, so the pointer a WebStore holds to
    // it stays valid.
    static BrowserStorage storage;
    return storage;
}
#endif

// Splits the rows by type into two objects, because a JSON number alone would not tell the integer
// 1 from the float 1.0 when it is read back.
std::string WebStore::encode(const Store& store, const StoreFormat& format) {
    json ints = json::object(), floats = json::object();
    for (const auto& [key, value] : store.sorted()) {
        if (value.type == StoreType::integer)
            ints[key] = value.i;
        else
            floats[key] = store_float_json(value.f);
    }
    json doc = json::object();
    doc["format"] = format.version;
    doc["ints"] = std::move(ints);
    doc["floats"] = std::move(floats);
    return doc.dump();
}

// There are two levels of failure. A wrong overall shape rejects the text with nullopt, while a
// single unreadable value only adds a line to `dropped` and the other rows are still returned.
std::optional<WebStore::Decoded> WebStore::decode(const std::string& text, std::string* why, const StoreFormat& format) {
    auto fail = [why](std::string reason) -> std::optional<Decoded> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail("it is not JSON");
    if (!doc.is_object()) return fail("it is not a JSON object");
    for (const auto& [name, value] : doc.items()) {
        (void)value;
        // One unknown member rejects the whole text: encode() writes just these three, and
        // anything else would be lost at the next save.
        if (name != "format" && name != "ints" && name != "floats") return fail("it has an unknown member \"" + name + "\"");
    }
    const auto version_member = doc.find("format");
    if (version_member == doc.end() || !version_member->is_number_integer()) return fail("it has no format version");
    // An unsigned version is compared before it is narrowed. 18446744073709551615 would turn into
    // -1 as a long long and be reported as a version below 1 instead of a newer one.
    if (version_member->is_number_unsigned() &&
        version_member->get<std::uint64_t>() > static_cast<std::uint64_t>(format.version))
        return fail("format version " + version_member->dump() + " is newer than this game's " +
                    std::to_string(format.version));
    const auto version = version_member->get<long long>();
    if (version > format.version)
        return fail("format version " + std::to_string(version) + " is newer than this game's " +
                    std::to_string(format.version));
    if (version < 1) return fail("format version " + std::to_string(version));
    // A missing "ints" or "floats" is accepted and read as having no rows; only a member of the
    // wrong type is an error.
    const auto ints = doc.find("ints");
    if (ints != doc.end() && !ints->is_object()) return fail("\"ints\" is not an object");
    const auto floats = doc.find("floats");
    if (floats != doc.end() && !floats->is_object()) return fail("\"floats\" is not an object");

    Decoded out;
    if (ints != doc.end()) {
        for (const auto& [key, value] : ints->items()) {
            std::string bad;
            if (const auto n = store_int_from_json(value, bad))
                out.rows.emplace_back(key, StoreValue::of_int(*n));
            else
                out.dropped.push_back("int \"" + key + "\": " + bad);
        }
    }
    if (floats != doc.end()) {
        for (const auto& [key, value] : floats->items()) {
            if (const auto f = store_float_from_json(value))
                out.rows.emplace_back(key, StoreValue::of_float(*f));
            else
                out.dropped.push_back("float \"" + key + "\": " + shown_json(value) + " is not a 32-bit float");
        }
    }
    // Migration works on the rows that could be read, after both objects are collected. The
    // version lies between 1 and format.version - 1 here, so the cast to int loses nothing.
    if (version < format.version) {
        StoreMigrated migrated = migrate_store_rows(static_cast<int>(version), out.rows, format);
        if (!migrated.ok) return fail(migrated.error);
        out.migrated = std::move(migrated.applied);
    }
    return out;
}

bool WebStore::set_aside(const std::string& text) {
    // keys() returns a list of its own, so removing entries during the loop does not shift what is
    // still to be visited.
    for (const std::string& key : storage_->keys())
        if (key.rfind(kDamagedPrefix, 0) == 0) storage_->remove(key);
    char stamp[32];
    // "%.0f" prints the whole number without a fraction or an exponent, so 1700000000000 gives a
    // 13-digit suffix, well within the buffer.
    std::snprintf(stamp, sizeof stamp, "%.0f", storage_->now_ms());
    damaged_key_ = std::string(kDamagedPrefix) + stamp;
    if (storage_->set(damaged_key_, text) == TextStorage::Write::done) return true;
    // Cleared so that damaged_key() names a copy only when one was really written.
    damaged_key_.clear();
    return false;
}

WebStore WebStore::open(TextStorage& storage, Store& into, Log& log, const StoreFormat& format) {
    WebStore s(storage, log, format);
    std::string text;
    const TextStorage::Read read = storage.get(kStorageKey, text);
    if (read == TextStorage::Read::refused) {
        log.warn(std::string("store: the browser refuses localStorage: progress is kept in memory only and is lost "
                             "when the page closes"));
        s.refused_ = true;  // the player is told for as long as the page plays
        return s;
    }
    // Set for a missing key as well as a found one: an empty storage can still take the first
    // save. Only a refused read leaves it false, which turns flush() into a no-op.
    s.available_ = true;
    if (read == TextStorage::Read::missing) return s;
    const std::string where = "store: localStorage \"" + std::string(kStorageKey) + "\"";
    std::string why;
    const auto decoded = decode(text, &why, format);
    if (!decoded) {
        if (s.set_aside(text)) {
            // The original goes only after the copy is written, so a failed copy leaves the text
            // in place under its own key.
            storage.remove(kStorageKey);
            log.warn(where + " is not a store of this game (" + why + "): moved to \"" + s.damaged_key_ +
                     "\"; play starts fresh");
        } else {
            log.warn(where + " is not a store of this game (" + why +
                     ") and could not be moved aside: it is replaced at the first save; play starts fresh");
        }
        return s;
    }
    for (const auto& [key, value] : decoded->rows) into.load(key, value);
    // Store::load marks nothing as changed, so without handing the rows back as changes flush()
    // would return early and the old format would stay in storage.
    if (!decoded->migrated.empty()) {
        // Written back whole at the next flush, at this game's version.
        into.restore_changes(StoreChanges{true, decoded->rows});
        for (const std::string& step : decoded->migrated) log.info(where + ": brought to " + step);
    }
    if (!decoded->dropped.empty()) {
        // The text as found goes aside, and the store is written back without the bad values at
        // once, so they are not found again at the next start.
        if (s.set_aside(text)) {
            // `into` already holds the loaded rows, migrated ones included, so it is encoded whole
            // at the current version.
            const bool rewritten = storage.set(kStorageKey, encode(into, format)) == TextStorage::Write::done;
            log.warn(where + " has values it cannot read: dropped them, kept every other key" +
                     (rewritten ? "" : " (written back at the next save)") + ", and copied the text as it was to \"" +
                     s.damaged_key_ + "\"");
        } else {
            log.warn(where + " has values it cannot read: this run goes without them; no copy could be set aside, "
                             "so the text stays until the next save");
        }
        for (const std::string& dropped : decoded->dropped) log.warn(where + ": dropped " + dropped);
    }
    return s;
}

// Also returns true when storage was refused or handed over, since there is then nothing the
// caller could usefully retry.
bool WebStore::flush(Store& store) {
    if (!available_ || !store.has_changes()) return true;
    // The changes are taken before the write but are not what gets written: encode() saves the
    // whole store. They are kept only to be given back if the write fails.
    StoreChanges changes = store.take_changes();
    switch (storage_->set(kStorageKey, encode(store, format_))) {
        case TextStorage::Write::done:
            if (write_failed_) log_->info("store: saving to localStorage works again");
            write_failed_ = false;
            return true;
        case TextStorage::Write::not_ours:
            // The tab that plays now saves; this one's changes would only overwrite newer progress.
            available_ = false;
            // With available_ false, each later flush returns at the top. The taken changes are
            // not restored, and write_failed_ is cleared so that last_failure() reports no error
            // for a normal handover.
            handed_over_ = true;
            write_failed_ = false;
            log_->info("store: another tab plays now: this one writes nothing more");
            return false;
        case TextStorage::Write::failed: break;
    }
    // Giving the changes back keeps has_changes() true, which is what makes the next flush try
    // again.
    store.restore_changes(std::move(changes));
    write_failed_ = true;
    // warned_ is never reset, so the console gets this warning once per store, however often
    // writes fail and recover.
    if (!warned_) {
        warned_ = true;
        log_->warn("store: localStorage refused the write (full or blocked): progress is not being saved; it is "
                   "tried again every second");
    }
    return false;
}

}  // namespace lt
