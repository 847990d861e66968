// laptown-balance: its bots play only through the screen, a short run reaches its milestones in
// order and writes a CSV and an HTML page that hold together, a comparison shows both figures, and
// bad arguments stop it with a message naming them.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/laptown-balance/balance.h"
#include "engine/store/store.h"
#include "tests/support/tool_run.h"

namespace balance {
namespace {

using lt::test::lines_of;
using lt::test::read_file;

// Checks the balance tool at two levels. The bot tests call play and play_with in this process and
// look at the RunResult, while the BalanceTool tests start the built program and judge its exit
// status, its two output streams and the files it leaves in the scratch folder. short_run builds
// the plan for the first kind; balance passes the arguments for the second. The CSV is read both
// as raw text and through read_csv, so the written layout and the reader are held to each other.
RunPlan short_run(int level, Strategy s, double seconds) {
    RunPlan plan;
    plan.level = level;
    plan.strategy = s;
    plan.seconds = seconds;
    plan.data_dir = LT_SOURCE_DIR;
    return plan;
}

// --- The bots play through the screen only --------------------------------------------------------

// Each level on its own, so the levels run side by side.
class BalanceBotsOnLevel : public testing::TestWithParam<int> {};

// The strategies share one test per level, so each check carries the strategy's name to tell which
// one failed. An empty error means the run was not stopped for a store write or for anything else
// that sets it.
TEST_P(BalanceBotsOnLevel, NoStrategyWritesTheStore) {
    for (Strategy s : all_strategies()) {
        // Long enough for the first tap, the first purchases, the park's first walks and the
        // counters' panel.
        const RunResult r = play(short_run(GetParam(), s, 6.0));
        EXPECT_EQ(r.error, "") << name_of(s);
        // The run may end a fraction of a frame short of the six seconds, hence the 0.05
        // allowance.
        EXPECT_GE(r.simulated, 6.0 - 0.05) << name_of(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BalanceBotsOnLevel, testing::Values(1, 2, 3));

TEST(BalanceBots, ABotThatWritesTheStoreStopsTheRunNamingTheKey) {
    // The callback takes the bot's place: 30 ordinary frames first, so that the run is under way,
    // then one direct write to the store. The frame after the write gives the run the chance to
    // notice it.
    const RunResult r = play_with(short_run(2, Strategy::greedy, 30.0), [](Session& s) {
        for (int f = 0; f < 30; ++f) session_frame(s);
        session_store(s).set_int("Money", 999999);
        session_frame(s);
    });
    EXPECT_NE(r.error.find("wrote the store (Money)"), std::string::npos) << r.error;
    // The plan asks for 30 seconds, so a figure under 2 shows that the run was cut short and did
    // not merely report the write at its end.
    EXPECT_LT(r.simulated, 2.0) << "the run stops at the write";
}

// --- A short run and its files --------------------------------------------------------------------------

class BalanceTool : public lt::test::ToolTest {
protected:
    lt::test::ToolRun balance(std::vector<std::string> args) const { return run(LT_BALANCE_BIN, std::move(args)); }
};

// Every element opened is closed, in order, apart from the few that stand alone.
void expect_balanced_markup(const std::string& html) {
    // These names never go on the stack, because HTML lets them stand without a closing tag or the
    // page closes them itself.
    static const std::set<std::string> kVoid = {"meta", "line", "rect", "polyline", "br"};
    std::vector<std::string> open;
    // Group 1 holds the slash of a closing tag, group 2 the name and group 3 the slash of a
    // self-closing tag. The middle part is lazy so that a final slash falls to group 3. The
    // doctype is passed over, since a name has to start with a letter.
    const std::regex tag(R"(<(/?)([a-zA-Z][a-zA-Z0-9]*)[^>]*?(/?)>)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[2];
        if ((*it)[3] == "/" || kVoid.count(name)) continue;
        if ((*it)[1] == "/") {
            // The stack must hold something before back() is read. A failed ASSERT leaves only
            // this helper, so the calling test goes on with its later checks.
            ASSERT_FALSE(open.empty()) << "</" << name << "> closes nothing";
            // Only the innermost open element may close: after <table><tr>, a </table> fails
            // because "tr" is on top.
            ASSERT_EQ(open.back(), name) << "</" << name << "> closes <" << open.back() << ">";
            open.pop_back();
        } else {
            open.push_back(name);
        }
    }
    EXPECT_TRUE(open.empty()) << "<" << (open.empty() ? "" : open.back()) << "> is never closed";
}

TEST_F(BalanceTool, AShortRunReachesItsMilestonesInOrderAndWritesWellFormedFiles) {
    const std::string csv = scratch("b.csv"), html = scratch("b.html");
    // One and a half minutes give the 90 simulated seconds checked below, and two strategies on
    // one level give two runs, one for each job.
    const auto r = balance({"--levels", "2", "--strategies", "greedy,tapper", "--minutes", "1.5", "--jobs", "2",
                            "--csv", csv, "--html", html});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("simulated seconds per second on one core"), std::string::npos) << r.err;

    // The CSV: the header, eight fields a row, every milestone of the level once per strategy.
    const auto rows = lines_of(read_file(csv));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "level,strategy,kind,name,seconds,money,earned,spent");
    std::map<std::string, std::vector<std::string>> milestones;  // strategy -> names, as listed
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Seven commas separate eight fields, and empty fields still count because their commas
        // stay. The message counts lines from 1, as an editor does.
        EXPECT_EQ(std::count(rows[i].begin(), rows[i].end(), ','), 7) << "line " << i + 1 << ": " << rows[i];
        // The level is a single digit, so the strategy starts at position 2 and runs to the next
        // comma. In "2,greedy,milestone,..." that comma is at 8, which leaves 6 characters,
        // "greedy".
        if (rows[i].find(",milestone,") != std::string::npos)
            milestones[rows[i].substr(2, rows[i].find(',', 2) - 2)].push_back(rows[i]);
    }
    EXPECT_EQ(milestones.size(), 2u);

