// Save files.
#include "engine/store/save_file.h"

#include <nlohmann/json.hpp>

#include "engine/data/json_text.h"
#include "engine/store/store_json.h"

namespace lt {

using json = nlohmann::json;

// Turns a store into save text, and save text back into rows. encode() writes the keys in sorted
// order under a format and version header; decode() checks a text from the outside in (size, JSON,
// header, then each key) and stops at the first fault. decode() touches no store: the caller gets
// every row of the text or none.
std::string SaveFile::encode(const Store& store, const std::function<bool(std::string_view)>& leave_out) {
    // One key a line: a person can read it, and a line-based diff of two saves says what changed.
    std::string out = "{\"format\": " + json(kFormat).dump() + ", \"version\": " + std::to_string(kVersion) +
                      ", \"keys\": {";
    bool first = true;
    for (const auto& [key, value] : store.sorted()) {
        if (leave_out && leave_out(key)) continue;
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += json(key).dump() + (value.type == StoreType::integer ? ": {\"int\": " + std::to_string(value.i)
                                                                    : ": {\"float\": " + store_float_json(value.f).dump()) +
               "}";
    }
    // first is still true when no key was written, because the store is empty or leave_out took
    // them all; the object then closes on the header's line.
    out += first ? "}}\n" : "\n}}\n";
    return out;
}

std::optional<SaveFile::Rows> SaveFile::decode(const std::string& text, const std::string& name, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<Rows> {
        if (why) *why = name + ": " + reason;
        return std::nullopt;
    };
    if (text.size() > kMaxBytes)
        return fail("it is not a laptown save: " + std::to_string(text.size()) + " bytes, more than the " +
                    std::to_string(kMaxBytes >> 20) + " MiB a save may hold");
    std::string parse_error;
    JsonLimits limits;
    limits.max_bytes = kMaxBytes;
    limits.max_depth = 8;  // a save is three levels deep
    const auto doc = parse_json_text(name, text, &parse_error, limits);
    if (!doc) {
        if (why) *why = parse_error + " (it is not a laptown save)";
        return std::nullopt;
    }
    if (!doc->is_object()) return fail("it is not a laptown save: not a JSON object");
    const auto format = doc->find("format");
    // A format that is not a string compares unequal too, so it needs no type check first.
    if (format == doc->end() || *format != kFormat)
        return fail(std::string("it is not a laptown save: no \"format\": \"") + kFormat + "\"");
    const auto version = doc->find("version");
    if (version == doc->end() || !version->is_number_integer())
        return fail("it has no \"version\" number");
    // An unsigned number is compared as unsigned: 18446744073709551615 read as int64_t would
    // become -1 and not be seen as newer. What gets past this is at most kVersion, so the signed
    // read in the next check is exact.
    if (version->is_number_unsigned() ? version->get<std::uint64_t>() > static_cast<std::uint64_t>(kVersion)
                                      : version->get<std::int64_t>() > kVersion)
        return fail("it comes from a newer laptown (save version " + version->dump() + "; this one reads version " +
                    std::to_string(kVersion) + ")");
    if (version->get<std::int64_t>() < 1) return fail("\"version\" " + version->dump() + " is not a save version");
    // Comes after the version check, so a newer save with added members is reported as newer, not
    // as having an unknown member.
    for (const auto& [member, value] : doc->items()) {
        (void)value;
        if (member != "format" && member != "version" && member != "keys")
            return fail("it has an unknown member " + json(member).dump());
    }
    const auto keys = doc->find("keys");
    if (keys == doc->end() || !keys->is_object()) return fail("it has no \"keys\" object");

    Rows rows;
    for (const auto& [key, value] : keys->items()) {
        const std::string where = "key " + json(key).dump() + ": ";
        // The size check refuses {} and an entry holding both "int" and "float", so the lookups
        // below never have to choose between two values.
        if (!value.is_object() || value.size() != 1)
            return fail(where + shown_json(value) + " is not {\"int\": ...} or {\"float\": ...}");
        if (const auto i = value.find("int"); i != value.end()) {
            std::string bad;
            const auto n = store_int_from_json(*i, bad);
            if (!n) return fail(where + bad);
            rows.emplace_back(key, StoreValue::of_int(*n));
        } else if (const auto f = value.find("float"); f != value.end()) {
            const auto x = store_float_from_json(*f);
            if (!x) return fail(where + shown_json(*f) + " is not a 32-bit float");
            rows.emplace_back(key, StoreValue::of_float(*x));
        } else {
            return fail(where + shown_json(value) + " is not {\"int\": ...} or {\"float\": ...}");
        }
    }
    // An empty "keys" object gives empty rows, not nullopt.
    return rows;
}

}  // namespace lt
