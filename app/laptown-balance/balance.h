// laptown-balance: bots that play the shipped levels through the screen, as players would, and the
// report of how long each took to reach each milestone.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace lt {
class Store;
class World;
}  // namespace lt

namespace balance {

enum ExitStatus : int { kExitOk = 0, kExitRunFailed = 1, kExitBadArguments = 2, kExitSceneData = 3 };

// How a bot spends its money and its fingers.
enum class Strategy {
    greedy,  // the most valuable control it can afford, twice a second; taps the town once a second
    saver,   // as greedy, but while the next milestone's control is on show and not yet affordable it
             // buys only what costs at most a tenth of it
    tapper,  // as greedy, tapping the town five times a second
    casual,  // one purchase (the most valuable it can afford) every 30 s, no taps
    walker,  // as greedy, and walks the avatar onto every money point on show (the truck ending)
};
const char* name_of(Strategy s);
bool strategy_named(const std::string& name, Strategy* out);
std::vector<Strategy> all_strategies();

// One bot's game of one level.
struct RunPlan {
    int level = 2;  // build index: 1 the ride park, 2 the three-road town, 3 the five-stage town
    Strategy strategy = Strategy::greedy;
    double seconds = 600.0;  // the most simulated time it plays
    float dt = 1.0f / 30.0f;
    unsigned long long seed = 1;
    std::string data_dir;  // the folder holding scenes/
};

struct Milestone {
    std::string name;
    double seconds = 0.0;
};

// The economy at one moment: money held, earned so far, spent so far.
struct Sample {
    double seconds = 0.0;
    long long money = 0;
    long long earned = 0;
    long long spent = 0;
};

struct RunResult {
    int level = 0;
    std::string strategy;
    std::vector<Milestone> milestones;  // in the order they came
    std::vector<Sample> samples;
    double simulated = 0.0;  // seconds played
    double cpu = 0.0;        // processor seconds the run took
    std::string error;       // why the run stopped early (a scene error, a bot that wrote the store)
};

// The milestones a level can reach, in the order of the report's columns.
std::vector<std::string> milestone_names(int level);

// Plays one run in this process. `progress` is told the simulated time now and then.
RunResult play(const RunPlan& plan, const std::function<void(double)>& progress = {});

// What a bot may touch: fingers on the screen and reads of the game's state. Everything it does
// goes through the input as a player's fingers would; a bot that writes the store is a fault of the
// bot, and the run stops with an error naming it.
class Session;
using BotFn = std::function<void(Session&)>;
RunResult play_with(const RunPlan& plan, const BotFn& bot, const std::function<void(double)>& progress = {});
// The store the bot may read; tests use it to make a bot that cheats.
lt::Store& session_store(Session& s);
void session_frame(Session& s);
bool session_over(Session& s);

// The report: CSV (milestones and samples) and one self-contained HTML page.
void write_csv(const std::vector<RunResult>& runs, std::ostream& out);
bool read_csv(const std::string& path, std::vector<RunResult>& runs, std::string* why);
// The same from a stream; `name` names it in messages.
bool parse_csv(std::istream& in, const std::string& name, std::vector<RunResult>& runs, std::string* why);
void write_html(const std::vector<RunResult>& runs, const std::vector<RunResult>* old_runs, const std::string& title,
                std::ostream& out);

// The command line (see --help).
int run_balance(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace balance
