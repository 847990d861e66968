// Reading JSON that users and scene authors write: bounded in size and nesting, every fault one
// message with its file, line and column, never an exception out of the reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace lt {

struct JsonLimits {
    // The largest text read at all; a bigger file is refused before it is parsed.
    std::size_t max_bytes = 8u << 20;
    // Arrays and objects inside each other. The values built from the text are copied and compared
    // recursively, so an unbounded depth would overflow the stack there.
    int max_depth = 64;
};

// The parsed text, or nullopt with `*error` set to "<file>:<line>:<column>: <what is wrong>".
// Numbers that do not fit a double (1e999) are an error like any malformed text.
std::optional<nlohmann::json> parse_json_text(const std::string& file, const std::string& text, std::string* error,
                                              const JsonLimits& limits = {});

}  // namespace lt
