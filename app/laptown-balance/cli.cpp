// laptown-balance's command line: which runs, the pool of processes that plays them, the progress
// line and the report files.
//
// The game keeps per-scene singletons and the engine its current world in statics, so one process
// holds one world at a time: runs go in parallel as child processes, one run each.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/laptown-balance/balance.h"

namespace balance {

namespace {

constexpr const char* kHelp = R"(laptown-balance: bots play laptown's levels through the screen and report how long
each took to reach each milestone.

Usage: laptown-balance [flags]
       laptown-balance --from NEW.csv [--compare OLD.csv] [--html PATH]

  --levels LIST      comma-separated build indices of the levels to play (default 1,2,3)
  --strategies LIST  comma-separated strategies (default all): greedy, saver, tapper, casual,
                     walker (in the ride park every bot walks, so walker plays only the towns)
  --minutes M        the most simulated minutes a run plays (default 90); a run ends earlier when
                     its level is left (the next map, the finish's reward)
  --dt SECONDS       fixed frame time (default 1/30)
  --seed N           seed of the game's random numbers (default 1)
  --jobs N           runs played at once, one process each (default: the number of cores)
  --csv PATH         the figures as CSV (default balance.csv)
  --html PATH        the report page (default balance.html): inline SVG and CSS, nothing else
  --compare OLD.csv  show an earlier report's figures beside the new ones
  --from NEW.csv     make the report from a CSV instead of playing (with --compare: two CSVs)
  --title TEXT       the report's title
  --data DIR         the folder holding scenes/ (default: the source tree it was built from)
  --help             this text

The strategies: greedy presses the most valuable control it can afford twice a second and taps
the town once a second; saver does the same but, while the next milestone's control (a road,
the next map, the next ride's money point, a merge in the five-stage town) is on show and not yet
affordable, buys only what costs at most a tenth of it; tapper is greedy tapping five times a
second; casual makes one purchase every 30 s and never taps; walker is greedy and also walks the
avatar onto the truck points. Every bot acts only through the screen: presses, taps and the stick.

Each level starts from a new player's store (the first launch's grant and "Level" N). Stdout gets
the milestone table; progress goes to stderr (one updating line on a terminal, plain lines
otherwise). Exit status: 0 done; 1 a run failed (its error is in the report); 2 bad arguments;
3 scene data error.
)";

// The values used where a flag is not given. An empty compare means no comparison, an empty from
// means the runs are played, and jobs at 0 means one process per core, worked out in play_all.
struct Options {
    std::vector<int> levels = {1, 2, 3};
    std::vector<Strategy> strategies = all_strategies();
    double minutes = 90.0;
    float dt = 1.0f / 30.0f;
    unsigned long long seed = 1;
    int jobs = 0;
    std::string csv = "balance.csv";
    std::string html = "balance.html";
    std::string compare;
    std::string from;
    std::string title = "laptown balance";
    std::string data_dir = LT_DEFAULT_DATA_DIR;
    bool help = false;
};

struct ArgError {
    std::string message;
};

// Empty parts are dropped, so "1,,3" gives 1 and 3, and "," gives an empty list. The callers test
// for that empty list and refuse it.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> parts;
    std::stringstream ss(s);
    for (std::string p; std::getline(ss, p, ',');)
        if (!p.empty()) parts.push_back(p);
    return parts;
}

