// A driver of our own for the fuzz targets, so the test suite runs them in the ordinary build (any
// compiler, with or without sanitizers) without building a second, instrumented tree: every input of
// the corpus once, then a fixed number of inputs mutated from them with a fixed seed. It finds less
// than libFuzzer (no coverage to steer by), which scripts/fuzz runs; here it keeps every seed and
// the easy neighbours of each passing on every build.
//
//   fuzz_replay_<target> [--mutations N] [--seed N] [--dict FILE] PATH...
//
// A PATH is a file or a folder (read recursively, in name order). A crash or a sanitizer report
// ends the process as the target would under libFuzzer; before each mutated input the driver writes
// it to <target>.last-input in the working folder, so a failing run leaves what failed behind.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::string;

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void collect(const std::filesystem::path& path, std::vector<Bytes>& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
            if (entry.is_regular_file()) entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) out.push_back(read_file(entry));
    } else if (std::filesystem::is_regular_file(path, ec)) {
        out.push_back(read_file(path));
    } else {
        std::fprintf(stderr, "fuzz replay: no file or folder '%s'\n", path.string().c_str());
        std::exit(2);
    }
}

// libFuzzer's dictionary lines: name="token" or "token", with \\, \" and \xNN escapes.
std::vector<Bytes> read_dictionary(const std::string& path) {
    std::vector<Bytes> tokens;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "fuzz replay: cannot read the dictionary '%s'\n", path.c_str());
        std::exit(2);
    }
    std::string line;
    while (std::getline(in, line)) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        Bytes token;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close) {
                token += static_cast<char>(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
                i += 3;
            } else {
                token += line[++i];
            }
        }
        if (!token.empty()) tokens.push_back(token);
    }
    return tokens;
}

// One to four of the usual small edits: flip a bit, set a byte, insert or erase a run, duplicate a
// piece, splice in another seed's piece, insert a dictionary token.
Bytes mutate(Bytes input, const std::vector<Bytes>& seeds, const std::vector<Bytes>& tokens, std::mt19937_64& rng) {
    auto pick = [&rng](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(rng() % n); };
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = pick(input.size() + 1);
        switch (pick(7)) {
            case 0:
                if (!input.empty()) input[pick(input.size())] ^= static_cast<char>(1u << pick(8));
                break;
            case 1:
                if (!input.empty()) input[pick(input.size())] = static_cast<char>(pick(256));
                break;
            case 2: input.insert(at, pick(8) + 1, static_cast<char>(pick(256))); break;
            case 3:
                if (at < input.size()) input.erase(at, pick(16) + 1);
                break;
            case 4:
                if (!input.empty()) {
                    const std::size_t from = pick(input.size());
                    input.insert(at, input.substr(from, pick(64) + 1));
                }
                break;
            case 5:
                if (!seeds.empty()) {
                    const Bytes& other = seeds[pick(seeds.size())];
                    if (!other.empty()) input.insert(at, other.substr(pick(other.size()), pick(256) + 1));
                }
                break;
            default:
                if (!tokens.empty()) input.insert(at, tokens[pick(tokens.size())]);
                break;
        }
    }
    constexpr std::size_t kMaxInput = 1 << 20;
    if (input.size() > kMaxInput) input.resize(kMaxInput);
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    long long mutations = 0;
    unsigned long long seed = 1;
    std::vector<Bytes> seeds, tokens;
    const std::string self = std::filesystem::path(argv[0]).filename().string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--mutations" || arg == "--seed" || arg == "--dict") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--mutations") mutations = std::atoll(value.c_str());
            if (arg == "--seed") seed = std::strtoull(value.c_str(), nullptr, 10);
            if (arg == "--dict") tokens = read_dictionary(value);
        } else {
            collect(arg, seeds);
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (const Bytes& input : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());

    std::mt19937_64 rng(seed);
    // One file kept open and rewritten in place: opening one per input cost more than the inputs.
    const std::string last = self + ".last-input";
    const int fd = open(last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (long long n = 0; n < mutations; ++n) {
        const Bytes input = mutate(seeds[static_cast<std::size_t>(rng() % seeds.size())], seeds, tokens, rng);
        if (fd >= 0 && (pwrite(fd, input.data(), input.size(), 0) < 0 || ftruncate(fd, static_cast<off_t>(input.size())) != 0)) {
            std::fprintf(stderr, "fuzz replay: cannot write '%s'\n", last.c_str());
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    if (fd >= 0) close(fd);
    std::error_code ec;
    std::filesystem::remove(last, ec);
    std::printf("%s: %zu seeds and %lld mutated inputs, no finding\n", self.c_str(), seeds.size(), mutations);
    return 0;
}
