// The progress store in localStorage.
#include "engine/platform/web/web_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// Each returns a malloc'ed string (the caller frees it), or null when storage is refused or the key
// is missing; the status says which (0 missing, 1 found, -1 refused).
EM_JS(char*, lt_web_storage_get, (const char* key, int* status), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(key));
        if (text === null) { HEAP32[status >> 2] = 0; return 0; }
        HEAP32[status >> 2] = 1;
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    } catch (e) {
        HEAP32[status >> 2] = -1;
        return 0;
    }
});
EM_JS(int, lt_web_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, lt_web_storage_remove, (const char* key), {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
EM_JS(double, lt_web_unix_ms, (), { return Date.now(); });
#endif

namespace lt {

namespace {

using json = nlohmann::json;

#ifdef __EMSCRIPTEN__
std::optional<std::string> storage_get(const char* key, int* status) {
    char* text = lt_web_storage_get(key, status);
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}
bool storage_set(const char* key, const std::string& value) { return lt_web_storage_set(key, value.c_str()) == 1; }
void storage_remove(const char* key) { lt_web_storage_remove(key); }
double unix_ms() { return lt_web_unix_ms(); }
#else
// Built natively only to check the text form; there is no browser storage.
std::optional<std::string> storage_get(const char*, int* status) {
    *status = -1;
    return std::nullopt;
}
bool storage_set(const char*, const std::string&) { return false; }
void storage_remove(const char*) {}
double unix_ms() { return 0.0; }
#endif

json float_json(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    if (f == 0.0f && std::signbit(f)) return "-0";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return json::parse(text);  // a number with the same digits: nlohmann would print it shorter as a double
}

std::optional<float> float_from(const json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 3.4028235e38) return std::nullopt;
        return static_cast<float>(d);
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "nan") return std::nanf("");
    if (s == "inf") return INFINITY;
    if (s == "-inf") return -INFINITY;
    if (s == "-0") return -0.0f;
    return std::nullopt;
}

}  // namespace

std::string WebStore::encode(const Store& store) {
    json ints = json::object(), floats = json::object();
    for (const auto& [key, value] : store.sorted()) {
        if (value.type == StoreType::integer)
            ints[key] = value.i;
        else
            floats[key] = float_json(value.f);
    }
    json doc = json::object();
    doc["format"] = kFormatVersion;
    doc["ints"] = std::move(ints);
    doc["floats"] = std::move(floats);
    return doc.dump();
}

std::optional<std::vector<std::pair<std::string, StoreValue>>> WebStore::decode(const std::string& text,
                                                                                std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::vector<std::pair<std::string, StoreValue>>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail("it is not JSON");
    if (!doc.is_object()) return fail("it is not a JSON object");
    for (const auto& [name, value] : doc.items()) {
        (void)value;
        if (name != "format" && name != "ints" && name != "floats") return fail("it has an unknown member \"" + name + "\"");
    }
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer()) return fail("it has no format version");
    const auto version = format->get<long long>();
    if (version > kFormatVersion)
        return fail("format version " + std::to_string(version) + " is newer than this game's " +
                    std::to_string(kFormatVersion));
    if (version < 1) return fail("format version " + std::to_string(version));
    std::vector<std::pair<std::string, StoreValue>> rows;
    if (const auto ints = doc.find("ints"); ints != doc.end()) {
        if (!ints->is_object()) return fail("\"ints\" is not an object");
        for (const auto& [key, value] : ints->items()) {
            if (!value.is_number_integer()) return fail("int \"" + key + "\" is not an integer");
            const auto n = value.get<long long>();
            if (n < INT32_MIN || n > INT32_MAX) return fail("int \"" + key + "\" does not fit 32 bits");
            rows.emplace_back(key, StoreValue::of_int(static_cast<std::int32_t>(n)));
        }
    }
    if (const auto floats = doc.find("floats"); floats != doc.end()) {
        if (!floats->is_object()) return fail("\"floats\" is not an object");
        for (const auto& [key, value] : floats->items()) {
            const auto f = float_from(value);
            if (!f) return fail("float \"" + key + "\" is not a float");
            rows.emplace_back(key, StoreValue::of_float(*f));
        }
    }
    return rows;
}

WebStore WebStore::open(Store& into, Log& log) {
    WebStore s(into, log);
    int status = 0;
    const auto text = storage_get(kStorageKey, &status);
    if (status < 0) {
        log.warn(std::string("store: the browser refuses localStorage: progress is kept in memory only and is lost "
                             "when the page closes"));
        return s;
    }
    s.available_ = true;
    if (!text) return s;
    std::string why;
    const auto rows = decode(*text, &why);
    if (!rows) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.0f", unix_ms());
        s.damaged_key_ = std::string(kStorageKey) + ".damaged-" + stamp;
        if (storage_set(s.damaged_key_.c_str(), *text)) {
            storage_remove(kStorageKey);
            log.warn("store: localStorage \"" + std::string(kStorageKey) + "\" is not a store of this game (" + why +
                     "): moved to \"" + s.damaged_key_ + "\"; play starts fresh");
        } else {
            s.damaged_key_.clear();
            log.warn("store: localStorage \"" + std::string(kStorageKey) + "\" is not a store of this game (" + why +
                     ") and could not be moved aside: it is replaced at the first save; play starts fresh");
        }
        return s;
    }
    for (const auto& [key, value] : *rows) into.load(key, value);
    return s;
}

bool WebStore::flush() {
    if (!available_ || !store_->has_changes()) return true;
    StoreChanges changes = store_->take_changes();
    if (storage_set(kStorageKey, encode(*store_))) return true;
    store_->restore_changes(std::move(changes));
    if (!warned_) {
        warned_ = true;
        log_->warn("store: localStorage refused the write (full or blocked): it is tried again");
    }
    return false;
}

void WebStore::tick(double now_seconds) {
    if (!available_ || !store_->has_changes()) return;
    if (last_attempt_ && now_seconds >= *last_attempt_ && now_seconds - *last_attempt_ < kIntervalSeconds) return;
    last_attempt_ = now_seconds;
    flush();
}

}  // namespace lt
