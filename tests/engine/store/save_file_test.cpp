// Save files: what a store's keys become and come back as, and the files that are refused whole.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/store/save_file.h"
#include "game/flow/game_settings.h"

namespace lt {
namespace {

TEST(SaveFile, EveryValueComesBackAsItWasFloatsBitForBit) {
    Store store;
    store.set_int("Level", 2);
    // Both ends of the 32-bit range. A parser that read the digits before applying the sign would
    // overflow on this one.
    store.set_int("Money", INT32_MIN);
    store.set_int("moneyM1", INT32_MAX);
    // Quotes and backslashes have to be escaped in the key and unescaped again on the way back.
    store.set_int("with \"quotes\" and \\", 7);
    // Values that a short decimal or a plain number would lose: 1/3 has no finite decimal form,
    // 1e-45f becomes the smallest subnormal float, and JSON has no number for NaN or infinity.
    for (const auto& [key, value] : {std::pair{"speedC01", 0.6f}, {"third", 1.0f / 3.0f}, {"tiny", 1e-45f},
                                     {"nan", std::nanf("")}, {"inf", -INFINITY}, {"minus zero", -0.0f}})
        store.set_float(key, value);
    const std::string text = SaveFile::encode(store);
    // Fixes the start of the file to the character. "Level" comes first because keys are sorted by
    // their bytes, with capitals ahead of small letters.
    EXPECT_EQ(text.rfind("{\"format\": \"laptown-save\", \"version\": 1, \"keys\": {\n  \"Level\": {\"int\": 2},", 0), 0u)
        << text;
    std::string why;
    const auto rows = SaveFile::decode(text, "save.json", &why);
    ASSERT_TRUE(rows) << why;
    EXPECT_EQ(*rows, store.sorted()) << "the same keys, values and types; -0 and NaN included";
    // An empty store is a valid save. It comes back as an empty list, which is not the same as the
    // missing result of a refusal.
    const auto empty = SaveFile::decode(SaveFile::encode(Store()), "empty.json", &why);
    ASSERT_TRUE(empty) << why;
    EXPECT_TRUE(empty->empty());
}

struct BadSave {
    const char* text;
    const char* says;  // part of the message, which also names the file
};

TEST(SaveFile, AFileThatIsNotAWholeSaveIsRefusedSayingWhyAndWhere) {
    // Everything up to the value of "keys"; the oversized file below is built on it.
    const std::string head = R"({"format": "laptown-save", "version": 1, "keys": )";
    // Several rows sit just past a limit. 2147483648 is one more than the largest 32-bit integer,
    // 1e39 is above the largest float (about 3.4e38), and 18446744073709551615 does not fit a
    // signed 64-bit integer, yet as a version it must still read as newer and not wrap to a
    // negative number.
    const BadSave cases[] = {
        {"", "malformed JSON"},
        {"{\"format\": \"laptown-save\", \"version\": 1, \"keys\": {", "malformed JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"format": 1, "ints": {"Money": 5}})", "no \"format\": \"laptown-save\""},  // the browser's own store text
        {R"({"format": "other-game", "version": 1, "keys": {}})", "no \"format\": \"laptown-save\""},
        {R"({"format": "laptown-save", "keys": {}})", "no \"version\""},
        {R"({"format": "laptown-save", "version": 2, "keys": {}})", "newer laptown (save version 2"},
        {R"({"format": "laptown-save", "version": 18446744073709551615, "keys": {}})", "newer laptown"},
        {R"({"format": "laptown-save", "version": 0, "keys": {}})", "\"version\" 0"},
        {R"({"format": "laptown-save", "version": 1})", "no \"keys\" object"},
        {R"({"format": "laptown-save", "version": 1, "keys": {}, "cheat": true})", "unknown member \"cheat\""},
        // One bad key refuses the whole file, naming the key.
        {R"({"format": "laptown-save", "version": 1, "keys": {"Level": {"int": 2}, "Money": {"int": "lots"}}})",
         "key \"Money\": \"lots\" is not an integer"},
        {R"({"format": "laptown-save", "version": 1, "keys": {"Money": {"int": 2147483648}}})",
         "key \"Money\": 2147483648 does not fit 32 bits"},
        {R"({"format": "laptown-save", "version": 1, "keys": {"Money": {"int": 18446744073709551615}}})", "does not fit 32 bits"},
        {R"({"format": "laptown-save", "version": 1, "keys": {"Money": {"int": 1.5}}})", "1.5 is not an integer"},
        {R"({"format": "laptown-save", "version": 1, "keys": {"speed": {"float": 1e39}}})", "key \"speed\": 1e+39 is not a 32-bit float"},
        {R"({"format": "laptown-save", "version": 1, "keys": {"speed": {"float": "fast"}}})", "\"fast\" is not a 32-bit float"},
        {R"({"format": "laptown-save", "version": 1, "keys": {"Money": 5}})", "key \"Money\": 5 is not {\"int\""},
        {R"({"format": "laptown-save", "version": 1, "keys": {"Money": {"int": 5, "float": 5.0}}})", "is not {\"int\""},
        {R"({"format": "laptown-save", "version": 1, "keys": {"Money": {"real": 5}}})", "is not {\"int\""},
    };
    for (const BadSave& c : cases) {
        std::string why;
        EXPECT_FALSE(SaveFile::decode(c.text, "my-save.json", &why)) << c.text;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text << "\n  said: " << why;
        EXPECT_NE(why.find("my-save.json"), std::string::npos) << why;
    }
    std::string why;
    // The padding alone is kMaxBytes long, so the whole text is over the limit. Its key "x" would
    // be refused as well, being a bare string, so the message checked next shows that the size is
    // reported first.
    EXPECT_FALSE(SaveFile::decode(head + "{\"pad\": {\"int\": 1}, \"x\": \"" + std::string(SaveFile::kMaxBytes, 'x') + "\"}}",
                                  "big.json", &why));
    EXPECT_NE(why.find("more than the 1 MiB"), std::string::npos) << why;
}

// The player's settings are this device's, not progress: an export leaves them out, an import keeps
// the device's and takes none from the file; a refused file leaves everything as it was.
TEST(SaveFile, ProgressMovesBetweenStoresAndTheSettingsStayWithTheDevice) {
    Store phone;
    phone.set_int("Level", 3);
    phone.set_int("Money", 4200);
    phone.set_float("Checkout01", 4.5f);
    // Stored as 0 and not left out, so the export has a settings key to drop.
    phone.set_int(game::kSettingSound, 0);
    const std::string save = game::export_progress(phone);
    EXPECT_EQ(save.find(game::kSettingSound), std::string::npos) << save;

    Store desktop;
    desktop.set_int("Level", 1);
    desktop.set_int("Car05", 9);  // a key the save does not have goes
    desktop.set_int(game::kSettingMusic, 0);
    std::string why;
    // An import replaces the progress as a whole and does not merge it, which is why Car05 must be
    // gone afterwards.
    ASSERT_TRUE(game::import_progress(desktop, save, "phone.json", &why)) << why;
    EXPECT_EQ(desktop.get_int("Level"), 3);
    EXPECT_EQ(desktop.get_int("Money"), 4200);
    EXPECT_FLOAT_EQ(desktop.get_float("Checkout01"), 4.5f);
    EXPECT_EQ(desktop.find("Car05"), std::nullopt);
    // The fallback of -1 tells a setting that was kept at 0 from one that was removed.
    EXPECT_EQ(desktop.get_int(game::kSettingMusic, -1), 0) << "the device's own choice";
    EXPECT_EQ(desktop.find(game::kSettingSound), std::nullopt) << "not the other device's";

    const std::string edited = R"({"format": "laptown-save", "version": 1, "keys": {"Level": {"int": 2}, "SettingMusic": {"int": 1}}})";
    ASSERT_TRUE(game::import_progress(desktop, edited, "edited.json", &why)) << why;
    EXPECT_EQ(desktop.get_int(game::kSettingMusic, -1), 0) << "a save's settings keys are not taken";

    const auto before = desktop.sorted();
    // Throws away the changes noted by the imports above, so that the last check sees only what
    // the refused one did.
    desktop.take_changes();
    // "Level" is good and comes before the bad "Money". Applying keys while reading them would
    // leave Level at 1, so the file has to be decoded in full before the store is touched.
    EXPECT_FALSE(game::import_progress(desktop, R"({"format": "laptown-save", "version": 1, "keys": {"Level": {"int": 1}, "Money": {"int": "x"}}})",
                                       "bad.json", &why));
    EXPECT_EQ(desktop.sorted(), before) << "nothing changes";
    // Clearing the store and then putting the old values back would pass the comparison above, but
    // it would show here.
    EXPECT_FALSE(desktop.take_changes().cleared) << "not even for a moment";
}

}  // namespace
}  // namespace lt
