// How the game turns numbers into text: the float's default text (seven significant digits, ties
// away from zero, exponent form past 1e7 or below 1e-4), the wallet's full and thousands forms and
// the next-map label. All in 32-bit float arithmetic, as the game's labels always have been.
#pragma once

#include <cstdint>
#include <string>

namespace game {

// The default text of a float: "24", "3.3", "0.01666667", "1.234568E+07", "1E-05", "NaN".
std::string float_text(float value);

// "$" + the money in full decimal digits ("$9999", "$-60").
std::string money_full_text(std::int32_t money);

// The thousands form, for 10 000 to 999 999: "$10 K", "$10.2 K", "$12.4 K", "$100 K".
std::string money_thousands_text(std::int32_t money);

// The next-map price label: "$" + whole thousands + "K" ("$30K", "$0K").
std::string next_map_text(std::int32_t price);

// The text made for the last value, kept by a component that redraws a label every frame from a
// value that seldom changes: the number is formatted again only when it changes.
template <class Value>
class LastText {
public:
    template <class Make>
    const std::string& of(Value value, Make&& make) {
        if (!made_ || !(value == value_)) {
            value_ = value;
            text_ = make(value);
            made_ = true;
        }
        return text_;
    }

private:
    Value value_{};
    std::string text_;
    bool made_ = false;
};

}  // namespace game
