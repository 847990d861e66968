// Runs laptown-headless as its own process for tests, in a scratch folder that also serves as its
// data home (so a run that forgets --store never touches the real progress file).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace lt::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ToolTest : public testing::Test {
protected:
    ToolTest() {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "lt_tool_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        scratch_ = pattern;
    }
    ~ToolTest() override {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }

    std::string scratch(const std::string& name) const { return scratch_ + "/" + name; }
    // Writes a file in the scratch folder and returns its path.
    std::string write_scratch(const std::string& name, const std::string& text) const {
        std::ofstream(scratch(name), std::ios::binary) << text;
        return scratch(name);
    }

    // Runs laptown-headless with these arguments.
    ToolRun run(std::vector<std::string> args) const { return run(LT_HEADLESS_BIN, std::move(args)); }

    // Runs a program with the environment of this process, XDG_DATA_HOME pointing into the scratch
    // folder, then changed by `env` ("NAME=value" sets NAME, a bare "NAME" removes it).
    ToolRun run(const std::string& program, std::vector<std::string> args,
                const std::vector<std::string>& env = {}) const {
        const std::string out_path = scratch(".stdout"), err_path = scratch(".stderr");
        ToolRun r;
        const pid_t pid = spawn(program, std::move(args), env, out_path, err_path);
        if (pid < 0) return r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file(out_path);
        r.err = read_file(err_path);
        return r;
    }

    // A program left running while the test goes on (for two copies at once), its output thrown
    // away; killed when the object goes, if it has not ended by then.
    class Background {
    public:
        explicit Background(pid_t pid) : pid_(pid) {}
        Background(const Background&) = delete;
        Background& operator=(const Background&) = delete;
        ~Background() { kill_now(); }
        pid_t pid() const { return pid_; }
        // SIGKILL, as a crash would end it; true when it was still running.
        bool kill_now() {
            if (pid_ <= 0) return false;
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        }

    private:
        pid_t pid_;
    };
    std::unique_ptr<Background> start(const std::string& program, std::vector<std::string> args) const {
        return std::make_unique<Background>(spawn(program, std::move(args), {}, "/dev/null", "/dev/null"));
    }
    // The JSON of the last line a dump run prints.
    nlohmann::json last_json_line(const ToolRun& r) const {
        EXPECT_EQ(r.status, 0) << r.err;
        const auto lines = lines_of(r.out);
        if (lines.empty()) return nlohmann::json();
        try {
            return nlohmann::json::parse(lines.back());
        } catch (const nlohmann::json::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << lines.back();
            return nlohmann::json();
        }
    }

private:
    pid_t spawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& env,
                const std::string& out_path, const std::string& err_path) const {
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> changes{"XDG_DATA_HOME=" + scratch("xdg")};
        changes.insert(changes.end(), env.begin(), env.end());
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
        for (const std::string& change : changes) {
            const std::string name = change.substr(0, change.find('='));
            std::erase_if(env_text, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
            if (change.size() > name.size()) env_text.push_back(change);
        }
        std::vector<char*> envp;
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        const pid_t pid = fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork failed";
            return pid;
        }
        if (pid == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0) _exit(126);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    std::string scratch_;
};

// The dumped object at a path, or null.
inline const nlohmann::json* dumped_object(const nlohmann::json& scene, const std::string& path) {
    for (const auto& o : scene["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// A dumped component of a type on the object at a path, or null.
inline const nlohmann::json* dumped_component(const nlohmann::json& scene, const std::string& path,
                                               const std::string& type) {
    const nlohmann::json* o = dumped_object(scene, path);
    if (!o) return nullptr;
    for (const auto& c : (*o)["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

// Waits on state, not on time: checks every few milliseconds until it holds or a generous limit
// (for a loaded machine) passes. For a program running beside the test, whose progress is all
// there is to wait on.
inline bool eventually(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace lt::test
