// The headless platform: where the progress store lives, and the fixed-step runner.
#pragma once

#include <string>

namespace lt {

// $XDG_DATA_HOME/laptown/progress.sqlite, or ~/.local/share/laptown/progress.sqlite.
std::string default_store_path();

}  // namespace lt
