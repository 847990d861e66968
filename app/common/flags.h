// The command line of laptown and laptown-headless: one reader for "--flag VALUE" and "--flag=VALUE"
// and the flags both programs take, so the two say the same thing about the same mistake and stop
// with the same status. (A --scene the build does not have is the host's to find: lt::Host::open.)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/common/save_transfer.h"

namespace lt {

// Exit statuses both programs share: 0 done, 2 bad arguments, 3 scene data error, 4 store error.
inline constexpr int kStatusOk = 0, kStatusBadArguments = 2, kStatusSceneData = 3, kStatusStore = 4;

// A flag that cannot be taken, with the message to print after "<program>: ".
struct FlagError {
    std::string message;
};

// Walks the arguments after the program name. A "--flag=value" argument carries its value inline;
// otherwise a flag that takes one takes the next argument.
class FlagReader {
public:
    FlagReader(int argc, char** argv);

    // Moves to the next argument; false past the last.
    bool next();
    // The flag without any inline value ("--scene" for "--scene=2").
    const std::string& flag() const { return flag_; }
    // The argument as typed, for "unknown argument" messages.
    const std::string& arg() const { return args_[i_]; }
    // The flag's value; throws FlagError "<flag>: expects <what>" when there is none.
    std::string value(const char* what);
    // Throws FlagError "<flag>: takes no value" for "--fresh=1".
    void no_value() const;
    // Throws FlagError "unknown argument '<arg>' (see --help)".
    [[noreturn]] void unknown() const;

private:
    std::vector<std::string> args_;
    std::size_t i_ = 0;
    bool started_ = false;
    std::string flag_;
    std::optional<std::string> inline_value_;
};

// Whole decimal numbers in [min, max] and finite decimals; false on anything else.
bool parse_flag_int(const std::string& text, long long min, long long max, long long& out);
bool parse_flag_double(const std::string& text, double& out);

// What both programs take on their command line.
struct CommonOptions {
    int scene = 0;
    std::string store_path;  // empty: the user's data folder; ":memory:" keeps it in memory only
    bool fresh = false;
    std::optional<long long> frames;  // how many frames to run
    std::string data_dir;
    bool log = false;
    bool help = false;
    bool version = false;
    std::optional<SaveTransferRequest> transfer;  // instead of playing
};

// Takes the reader's current flag when it is one of the common ones (false when it is not);
// throws FlagError for a bad value.
bool read_common_flag(FlagReader& reader, CommonOptions& options);

}  // namespace lt
