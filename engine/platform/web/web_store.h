// Keeps the progress store in the browser's localStorage: read once before the first scene, written
// back as one JSON text at most about once a second, on scene change and when the page is hidden.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"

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

// The text under kStorageKey is {"format": 1, "ints": {"Money": 1200}, "floats": {"speed": 0.5}}.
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
class WebStore {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kStorageKey = "laptown.progress";
    static constexpr const char* kDamagedPrefix = "laptown.progress.damaged-";
    static constexpr double kIntervalSeconds = 1.0;

    struct Decoded {
        std::vector<std::pair<std::string, StoreValue>> rows;
        std::vector<std::string> dropped;  // each: the key and why, as the log says it
    };

    // Loads the stored text into `into` with Store::load (nothing counts as changed).
    static WebStore open(TextStorage& storage, Store& into, Log& log);

    // Writes the whole store when it has changes. True when there was nothing to write or the
    // write went through; on failure the changes go back to the store for the next try.
    bool flush();
    // Call every frame with a real-time clock in seconds: flushes when the last attempt is at least
    // an interval old (so a failed write is retried every interval).
    void tick(double now_seconds);

    bool available() const { return available_; }
    // From a failed write until one goes through, and for good when the browser refuses storage:
    // the page shows kNotSavingNotice meanwhile.
    bool failing() const { return failing_; }
    // Another tab took the storage over: nothing more is written from this one.
    bool handed_over() const { return handed_over_; }
    const std::string& damaged_key() const { return damaged_key_; }

    // The text form (exposed for the page's tests and tools).
    static std::string encode(const Store& store);
    // Nullopt, with the reason in *why, when the text is not a store of ours at all.
    static std::optional<Decoded> decode(const std::string& text, std::string* why);

private:
    WebStore(TextStorage& storage, Store& store, Log& log) : storage_(&storage), store_(&store), log_(&log) {}
    // Puts `text` under a new set-aside key after removing the older ones; false when refused.
    bool set_aside(const std::string& text);

    TextStorage* storage_;
    Store* store_;
    Log* log_;
    bool available_ = false;
    bool failing_ = false;
    bool handed_over_ = false;
    bool warned_ = false;
    std::string damaged_key_;
    std::optional<double> last_attempt_;
};

}  // namespace lt
