// Keeps the progress store in the browser's localStorage: read once before the first scene, written
// back as one JSON text when Persistence says so.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/persistence.h"
#include "engine/store/store.h"
#include "engine/store/store_format.h"

namespace lt {

// Where the text lives: the page's localStorage (browser_storage()), or a stand-in in tests.
class TextStorage {
public:
    enum class Read { missing, found, refused };
    // not_ours: another tab of the game plays on this storage now, and this one must not write.
    enum class Write { done, failed, not_ours };

    virtual ~TextStorage() = default;
    virtual Read get(const std::string& key, std::string& text) = 0;
    virtual Write set(const std::string& key, const std::string& text) = 0;
    virtual void remove(const std::string& key) = 0;
    virtual std::vector<std::string> keys() = 0;
    // The wall clock in milliseconds since 1970, for the names of set-aside copies.
    virtual double now_ms() = 0;
};

#ifdef __EMSCRIPTEN__
// localStorage. A write goes through only while the page says this tab plays (window.laptownPage).
TextStorage& browser_storage();
#endif

// The text under kStorageKey is {"format": 1, "ints": {"Money": 1200}, "floats": {"speed": 0.5}}, its
// format the store's one version (kStoreFormatVersion); an older one is brought forward as it loads
// and written back whole at the next flush.
// Floats are written with nine significant digits, which gives back the same float; the values JSON
// cannot hold are written as strings: "nan", "inf", "-inf", "-0". Keys the game no longer knows are
// loaded and written back like any other.
//
// A text that is not such a store at all (not JSON, not an object, other members, no or a newer
// format, "ints" or "floats" not objects) is moved to "<kStorageKey>.damaged-<unix ms>", a warning
// naming both keys goes to the log (the console), and play starts from an empty store.
//
// A store with values it cannot read (an int that is not an integer or does not fit 32 bits, a
// float that is neither a number in a float's range nor one of the strings above) keeps every other
// key: the text as found is copied to such a key, the store is written back at once without the
// bad values, and the log gets one warning naming the copy plus one per dropped key with why.
//
// Only the newest copy set aside is kept: making one removes the older "<kStorageKey>.damaged-*"
// first, so damaged starts never fill the quota. A browser that refuses storage altogether
// (private modes, a blocked origin) plays from memory: the log says so once.
class WebStore final : public StoreBackend {
public:
    static constexpr const char* kStorageKey = "laptown.progress";
    static constexpr const char* kDamagedPrefix = "laptown.progress.damaged-";

    struct Decoded {
        std::vector<std::pair<std::string, StoreValue>> rows;
        std::vector<std::string> dropped;  // each: the key and why, as the log says it
        std::vector<std::string> migrated;  // the format changes applied, in order
    };

    // Loads the stored text into `into` with Store::load (nothing counts as changed).
    static WebStore open(TextStorage& storage, Store& into, Log& log, const StoreFormat& format = {});

    // Writes the whole of `store` (the one it was opened on) when it has changes. True when there
    // was nothing to write or the write went through; on failure the changes go back to the store
    // for the next try.
    bool flush(Store& store) override;
    std::string last_failure() const override { return write_failed_ ? "localStorage refused the write" : ""; }
    std::string where() const override { return "localStorage"; }
    // The browser refuses storage altogether: the page shows kNotSavingNotice all along.
    bool refused() const override { return refused_; }
    // Another tab took the storage over: nothing more is written from this one.
    bool handed_over() const override { return handed_over_; }

    bool available() const { return available_; }
    const std::string& damaged_key() const { return damaged_key_; }

    // The text form (exposed for the page's tests and tools).
    static std::string encode(const Store& store, const StoreFormat& format = {});
    // Nullopt, with the reason in *why, when the text is not a store of ours at all. Rows of an
    // older format come back brought forward, with `migrated` set.
    static std::optional<Decoded> decode(const std::string& text, std::string* why, const StoreFormat& format = {});

private:
    WebStore(TextStorage& storage, Log& log, const StoreFormat& format)
        : storage_(&storage), log_(&log), format_(format) {}
    // Puts `text` under a new set-aside key after removing the older ones; false when refused.
    bool set_aside(const std::string& text);

    TextStorage* storage_;
    Log* log_;
    StoreFormat format_;
    bool available_ = false;
    bool refused_ = false;
    bool write_failed_ = false;
    bool handed_over_ = false;
    bool warned_ = false;
    std::string damaged_key_;
};

}  // namespace lt
