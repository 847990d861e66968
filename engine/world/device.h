// What the device offers the game beyond the screen, the speakers and the store: a vibration motor,
// and a way for the player to carry their progress to a file and back. A front end fills in what
// its platform has (the page: navigator.vibrate and a download and a file picker); on the desktop
// and in headless runs there is none of it, and asking for it does nothing.
#pragma once

#include <functional>

#include "engine/world/world.h"

namespace lt {

class Device final : public System {
public:
    Service service() const override { return Service::device; }
    // A pulse of the motor, in milliseconds; null: the device has no motor.
    std::function<void(int milliseconds)> vibrate_output;
    // Saves the progress to a file of the player's choosing, and offers to read one back; null:
    // the platform has no such place (the desktop's are the --export-save and --import-save flags).
    std::function<void()> export_output;
    std::function<void()> import_output;
    // Hands the player the replay of what was played since the page opened; null: not here (the
    // desktop records with --record and F9).
    std::function<void()> replay_output;

    bool can_vibrate() const { return static_cast<bool>(vibrate_output); }
    bool can_transfer_progress() const { return export_output && import_output; }
    bool can_save_replay() const { return static_cast<bool>(replay_output); }

    // Each does nothing where the device lacks it. A pulse is kept between 1 ms and 1 s.
    void vibrate(int milliseconds);
    void export_progress();
    void import_progress();
    void save_replay();

    // Pulses asked for (whether or not a motor took them), for tests and scripted runs.
    int vibrations() const { return vibrations_; }

private:
    int vibrations_ = 0;
};

void install_device(World& world);

}  // namespace lt
