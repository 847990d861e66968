// The desktop game on a machine without a sound device: one line says so, and the sound drivers'
// own complaints (OpenAL Soft's and the ALSA library's, a screenful of them) do not reach the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tool_run.h"

namespace lt::test {
namespace {

class QuietSound : public ToolTest {};

struct DriverCase {
    const char* name;
    std::vector<std::string> env;  // besides a display-less machine whose only driver finds no device
    bool drivers_speak;            // OpenAL Soft's own error line is shown
};

TEST_F(QuietSound, NoSoundDeviceIsOneLineOfTheGamesAndNothingOfTheDrivers) {
    // ALSA with a configuration file that is not there fails to open a device on any machine, and
    // prints its errors as a machine without a sound card does.
    const DriverCase cases[] = {
        {"as a player starts it", {}, false},
        {"a player who asked for the drivers' messages", {"ALSOFT_LOGLEVEL=1"}, true},
    };
    for (const DriverCase& c : cases) {
        std::vector<std::string> env{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ALSOFT_LOGLEVEL",
                                     "ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + scratch("no-such-alsa.conf")};
        env.insert(env.end(), c.env.begin(), c.env.end());
        // No display: the game says so and ends (status 5), after the world, and the sound, are made.
        const ToolRun r = run(LT_DESKTOP_BIN, {"--store", ":memory:", "--frames", "1", "--log"}, env);
        EXPECT_EQ(r.status, 5) << c.name << "\n" << r.err;
        int sound_lines = 0;
        bool al_line = false;
        for (const std::string& line : lines_of(r.err)) {
            EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << c.name << ": " << line;
            al_line = al_line || line.find("AL lib") != std::string::npos;
            if (line.find("sound:") == std::string::npos) continue;
            ++sound_lines;
            EXPECT_EQ(line, "laptown: sound: no sound device: playing silently") << c.name;
        }
        EXPECT_EQ(sound_lines, 1) << c.name << "\n" << r.err;
        EXPECT_EQ(al_line, c.drivers_speak) << c.name << "\n" << r.err;
    }
}

}  // namespace
}  // namespace lt::test
