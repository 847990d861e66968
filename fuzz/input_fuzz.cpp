// Scripted input for headless runs: ScriptedInput::parse takes any text or refuses it with a
// message; the events it takes are applied to the input over a few frames (presses go to a
// callback, as the tool's press does). A crash or a sanitizer report is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lt;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto script = ScriptedInput::parse("input.json", text, &why);
    if (!script) return 0;
    Input input;
    std::size_t presses = 0;
    for (double now : {0.0, 0.5, 1.0, 2.0, 10.0, static_cast<double>(INFINITY)}) {
        script->apply(now, input, [&](const ScriptedEvent&) { ++presses; });
        input.begin_frame();
    }
    if (presses > script->events().size()) {
        std::fprintf(stderr, "%zu presses from %zu events\n", presses, script->events().size());
        std::abort();
    }
    return 0;
}
