// Number texts the engine itself prints (dumps, --watch, logs).
#pragma once

#include <cstddef>
#include <string>

namespace lt {

// The shortest decimal text that reads back as the same 32-bit float ("0.1", "2.0000002", "1e+20").
std::string shortest_float(float value);

// "file:line:column" for a byte offset in a text, for messages about malformed files.
std::string text_position(const std::string& file, const std::string& text, std::size_t byte);

}  // namespace lt