// Accepts the text only if strtod consumes all of it and the value lies in [lo, hi], both ends
// included. "5x" stops at the x; "inf" and "nan" parse but fail isfinite. On failure *out keeps
// its old value.
bool parse_number(const std::string& s, double lo, double hi, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse_whole(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll signals overflow through errno and returns the nearest limit, which would pass the
    // range check when hi is INT64_MAX. errno is cleared first because a successful call leaves an
    // earlier error standing.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Reads the arguments from left to right over the defaults and throws ArgError at the first one it
// cannot use. A repeated flag keeps its last value; the list flags clear the list first, so they
// replace the default and do not extend it.
Options parse(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inline_value;
        // Cuts at the first equals sign, so --title=a=b gives the flag --title and the value a=b.
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        // Returns the inline value if there is one, even an empty one, else the next argument. i
        // is captured by reference, so ++i makes the loop skip the value taken. That argument is
        // not inspected: in "--csv --html" the path becomes "--html".
        auto need = [&](const char* what) -> std::string {
            if (inline_value) return *inline_value;
            if (i + 1 < args.size()) return args[++i];
            throw ArgError{flag + ": expects " + what};
        };
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--levels") {
            const std::string v = need("comma-separated levels (1, 2, 3)");
            o.levels.clear();
            for (const std::string& p : split(v)) {
                long long n;
                if (!parse_whole(p, 1, 3, &n)) throw ArgError{"--levels: expects levels 1 to 3, got '" + p + "'"};
                // A level named twice is kept once, at its first place. parse_csv tells runs apart
                // by level and strategy alone, so two runs with the same pair would be merged when
                // a report is read back.
                if (std::find(o.levels.begin(), o.levels.end(), n) == o.levels.end()) o.levels.push_back(static_cast<int>(n));
            }
            if (o.levels.empty()) throw ArgError{"--levels: expects levels 1 to 3, got '" + v + "'"};
        } else if (flag == "--strategies") {
            const std::string v = need("comma-separated strategies");
            o.strategies.clear();
            for (const std::string& p : split(v)) {
                Strategy s;
                if (!strategy_named(p, &s))
                    throw ArgError{"--strategies: no strategy '" + p + "' (greedy, saver, tapper, casual, walker)"};
                if (std::find(o.strategies.begin(), o.strategies.end(), s) == o.strategies.end()) o.strategies.push_back(s);
            }
            if (o.strategies.empty()) throw ArgError{"--strategies: expects strategies, got '" + v + "'"};
        } else if (flag == "--minutes") {
            const std::string v = need("minutes");
            if (!parse_number(v, 0.01, 1e5, &o.minutes)) throw ArgError{"--minutes: expects minutes above 0, got '" + v + "'"};
        } else if (flag == "--dt") {
            const std::string v = need("seconds");
            double d;
            if (!parse_number(v, 1e-4, 0.1, &d)) throw ArgError{"--dt: expects seconds in [0.0001, 0.1], got '" + v + "'"};
            o.dt = static_cast<float>(d);
        } else if (flag == "--seed") {
            const std::string v = need("an integer");
            long long n;
            if (!parse_whole(v, 0, INT64_MAX, &n)) throw ArgError{"--seed: expects an integer (0 or more), got '" + v + "'"};
            o.seed = static_cast<unsigned long long>(n);
        } else if (flag == "--jobs") {
            const std::string v = need("a number of processes");
            long long n;
            if (!parse_whole(v, 1, 256, &n)) throw ArgError{"--jobs: expects 1 to 256 processes, got '" + v + "'"};
            o.jobs = static_cast<int>(n);
        } else if (flag == "--csv") {
            o.csv = need("a file path");
        } else if (flag == "--html") {
            o.html = need("a file path");
        } else if (flag == "--compare") {
            o.compare = need("the CSV of an earlier report");
        } else if (flag == "--from") {
            o.from = need("the CSV of a report");
        } else if (flag == "--title") {
            o.title = need("a title");
        } else if (flag == "--data") {
            o.data_dir = need("a folder");
        } else {
            throw ArgError{"unknown argument '" + args[i] + "' (see --help)"};
        }
        if (inline_value && (flag == "--help" || flag == "-h")) throw ArgError{flag + ": takes no value"};
    }
    for (const std::string* path : {&o.csv, &o.html})
        if (path->empty()) throw ArgError{"--csv and --html expect a file path, got ''"};
    return o;
}

