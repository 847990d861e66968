// Start-up of the desktop game in a window: from starting the process to its first frame on the
// screen, against the floor a bare SDL window with a GL context and one cleared frame sets.
//
// Needs a display (scripts use Xvfb: bench/startup-window). Each run is a fresh process, timed
// from just before it is spawned to the moment it writes its first-frame line; runs are half a
// second apart, because an X server still tearing down the last client slows the next one down.
// Prints the median and range of each, and laptown's own split of its start-up (from its log).
//   lt_bench_startup [runs] [path/to/laptown]
//   lt_bench_startup --bare      (the floor program itself, one run)
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The floor: what SDL and the GL driver cost before any of the game's own work.
int bare_window() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    using ClearColor = void (*)(float, float, float, float);
    using ClearMask = void (*)(unsigned);
    auto clear_color = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearMask>(SDL_GL_GetProcAddress("glClear"));
    clear_color(0.5f, 0.7f, 0.9f, 1.0f);
    clear(0x00004000 | 0x00000100);  // colour and depth
    SDL_GL_SwapWindow(window);
    std::fprintf(stderr, "bare: first frame\n");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

struct Run {
    double ms = -1;  // process start to the first-frame line; -1 when it never came
    std::string log;
};

// Spawns the program with stderr on a pipe and waits for a line containing `marker`.
Run run_once(const std::vector<std::string>& args, const char* marker) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Run out;
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return out;
    }
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        out.log.append(buf, static_cast<std::size_t>(n));
        if (out.ms < 0 && out.log.find(marker) != std::string::npos)
            out.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.ms = -1;
    return out;
}

void report(const char* what, std::vector<double> v) {
    if (v.empty()) {
        std::printf("%-46s no successful run\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-46s median %6.1f ms   min %6.1f   max %6.1f   (%zu runs)\n", what, v[v.size() / 2], v.front(),
                v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return bare_window();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "lt_bench_startup: needs a display (bench/startup-window starts Xvfb)\n");
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string laptown = argc > 2 ? argv[2] : LT_LAPTOWN_PATH;
    const std::string self = argv[0][0] == '/' ? argv[0] : std::string(std::getenv("PWD") ? std::getenv("PWD") : ".") + "/" + argv[0];
    std::vector<double> bare, game, inner;
    std::map<std::string, std::vector<double>> steps;
    const std::regex line(R"(first frame after (\d+) ms \(window and GL context (\d+), renderer (\d+), world and scene (\d+)\))");
    for (int i = 0; i < runs; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (Run r = run_once({self, "--bare"}, "bare: first frame"); r.ms >= 0) bare.push_back(r.ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Run r = run_once({laptown, "--store", ":memory:", "--frames", "1", "--log", "--data", LT_SOURCE_DIR}, "first frame after");
        if (r.ms < 0) {
            std::fprintf(stderr, "laptown failed:\n%s\n", r.log.c_str());
            continue;
        }
        game.push_back(r.ms);
        std::smatch m;
        if (std::regex_search(r.log, m, line)) {
            inner.push_back(std::stod(m[1]));
            steps["window"].push_back(std::stod(m[2]));
            steps["renderer"].push_back(std::stod(m[3]));
            steps["world"].push_back(std::stod(m[4]));
        }
    }
    std::printf("Start-up to the first frame on the screen (%s, LP_NUM_THREADS=%s)\n",
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "wayland",
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "unset");
    report("bare SDL window + GL context + one clear", bare);
    report("laptown, process start to first frame", game);
    report("laptown, its own count (from start-up)", inner);
    report("  window and GL context ready", steps["window"]);
    report("  renderer ready", steps["renderer"]);
    report("  world and first scene ready", steps["world"]);
    return game.empty() ? 1 : 0;
}