    std::vector<RunResult> runs;
    std::string why;
    // Reading the file back with the tool's own reader covers the values, where the loop above
    // looked only at the layout.
    ASSERT_TRUE(read_csv(csv, runs, &why)) << why;
    ASSERT_EQ(runs.size(), 2u);
    for (const RunResult& run : runs) {
        // The raw rows are counted against the level's full list of names, whereas run.milestones
        // below is only required to hold the first two.
        EXPECT_EQ(milestones[run.strategy].size(), milestone_names(2).size()) << run.strategy;
        EXPECT_NEAR(run.simulated, 90.0, 0.1) << run.strategy;
        // A new player with the first launch's money buys within seconds and merges soon after.
        ASSERT_GE(run.milestones.size(), 2u) << run.strategy;
        EXPECT_EQ(run.milestones[0].name, "first purchase") << run.strategy;
        EXPECT_EQ(run.milestones[1].name, "first merge") << run.strategy;
        EXPECT_LT(run.milestones[0].seconds, 5.0) << run.strategy;
        for (std::size_t k = 1; k < run.milestones.size(); ++k)
            EXPECT_LE(run.milestones[k - 1].seconds, run.milestones[k].seconds) << run.strategy;
        // Nine samples over 90 seconds is at least one every ten seconds on average.
        ASSERT_GE(run.samples.size(), 9u) << run.strategy;
        for (std::size_t k = 1; k < run.samples.size(); ++k) {
            // Times must strictly rise, so no moment is sampled twice. Earnings may stand still
            // between samples but not fall, while money may fall through spending as long as it
            // stays at zero or above.
            EXPECT_GT(run.samples[k].seconds, run.samples[k - 1].seconds);
            EXPECT_GE(run.samples[k].earned, run.samples[k - 1].earned) << "earnings are a running total";
            EXPECT_GE(run.samples[k].money, 0);
        }
        EXPECT_GT(run.samples.back().earned, 0) << run.strategy;
        EXPECT_GT(run.samples.back().spent, 1000) << run.strategy << " spent the grant";
    }