// Rounds to whole seconds before splitting, so 59.6 becomes 60 and prints 0:01:00; 3725 prints
// 1:02:05. Negative times print as 0:00:00.
std::string clock_text(double seconds) {
    const long s = std::max(0L, std::lround(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// --- The pool: one child process per run, reporting over a pipe -------------------------------------

struct Job {
    RunPlan plan;
    pid_t pid = -1;
    // The mark of a running child: -1 until start opens the pipe, and -1 again once finish has
    // closed it. play_all counts and polls the jobs with fd >= 0. A job that could not be started
    // goes to done with fd still at -1.
    int fd = -1;
    std::string received;
    double simulated = 0.0;
    bool done = false;
    RunResult result;
};

// A write to a pipe may take only part of the text or be interrupted by a signal, hence the loop.
// On another error it stops without reporting, possibly with text unsent.
void write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// In the child: plays the run, sends "P <seconds>" lines as it goes, then "R" and the run as CSV.
[[noreturn]] void child(const RunPlan& plan, int fd) {
    // The figures go out only after play has returned, so no progress line follows the R. They use
    // the report's CSV format, which finish reads back with parse_csv: a change to one side has to
    // be matched on the other.
    const RunResult r = play(plan, [fd](double t) { write_all(fd, "P " + std::to_string(t) + "\n"); });
    std::ostringstream csv;
    write_csv({r}, csv);
    write_all(fd, "R\n" + csv.str());
    ::close(fd);
    // Ends the process without static destructors, atexit handlers or stream flushes, all copied
    // from the parent. Returning instead would take the child back into the parent's pool loop.
    std::_Exit(0);
}

// Forks the job's child and keeps the read end of its pipe. On failure it returns false with the
// cause in *why and leaves pid and fd at -1.
bool start(Job& job, std::string* why) {
    int fds[2];
    if (::pipe(fds) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Text still buffered at the fork would be copied into the child and could come out twice.
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *why = std::string("fork: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        child(job.plan, fds[1]);
    }
    ::close(fds[1]);
    // The parent has closed its write end by now. read reports the end of the output only when no
    // process holds that end open, and a copy kept here would also pass into children forked
    // later.
    job.pid = pid;
    job.fd = fds[0];
    return true;
}

// Called once drain has met the end of the output. It reaps the child, so no zombie stays behind,
// and takes the result from the CSV after the R line. Level and strategy are filled in first so
// that a failed run can still be placed in the report.
void finish(Job& job) {
    ::close(job.fd);
    job.fd = -1;
    int status = 0;
    while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    job.done = true;
    job.result.level = job.plan.level;
    job.result.strategy = name_of(job.plan.strategy);
    const auto r = job.received.find("R\n");
    std::vector<RunResult> got;
    std::string why;
    if (r != std::string::npos) {
        std::istringstream in(job.received.substr(r + 2));
        // Readable figures win over the exit status: a child that sent its run and then died still
        // counts as done. Anything but exactly one run is treated as no figures.
        if (parse_csv(in, "the run's figures", got, &why) && got.size() == 1) {
            job.result = std::move(got.front());
            return;
        }
    }
    job.result.simulated = job.simulated;
    job.result.error = WIFSIGNALED(status) ? "the run's process died (signal " + std::to_string(WTERMSIG(status)) + ")"
                                           : "the run's process sent no figures" + (why.empty() ? "" : ": " + why);
}

// Reads what the child sent; false at the end of its output.
bool drain(Job& job) {
    // One read per call, made after poll has found the pipe ready, so a silent child does not hold
    // up the others. After an interrupted read the pool loop simply comes round again.
    char buf[65536];
    const ssize_t n = ::read(job.fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    job.received.append(buf, static_cast<std::size_t>(n));
    // The latest progress line before the figures.
    const std::size_t end = std::min(job.received.find("R\n"), job.received.size());
    // Searches backwards from the R line, or from the end of the text while there is none. The
    // last line may be cut short: "P 12" of "P 125.0" reads as 12, and the max then keeps an
    // earlier 120.
    const std::size_t p = job.received.rfind("P ", end);
    if (p != std::string::npos) job.simulated = std::max(job.simulated, std::atof(job.received.c_str() + p + 2));
    return true;
}

// Shows the state of the pool: one line rewritten at each update on a terminal, otherwise a line
// only when a run finishes. The terminal test looks at STDERR_FILENO, not at the stream passed in,
// so the two have to belong together.
class Progress {
public:
    Progress(std::ostream& err, std::size_t runs, double seconds_each)
        : err_(err), runs_(runs), each_(seconds_each), tty_(::isatty(STDERR_FILENO) == 1),
          start_(std::chrono::steady_clock::now()) {}

    void update(const std::vector<Job>& jobs, const Job* just_done) {
        std::size_t done = 0;
        double simulated = 0.0;
        for (const Job& j : jobs) {
            done += j.done;
            // A finished run counts whole: it ended early because its level was left.
            simulated += j.done ? each_ : std::min(j.simulated, each_);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double total = each_ * static_cast<double>(runs_);
        // Assumes the rest goes at the pace so far. With two runs of 5400 s and 2700 s simulated
        // after 10 s of waiting, 8100 s remain, so 10 * 8100 / 2700 = 30 s. Before the first
        // progress there is no pace and it is 0.
        const double left = simulated > 0 ? wall * (total - simulated) / simulated : 0.0;
        double played = 0.0;
        for (const Job& j : jobs) played += j.done ? j.result.simulated : j.simulated;
        char line[200];
        if (tty_) {
            constexpr int kWidth = 24;
            const int filled = total > 0 ? static_cast<int>(kWidth * simulated / total) : 0;
            // The carriage return and the escape sequence go back to the start and clear the line,
            // so a shorter text leaves no remains of a longer one.
            std::snprintf(line, sizeof line, "\r\033[K[%-*s] %zu/%zu runs, %s simulated, %s left", kWidth,
                          std::string(static_cast<std::size_t>(std::clamp(filled, 0, kWidth)), '#').c_str(), done, runs_,
                          clock_text(played).c_str(), done == runs_ ? "0:00:00" : clock_text(left).c_str());
            err_ << line << (done == runs_ ? "\n" : "") << std::flush;
        } else if (just_done) {
            std::snprintf(line, sizeof line, "laptown-balance: level %d %s: %s simulated (%zu/%zu runs, %s left)\n",
                          just_done->plan.level, name_of(just_done->plan.strategy),
                          clock_text(just_done->result.simulated).c_str(), done, runs_, clock_text(left).c_str());
            err_ << line << std::flush;
        }
    }

private:
    std::ostream& err_;
    std::size_t runs_;
    double each_;
    bool tty_;
    std::chrono::steady_clock::time_point start_;
};

// Returns the results in the order of the levels and strategies given, whatever order the children
// finish in. The job list is complete before the first start, because the loop holds pointers into
// it that a push_back could break.
std::vector<RunResult> play_all(const Options& o, std::ostream& err) {
    std::vector<Job> jobs;
    for (int level : o.levels)
        for (Strategy s : o.strategies) {
            if (level == 1 && s == Strategy::walker) continue;  // every bot walks in the ride park
            Job j;
            j.plan.level = level;
            j.plan.strategy = s;
            j.plan.seconds = o.minutes * 60.0;
            j.plan.dt = o.dt;
            j.plan.seed = o.seed;
            j.plan.data_dir = o.data_dir;
            jobs.push_back(std::move(j));
        }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t parallel = static_cast<std::size_t>(o.jobs > 0 ? o.jobs : cores);
    Progress progress(err, jobs.size(), o.minutes * 60.0);
    std::size_t next = 0;
    for (;;) {
        std::size_t running = 0;
        for (const Job& j : jobs) running += j.fd >= 0;
        while (running < parallel && next < jobs.size()) {
            std::string why;
            // A failed start becomes a finished job with an error, so the other runs go on, and it
            // takes up no place in the pool.
            if (!start(jobs[next], &why)) {
                jobs[next].done = true;
                jobs[next].result.level = jobs[next].plan.level;
                jobs[next].result.strategy = name_of(jobs[next].plan.strategy);
                jobs[next].result.error = why;
            } else {
                ++running;
            }
            ++next;
        }
        if (running == 0) break;
        std::vector<pollfd> fds;
        std::vector<Job*> owners;
        for (Job& j : jobs)
            if (j.fd >= 0) {
                fds.push_back({j.fd, POLLIN, 0});
                owners.push_back(&j);
            }
        // Waits for output at most half a second, so that the estimate on a terminal keeps moving
        // while the children are silent. A signal may end the wait early; revents are still 0
        // then, and the loop comes round again.
        const int ready = ::poll(fds.data(), fds.size(), 500);
        if (ready < 0 && errno != EINTR) break;
        const Job* done_now = nullptr;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            // A hang-up is handled like data, since the child may have closed its end with text
            // still in the pipe. drain empties that first and returns false only on a later round.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!drain(*owners[k])) {
                finish(*owners[k]);
                done_now = owners[k];
                progress.update(jobs, done_now);
            }
        }
        if (!done_now) progress.update(jobs, nullptr);
    }
    std::vector<RunResult> results;
    for (Job& j : jobs) results.push_back(std::move(j.result));
    return results;
}

// The milestone table as text, for the terminal and for quoting.
void print_table(const std::vector<RunResult>& runs, std::ostream& out) {
    // The heading is printed when the level differs from the run before, so runs of one level have
    // to stand together. play_all delivers them that way.
    int level = -1;
    for (const RunResult& r : runs) {
        const std::vector<std::string> names = milestone_names(r.level);
        if (r.level != level) {
            level = r.level;
            out << "level " << level << "\n  " << std::string(8, ' ');
            for (const std::string& n : names) {
                char cell[32];
                std::snprintf(cell, sizeof cell, " %14s", n.c_str());
                out << cell;
            }
            out << "\n";
        }
        char who[32];
        std::snprintf(who, sizeof who, "  %-8s", r.strategy.c_str());
        out << who;
        for (const std::string& n : names) {
            std::string t = "-";
            for (const Milestone& m : r.milestones)
                if (m.name == n) t = clock_text(m.seconds);
            char cell[32];
            std::snprintf(cell, sizeof cell, " %14s", t.c_str());
            out << cell;
        }
        if (!r.error.empty()) out << "  (" << r.error << ")";
        out << "\n";
    }
}

// The stream is tested after close because buffered text may reach the disk only then, and a full
// disk would otherwise go unnoticed. A failed open is caught by the same test.
bool write_file(const std::string& path, const std::string& text, std::ostream& err) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    if (!f) {
        err << "laptown-balance: " << path << ": cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace

// Failed runs are looked for only after the files and the table are out, so a run that fails still
// leaves a report with its error in it.
int run_balance(int argc, char** argv, std::ostream& out, std::ostream& err) {
    Options o;
    try {
        o = parse(argc, argv);
    } catch (const ArgError& e) {
        err << "laptown-balance: " << e.message << "\n";
        return kExitBadArguments;
    }
    if (o.help) {
        out << kHelp;
        return kExitOk;
    }
    std::vector<RunResult> old_runs;
    // Read before anything is played, so a bad path costs no playing time. It also lets --compare
    // name the same file as --csv: the old figures are loaded before the new ones replace them.
    if (!o.compare.empty()) {
        std::string why;
        if (!read_csv(o.compare, old_runs, &why)) {
            err << "laptown-balance: --compare: " << why << "\n";
            return kExitBadArguments;
        }
    }
    std::vector<RunResult> runs;
    if (!o.from.empty()) {
        std::string why;
        if (!read_csv(o.from, runs, &why)) {
            err << "laptown-balance: --from: " << why << "\n";
            return kExitBadArguments;
        }
    } else {
        runs = play_all(o, err);
        std::ostringstream csv;
        write_csv(runs, csv);
        if (!write_file(o.csv, csv.str(), err)) return kExitBadArguments;
        double simulated = 0, cpu = 0;
        for (const RunResult& r : runs) simulated += r.simulated, cpu += r.cpu;
        if (cpu > 0) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "laptown-balance: %.0f s simulated in %.1f processor seconds: %.0f simulated seconds per "
                          "second on one core\n",
                          simulated, cpu, simulated / cpu);
            err << line;
        }
    }
    std::ostringstream html;
    write_html(runs, o.compare.empty() ? nullptr : &old_runs, o.title, html);
    if (!write_file(o.html, html.str(), err)) return kExitBadArguments;
    print_table(runs, out);
    // This pass over all runs comes first, so a scene data error decides the exit status even if
    // another run earlier in the list failed differently. It is recognised by the start of its
    // text, so that prefix must not change on one side only.
    for (const RunResult& r : runs)
        if (r.error.rfind("scene data: ", 0) == 0) {
            err << "laptown-balance: level " << r.level << ": " << r.error << "\n";
            return kExitSceneData;
        }
    for (const RunResult& r : runs)
        if (!r.error.empty()) {
            err << "laptown-balance: level " << r.level << " " << r.strategy << ": " << r.error << "\n";
            return kExitRunFailed;
        }
    return kExitOk;
}

}  // namespace balance
