// The store's values in JSON.
#include "engine/store/store_json.h"

#include <cmath>
#include <cstdio>

namespace lt {

using json = nlohmann::json;

json store_float_json(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // 0.0f and -0.0f compare equal, so the sign bit tells them apart. Printed as a number, -0
    // would parse as the integer 0 and lose its sign.
    if (f == 0.0f && std::signbit(f)) return "-0";
    char text[32];
    // A whole float such as 2.0f prints as 2 and parses as an integer; store_float_from_json takes
    // it back because it accepts numbers of either kind.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return json::parse(text);  // a number with the same digits: nlohmann would print it shorter as a double
}

std::optional<float> store_float_from_json(const json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        // FLT_MAX is written as 3.40282347e+38, just under this limit, so the largest float still
        // reads back. The check precedes the cast because casting a double far beyond a float's
        // range is undefined.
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

std::string shown_json(const json& v) {
    constexpr std::size_t kShown = 40;
    std::string text = v.dump();
    if (text.size() > kShown) text = text.substr(0, kShown) + "...";
    return text;
}

// Integers past 64 bits parse as unsigned (or as floats) and must not wrap: 18446744073709551615 is
// not -1.
std::optional<std::int32_t> store_int_from_json(const json& v, std::string& why) {
    // Tested first because is_number_integer is true for unsigned values too: read as int64,
    // 18446744073709551615 would become -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT32_MAX)) {
            why = shown_json(v) + " does not fit 32 bits";
            return std::nullopt;
        }
        return static_cast<std::int32_t>(n);
    }
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) {
            why = shown_json(v) + " does not fit 32 bits";
            return std::nullopt;
        }
        return static_cast<std::int32_t>(n);
    }
    // 3.0 parses as a float and is refused here too, although its value is whole.
    why = shown_json(v) + " is not an integer";
    return std::nullopt;
}

}  // namespace lt
