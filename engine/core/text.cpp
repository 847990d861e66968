// Number texts.
#include "engine/core/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lt {

std::string shortest_float(float value) {
    // NaN equals nothing, itself included, so the read-back test below could never accept it.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[48];
    // Nine significant digits always round-trip a float; try fewer first.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
}

std::string text_position(const std::string& file, const std::string& text, std::size_t byte) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return file + ":" + std::to_string(line) + ":" + std::to_string(col);
}

}  // namespace lt
