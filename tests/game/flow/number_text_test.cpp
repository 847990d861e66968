// The game's number texts against the reference runtime's results.
#include <gtest/gtest.h>

#include <cstring>

#include "game/flow/number_text.h"

namespace game {
namespace {

// Builds a float from its exact bit pattern, for values that are awkward to write as literals:
// NaN, the two infinities and the smallest positive float. Copying the bytes with memcpy avoids
// the undefined behaviour of reading an integer through a float pointer.
float from_bits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(FloatText, SevenDigitsTiesAwayFromZeroAndExponentForm) {
    struct Case {
        float value;
        const char* text;
    };
    // The rows fix where the exponent form begins: 9999999 and 0.0001 are still plain, 1E+07 and
    // 1E-05 are not. Negative zero loses its sign.
    const Case cases[] = {
        {24.0f, "24"},
        {2.0000002f, "2"},
        {1.1f * 3.0f, "3.3"},
        {1.0f / 60.0f, "0.01666667"},
        {1234568.5f, "1234569"},  // %.7g would give 1234568
        {12345678.0f, "1.234568E+07"},
        {1e7f, "1E+07"},
        {9999999.0f, "9999999"},
        {0.00001f, "1E-05"},
        {0.0000123f, "1.23E-05"},
        {0.0001f, "0.0001"},
        {-0.0f, "0"},
        {-2.5f, "-2.5"},
        {0.5f, "0.5"},
        {100.0f, "100"},
        {1000.0f, "1000"},
        {10.2f, "10.2"},
        {from_bits(0x7fc00000u), "NaN"},
        {from_bits(0x7f800000u), "Infinity"},
        {from_bits(0xff800000u), "-Infinity"},
        {from_bits(1u), "1.401298E-45"},
    };
    for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.text;
}

TEST(MoneyText, FullAndThousandsForms) {
    struct Case {
        std::int32_t money;
        const char* thousands;
    };
    // The amount is rounded to tenths of a thousand, ties to even: 10350 is 103.5 tenths and gives
    // 104, so "$10.4 K". A zero tenth is dropped, as when 99950 becomes "$100 K".
    const Case cases[] = {
        {10000, "$10 K"},   {10250, "$10.2 K"},  // 102.5 is a tie: even is 102
        {10350, "$10.4 K"}, {12345, "$12.3 K"},  {12350, "$12.4 K"}, {45678, "$45.7 K"},
        {99950, "$100 K"},  {99999, "$100 K"},   {333333, "$333.3 K"}, {999999, "$1000 K"},
    };
    for (const auto& c : cases) EXPECT_EQ(money_thousands_text(c.money), c.thousands) << c.money;
    EXPECT_EQ(money_full_text(9999), "$9999");
    EXPECT_EQ(money_full_text(-60), "$-60");
    EXPECT_EQ(money_full_text(2147483647), "$2147483647");
}

// The thousands are cut off, not rounded: 999 gives 0 and 123456789 gives 123456.
TEST(NextMapText, WholeThousands) {
    EXPECT_EQ(next_map_text(30000), "$30K");
    EXPECT_EQ(next_map_text(999), "$0K");
    EXPECT_EQ(next_map_text(123456789), "$123456K");
    EXPECT_EQ(next_map_text(2147483647), "$2147483K");
}

}  // namespace
}  // namespace game
