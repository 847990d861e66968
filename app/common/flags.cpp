// The command line both desktop programs share.
#include "app/common/flags.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>


namespace lt {

// Walks argv one argument at a time and turns the flags into options. A caller loops on next() and
// hands the reader to read_common_flag, which matches the flag and then either takes its value or
// refuses one. A value taken from the following argument advances the shared index, so the next
// call to next() steps past it. Bad input leaves as a thrown FlagError, while the number parsers
// return false and leave their output untouched.
FlagReader::FlagReader(int argc, char** argv) : args_(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)) {}

bool FlagReader::next() {
    if (started_) ++i_;
    started_ = true;
    if (i_ >= args_.size()) return false;
    flag_ = args_[i_];
    inline_value_.reset();
    // Only arguments starting with "--" are split, and at the first '=': "--store=a=b" gives the
    // flag "--store" and the value "a=b", while "-h=1" stays whole.
    if (auto eq = flag_.find('='); flag_.rfind("--", 0) == 0 && eq != std::string::npos) {
        inline_value_ = flag_.substr(eq + 1);
        flag_ = flag_.substr(0, eq);
    }
    return true;
}

std::string FlagReader::value(const char* what) {
    // An empty inline value still counts as given, so "--store=" returns "" and does not take the
    // next argument.
    if (inline_value_) return *inline_value_;
    if (i_ + 1 < args_.size()) return args_[++i_];
    throw FlagError{flag_ + ": expects " + what};
}

void FlagReader::no_value() const {
    if (inline_value_) throw FlagError{flag_ + ": takes no value"};
}

void FlagReader::unknown() const { throw FlagError{"unknown argument '" + args_[i_] + "' (see --help)"}; }

bool parse_flag_int(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll reports overflow only through errno, hence the reset above; *end rejects trailing
    // text such as "12x".
    if (errno || *end || v < min || v > max) return false;
    out = v;
    return true;
}

bool parse_flag_double(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool read_common_flag(FlagReader& r, CommonOptions& o) {
    const std::string& flag = r.flag();
    long long n = 0;
    if (flag == "--help" || flag == "-h") {
        r.no_value();
        o.help = true;
    } else if (flag == "--version") {
        r.no_value();
        o.version = true;
    } else if (flag == "--scene") {
        const std::string v = r.value("a build index (0 or more)");
        if (!parse_flag_int(v, 0, 1000, n)) throw FlagError{"--scene: expects a build index (0 or more), got '" + v + "'"};
        o.scene = static_cast<int>(n);
    } else if (flag == "--store") {
        o.store_path = r.value("a file path or :memory:");
        // An empty store_path means the user's data folder, so "--store=" must not pass as a path.
        if (o.store_path.empty()) throw FlagError{"--store: expects a file path or :memory:, got ''"};
    } else if (flag == "--fresh") {
        r.no_value();
        o.fresh = true;
    } else if (flag == "--frames") {
        const std::string v = r.value("a number of frames");
        if (!parse_flag_int(v, 0, 1000000000LL, n))
            throw FlagError{"--frames: expects a number of frames (0 or more), got '" + v + "'"};
        o.frames = n;
    } else if (flag == "--log") {
        r.no_value();
        o.log = true;
    } else if (flag == "--data") {
        o.data_dir = r.value("a folder");
    } else if (flag == "--export-save" || flag == "--import-save") {
        const std::string v = r.value("the path of a save file");
        if (o.transfer) throw FlagError{second_transfer_flag_error()};
        std::string why;
        o.transfer = flag == "--export-save" ? parse_export_save_flag(v, &why) : parse_import_save_flag(v, &why);
        if (!o.transfer) throw FlagError{why};
    } else {
        // Nothing has been consumed here, so the caller can still try the argument as a flag of
        // its own.
        return false;
    }
    return true;
}

}  // namespace lt
