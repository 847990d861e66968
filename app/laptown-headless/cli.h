// The headless command-line tool: flags, the run, and its output formats (see --help).
#pragma once

#include <iosfwd>

namespace lt {

class Registry;

enum ExitStatus : int { kExitOk = 0, kExitBadArguments = 2, kExitSceneData = 3, kExitStore = 4, kExitReplayDiffers = 6 };

// Everything asked for goes to `out`; messages and (with --log) log lines go to `err`.
// `more_types`, when given, registers component types beside the game's (the tests' own scenes).
int run_headless(int argc, char** argv, std::ostream& out, std::ostream& err,
                 void (*more_types)(Registry&) = nullptr);

}  // namespace lt