    // The page: whole, with its three plots, and nothing fetched from anywhere.
    const std::string page = read_file(html);
    // Searching backwards from position 0 can match only at the start, so this tests that the page
    // begins with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    expect_balanced_markup(page);
    EXPECT_NE(page.find("Level 2: the three-road town"), std::string::npos);
    std::size_t plots = 0;
    // Each search starts one character past the last match; starting at the match itself would
    // find the same plot forever.
    for (std::size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) ++plots;
    EXPECT_EQ(plots, 3u);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(std::regex_search(page, std::regex(R"((src|href)=)")), false) << "the page loads nothing";
    // Stdout is the milestone table.
    EXPECT_NE(r.out.find("first purchase"), std::string::npos) << r.out;
}

// --- Comparing two reports ----------------------------------------------------------------------------

TEST_F(BalanceTool, TwoReportsAreShownSideBySide) {
    const std::string head = "level,strategy,kind,name,seconds,money,earned,spent\n";
    const std::string old_csv = write_scratch("old.csv", head +
                                                             "2,greedy,milestone,first purchase,1.00,,,\n"
                                                             "2,greedy,milestone,road 2,600.00,,,\n"
                                                             "2,greedy,run,simulated,900.00,,,\n"
                                                             "2,greedy,sample,,0.00,1200,0,0\n");
    // Against the old report, road 2 moves from 600 to 480 seconds and road 3 appears for the
    // first time. The first purchase stays at 1 second, which gives one case each of a changed, a
    // new and an equal figure.
    const std::string new_csv = write_scratch("new.csv", head +
                                                             "2,greedy,milestone,first purchase,1.00,,,\n"
                                                             "2,greedy,milestone,road 2,480.00,,,\n"
                                                             "2,greedy,milestone,road 3,840.00,,,\n"
                                                             "2,greedy,run,simulated,900.00,,,\n"
                                                             "2,greedy,sample,,0.00,1200,0,0\n"
                                                             "2,greedy,sample,,10.00,300,50,950\n");
    const std::string html = scratch("cmp.html");
    // The report given by --from supplies the main figures and the one given by --compare those in
    // brackets, so swapping them would turn the gain into a loss.
    const auto r = balance({"--from", new_csv, "--compare", old_csv, "--html", html});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = read_file(html);
    expect_balanced_markup(page);
    // Road 2 came two minutes sooner; road 3 is new; the first purchase did not move.
    EXPECT_NE(page.find("<td>8:00 <span class=\"none\">(10:00)</span> <span class=\"better\">−2:00</span></td>"),
              std::string::npos);
    // 840 seconds print as 14:00, and the dash stands for a milestone the older report does not
    // have.
    EXPECT_NE(page.find("<td>14:00 <span class=\"none\">(–)</span></td>"), std::string::npos);
    // The cell closes right after the bracket, so an equal time must carry no difference at all,
    // not a zero one.
    EXPECT_NE(page.find("<td>0:01 <span class=\"none\">(0:01)</span></td>"), std::string::npos);
}

// --- Bad arguments -------------------------------------------------------------------------------------

struct BadCase {
    std::vector<std::string> args;  // "$T/" starts a path in the scratch folder
    std::string message;
};

TEST_F(BalanceTool, BadArgumentsStopItWithAMessageNamingThem) {
    write_scratch("bad.csv", "level,strategy,kind,name,seconds,money,earned,spent\n2,greedy,sample,,ten,1,2,3\n");
    write_scratch("short.csv", "level,strategy,kind,name,seconds,money,earned,spent\n2,greedy,milestone\n");
    write_scratch("other.csv", "a,b,c\n");
    const std::vector<BadCase> cases = {
        {{"--levels", "4"}, "--levels: expects levels 1 to 3, got '4'"},
        {{"--levels", ""}, "--levels: expects levels 1 to 3, got ''"},
        {{"--strategies", "greedy,lazy"}, "--strategies: no strategy 'lazy'"},
        {{"--minutes", "0"}, "--minutes: expects minutes above 0, got '0'"},
        {{"--minutes"}, "--minutes: expects minutes"},
        {{"--dt", "1"}, "--dt: expects seconds in [0.0001, 0.1], got '1'"},
        {{"--jobs", "0"}, "--jobs: expects 1 to 256 processes, got '0'"},
        {{"--seed", "-1"}, "--seed: expects an integer (0 or more), got '-1'"},
        {{"--csv", ""}, "--csv and --html expect a file path"},
        {{"--fast"}, "unknown argument '--fast'"},
        {{"--from", "$T/missing.csv"}, "--from: $T/missing.csv: cannot be read"},
        {{"--from", "$T/other.csv"}, "--from: $T/other.csv: line 1: expected the header"},
        {{"--from", "$T/bad.csv"}, "--from: $T/bad.csv: line 2: seconds: expected a number, got 'ten'"},
        {{"--compare", "$T/short.csv"}, "--compare: $T/short.csv: line 2: expected 8 fields, found 3"},
    };
    // The root replaces all three characters of "$T/", slash included, so it has to end with a
    // separator: "$T/bad.csv" becomes the root followed by "bad.csv".
    const std::string root = scratch("");
    for (const BadCase& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a.rfind("$T/", 0) == 0) a = root + a.substr(3);
        // Output paths are added to every case so that the bad argument is the only thing to
        // complain about. They go last, which puts "--html" right behind the bare "--minutes"
        // where its value would be.
        args.insert(args.end(), {"--html", scratch("x.html"), "--csv", scratch("x.csv")});
        // For the empty --csv case the added pair is taken off again, or the valid path would
        // follow the empty one under test.
        if (c.args[0] == "--csv") args.erase(args.end() - 2, args.end());
        std::string want = c.message;
        for (std::size_t at; (at = want.find("$T/")) != std::string::npos;) want.replace(at, 3, root);
        // The expected text is searched for within stderr, so a case may give just the beginning
        // of its message. Status 2 marks bad arguments, and stdout must stay empty because it is
        // kept for the milestone table.
        const auto r = balance(args);
        EXPECT_EQ(r.status, 2) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("laptown-balance: " + want), std::string::npos) << "got: " << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

// The arguments are well formed and only the data folder does not exist, so the failure comes from
// loading the level. Its status 3 keeps it apart from the 2 of a bad argument.
TEST_F(BalanceTool, ScenesThatCannotBeReadStopItWithStatus3) {
    const auto r = balance({"--levels", "2", "--strategies", "greedy", "--data", scratch("nowhere"), "--html",
                            scratch("x.html"), "--csv", scratch("x.csv")});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("laptown-balance: level 2: scene data: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("build.json"), std::string::npos) << "names the file: " << r.err;
}

}  // namespace
}  // namespace balance
