// Number texts.
#include "game/flow/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace game {

std::string float_text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";

    // The exact decimal expansion of the float (a double holds it exactly; 120 digits cover the
    // smallest subnormal), then seven significant digits with ties away from zero.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.120e", std::fabs(static_cast<double>(value)));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    int exponent = std::atoi(p + 1);
    const bool round_up = digits.size() > 7 && digits[7] >= '5';
    digits.resize(7);
    if (round_up) {
        int i = 6;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.resize(7);
            ++exponent;
        } else {
            digits[static_cast<std::size_t>(i)]++;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= 7 || exponent <= -5) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + e;
    }
    if (exponent < 0) return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto whole = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string money_full_text(std::int32_t money) { return "$" + std::to_string(money); }

std::string money_thousands_text(std::int32_t money) {
    // volatile keeps each step a 32-bit float even where a compiler could fuse or widen it.
    volatile float value = static_cast<float>(money) / 1000.0f;
    volatile float scaled = value * 10.0f;
    const float tenths = std::nearbyint(scaled);  // halves to even in the default rounding mode
    volatile float shown = tenths * 0.1f;
    return "$" + float_text(shown) + " K";
}

std::string next_map_text(std::int32_t price) {
    const auto thousands = static_cast<float>(price / 1000);
    return "$" + float_text(thousands) + "K";
}

}  // namespace game
