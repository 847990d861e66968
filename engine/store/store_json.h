// How the store's values are written in JSON texts (the browser's store, save files), and read back
// with the same checks wherever such a text comes from: an integer must fit 32 bits and is never
// wrapped, a float must be a number in a float's range or one of the words JSON has no number for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lt {

// A float with nine significant digits, which reads back as the same float; the values JSON cannot
// hold as the strings "nan", "inf", "-inf" and "-0".
nlohmann::json store_float_json(float value);
// The float such a value holds; nullopt for anything else (text, a number beyond a float's range).
std::optional<float> store_float_from_json(const nlohmann::json& value);
// The integer a value holds when it fits 32 bits; otherwise nullopt and `why` says what it is
// ("18446744073709551615 does not fit 32 bits", "\"lots\" is not an integer").
std::optional<std::int32_t> store_int_from_json(const nlohmann::json& value, std::string& why);
// A value as a message shows it, cut short when long.
std::string shown_json(const nlohmann::json& value);

}  // namespace lt
