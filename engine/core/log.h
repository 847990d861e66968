// The engine log: lines from the engine and the game, kept for tests and sent to an optional sink.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lt {

enum class LogLevel { info, warning, error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // The sink sees every line as it is written (stderr in the tools, the console on the web).
    void set_sink(Sink sink) { sink_ = std::move(sink); }

    void info(std::string_view line) { write(LogLevel::info, line); }
    void warn(std::string_view line) { write(LogLevel::warning, line); }
    void error(std::string_view line) { write(LogLevel::error, line); }

    // Writes the line only the first time this key is seen: for faults that would repeat every frame.
    void warn_once(std::string_view key, std::string_view line);

    void write(LogLevel level, std::string_view line);

    // The most recent lines (at most kKeptLines), oldest first.
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;
    void clear() { lines_.clear(); once_.clear(); }

    static constexpr std::size_t kKeptLines = 1000;

private:
    Sink sink_;
    std::deque<std::string> lines_;
    std::unordered_set<std::string> once_;
};

}  // namespace lt
