// The balance report: the figures as CSV, and one HTML page that needs nothing but itself (inline
// CSS and SVG, no scripts, no network).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/laptown-balance/balance.h"

namespace balance {

namespace {

// parse_csv compares a file's first line with this letter for letter and demands eight fields in a
// row. A new column therefore means changing this header, the rows in write_csv and that check
// together.
const char* const kCsvHeader = "level,strategy,kind,name,seconds,money,earned,spent";

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Goes through the source text one character at a time, so the & of an entity it has just written
// is not escaped again.
std::string escape_html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A time as minutes and seconds: "12:05"; an hour or more as "1:02:05".
std::string clock_text(double seconds) {
    // Rounded before it is split, so 59.6 gives "1:00" and not "0:60".
    const long s = std::lround(seconds);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// Short labels for the axes: 2500000 gives 2.5M, 5000 gives 5K, 12345 gives 12.3K, and 1234 stays
// 1234. The size is judged on the absolute value while the sign is kept, so negative amounts take
// the same units.
std::string money_text(double v) {
    const double a = std::fabs(v);
    if (a >= 1e6) return fixed(v / 1e6, 1) + "M";
    if (a >= 1e3 && std::fmod(a, 1e3) == 0) return fixed(v / 1e3, 0) + "K";
    if (a >= 1e4) return fixed(v / 1e3, 1) + "K";
    return fixed(v, 0);
}

const Milestone* find_milestone(const RunResult& r, const std::string& name) {
    for (const Milestone& m : r.milestones)
        if (m.name == name) return &m;
    return nullptr;
}

const RunResult* find_run(const std::vector<RunResult>& runs, int level, const std::string& strategy) {
    for (const RunResult& r : runs)
        if (r.level == level && r.strategy == strategy) return &r;
    return nullptr;
}

const char* level_title(int level) {
    switch (level) {
        case 1: return "Level 1: the ride park";
        case 2: return "Level 2: the three-road town";
        case 3: return "Level 3: the five-stage town";
    }
    return "Level";
}

// Taken by a series' place in its list, starting over after the seventh. The three plots of a
// level list the runs in the same order, so a strategy keeps its colour across them.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#17becf"};

// Rounds a step up to 1, 2 or 5 times a power of ten. For 1825 the power is 1000 and 2 * 1000 is
// the first that is large enough; for 70 even 5 * 10 falls short, so 10 * 10 is returned. Zero,
// negative and NaN input gives 1.
double nice_step(double raw) {
    if (!(raw > 0)) return 1.0;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * p) return m * p;
    return 10.0 * p;
}

struct Series {
    std::string name;
    std::vector<std::pair<double, double>> points;
};

// One line plot: time across, the value up, a line per series, its legend beside it.
void plot(std::ostream& out, const std::string& title, const std::vector<Series>& series, bool money_axis) {
    constexpr double W = 560, H = 260, L = 62, R = 110, T = 26, B = 34;
    // These starting values keep both ranges above zero even when there are no points, so the
    // scales below do not divide by zero. They also make the value axis include 0 and the time
    // axis span at least a minute.
    double tmax = 60, vmax = 1, vmin = 0;
    for (const Series& s : series)
        for (const auto& [t, v] : s.points) {
            tmax = std::max(tmax, t);
            vmax = std::max(vmax, v);
            vmin = std::min(vmin, v);
        }
    // Round steps: 1, 2 or 5 times a power of ten for money; whole minutes for time.
    const double vstep = nice_step((vmax - vmin) / 4.0);
    // Both ends are widened to whole steps. With values from 0 to 7300 the raw step is 1825, vstep
    // is 2000 and the axis runs from 0 to 8000.
    vmin = std::floor(vmin / vstep) * vstep;
    vmax = std::max(vmin + vstep, std::ceil(vmax / vstep) * vstep);
    double tstep = 60.0;
    for (double m : {1.0, 2.0, 5.0, 10.0, 15.0, 20.0, 30.0, 60.0})
        if (tmax / (m * 60.0) <= 6.0) {
            tstep = m * 60.0;
            break;
        }
    // Widened to a whole step, so the last label sits at the right end of the axis: 3700 s with
    // steps of 15 minutes becomes 4500 s.
    tmax = std::ceil(tmax / tstep) * tstep;
    const auto x = [&](double t) { return L + (W - L - R) * t / tmax; };
    // SVG counts y downwards, hence the 1.0 minus the share: vmin lands on the bottom axis at 226
    // and vmax at 26.
    const auto y = [&](double v) { return T + (H - T - B) * (1.0 - (v - vmin) / (vmax - vmin)); };
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
        << " " << H << "\" role=\"img\"><title>" << escape_html(title) << "</title>"
        << "<rect width=\"" << W << "\" height=\"" << H << "\" fill=\"#fff\"/>"
        << "<text x=\"" << L << "\" y=\"16\" class=\"t\">" << escape_html(title) << "</text>";
    // The small allowance lets the top line be drawn when the repeated additions end slightly
    // above vmax.
    for (double v = vmin; v <= vmax + vstep * 0.01; v += vstep) {
        const double yy = y(v);
        out << "<line x1=\"" << L << "\" x2=\"" << W - R << "\" y1=\"" << fixed(yy, 1) << "\" y2=\"" << fixed(yy, 1)
            << "\" stroke=\"#ddd\"/><text x=\"" << L - 6 << "\" y=\"" << fixed(yy + 4, 1) << "\" class=\"a\" text-anchor=\"end\">"
            << (money_axis ? "$" : "") << money_text(v) << "</text>";
    }
    for (double t = 0; t <= tmax + 1e-6; t += tstep)
        out << "<text x=\"" << fixed(x(t), 1) << "\" y=\"" << H - B + 16 << "\" class=\"a\" text-anchor=\"middle\">"
            << clock_text(t) << "</text>";
    out << "<line x1=\"" << L << "\" x2=\"" << L << "\" y1=\"" << T << "\" y2=\"" << H - B << "\" stroke=\"#888\"/>"
        << "<line x1=\"" << L << "\" x2=\"" << W - R << "\" y1=\"" << H - B << "\" y2=\"" << H - B << "\" stroke=\"#888\"/>";
    for (std::size_t i = 0; i < series.size(); ++i) {
        const char* colour = kColours[i % std::size(kColours)];
        out << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.5\" points=\"";
        for (const auto& [t, v] : series[i].points) out << fixed(x(t), 1) << "," << fixed(y(v), 1) << " ";
        out << "\"/><text x=\"" << W - R + 8 << "\" y=\"" << T + 14 + 16 * i << "\" class=\"a\" fill=\"" << colour << "\">"
            << escape_html(series[i].name) << "</text>";
    }
    out << "</svg>\n";
}

// Earnings per second over the last minute, at each sample.
std::vector<std::pair<double, double>> rate_of(const RunResult& r) {
    std::vector<std::pair<double, double>> out;
    // j trails i as the start of the window, so the samples have to be in time order. With one
    // every 30 s, at 90 s j stands at 30 s and the rate is what was earned since then divided by
    // 60. During the first minute the window starts at the first sample. That sample itself spans
    // no time and gives no point, which avoids a division by zero.
    for (std::size_t i = 0, j = 0; i < r.samples.size(); ++i) {
        while (r.samples[i].seconds - r.samples[j].seconds > 60.0) ++j;
        const double dt = r.samples[i].seconds - r.samples[j].seconds;
        if (dt > 0) out.emplace_back(r.samples[i].seconds, static_cast<double>(r.samples[i].earned - r.samples[j].earned) / dt);
    }
    return out;
}

// The set sorts the levels and drops repeats, so the page's sections come in ascending order
// whatever the order of the runs.
std::vector<int> levels_of(const std::vector<RunResult>& runs) {
    std::set<int> levels;
    for (const RunResult& r : runs) levels.insert(r.level);
    return {levels.begin(), levels.end()};
}

// Inside quotes a comma is plain text and a doubled quote stands for one, so 2,"a,""b""" gives the
// cells 2 and a,"b". The cell after the last comma is added even when empty, which keeps rows that
// end in commas at their full count.
std::vector<std::string> split_csv_line(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') cell += '"', ++i;
            else if (c == '"') quoted = false;
            else cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

std::string csv_cell(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    // Doubles the quotes, which split_csv_line undoes: say "hi" is written as "say ""hi""".
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

// Writes four kinds of row in the same eight columns, filling the unused ones with bare commas. A
// child process sends its run to the parent in this form too, so milestone times arrive rounded to
// two decimals and processor time to three.
void write_csv(const std::vector<RunResult>& runs, std::ostream& out) {
    out << kCsvHeader << "\n";
    for (const RunResult& r : runs) {
        const std::string who = std::to_string(r.level) + "," + csv_cell(r.strategy) + ",";
        // Every milestone of the level, an empty time for one not reached, so a comparison sees it.
        for (const std::string& name : milestone_names(r.level)) {
            const Milestone* m = find_milestone(r, name);
            out << who << "milestone," << csv_cell(name) << "," << (m ? fixed(m->seconds, 2) : "") << ",,,\n";
        }
        out << who << "run,simulated," << fixed(r.simulated, 2) << ",,,\n";
        out << who << "run,cpu," << fixed(r.cpu, 3) << ",,,\n";
        if (!r.error.empty()) out << who << "error," << csv_cell(r.error) << ",,,,\n";
        for (const Sample& s : r.samples)
            out << who << "sample,," << fixed(s.seconds, 2) << "," << s.money << "," << s.earned << "," << s.spent << "\n";
    }
}

bool read_csv(const std::string& path, std::vector<RunResult>& runs, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        *why = path + ": cannot be read";
        return false;
    }
    return parse_csv(in, path, runs, why);
}

// Finds a row's run by level and strategy, so the rows of one run need not stand together. Runs
// are added to what the vector already holds. On an error it returns false with the line number in
// *why, and the runs read up to there stay in the vector.
bool parse_csv(std::istream& in, const std::string& path, std::vector<RunResult>& runs, std::string* why) {
    std::string line;
    if (!std::getline(in, line) || line != kCsvHeader) {
        *why = path + ": line 1: expected the header \"" + std::string(kCsvHeader) + "\"";
        return false;
    }
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        const auto c = split_csv_line(line);
        const std::string where = path + ": line " + std::to_string(number) + ": ";
        if (c.size() != 8) {
            *why = where + "expected 8 fields, found " + std::to_string(c.size());
            return false;
        }
        int level = 0;
        try {
            level = std::stoi(c[0]);
        } catch (...) {
            *why = where + "level: expected a number, got '" + c[0] + "'";
            return false;
        }
        // Looked up afresh for each row, because a push_back may move the runs and leave an older
        // pointer dangling.
        RunResult* r = nullptr;
        for (RunResult& x : runs)
            if (x.level == level && x.strategy == c[1]) r = &x;
        if (!r) {
            runs.push_back({});
            r = &runs.back();
            r->level = level;
            r->strategy = c[1];
        }
        // Writes the error text itself, so the callers only have to return false. Empty text is
        // refused here; a milestone's empty time is therefore sorted out before the call.
        auto number_in = [&](const std::string& field, const std::string& text, double* v) {
            char* end = nullptr;
            *v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end || !std::isfinite(*v)) {
                *why = where + field + ": expected a number, got '" + text + "'";
                return false;
            }
            return true;
        };
        double t = 0;
        if (c[2] == "milestone") {
            // An empty time marks a milestone not reached and adds nothing to the list. The run
            // was already created above, so one that reached no milestone still appears.
            if (c[4].empty()) continue;
            if (!number_in("seconds", c[4], &t)) return false;
            r->milestones.push_back({c[3], t});
        } else if (c[2] == "run") {
            if (!number_in("seconds", c[4], &t)) return false;
            (c[3] == "cpu" ? r->cpu : r->simulated) = t;
        } else if (c[2] == "error") {
            r->error = c[3];
        } else if (c[2] == "sample") {
            double money = 0, earned = 0, spent = 0;
            if (!number_in("seconds", c[4], &t) || !number_in("money", c[5], &money) ||
                !number_in("earned", c[6], &earned) || !number_in("spent", c[7], &spent))
                return false;
            r->samples.push_back({t, static_cast<long long>(money), static_cast<long long>(earned), static_cast<long long>(spent)});
        } else {
            *why = where + "kind: expected milestone, run, error or sample, got '" + c[2] + "'";
            return false;
        }
    }
    return true;
}

// Builds a section per level found in the new runs, with a table and three plots. Old runs serve
// only for comparison: they are matched by level and strategy, and those without a new counterpart
// are listed at the end.
void write_html(const std::vector<RunResult>& runs, const std::vector<RunResult>* old_runs, const std::string& title,
                std::ostream& out) {
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" << escape_html(title) << "</title>\n"
        << "<style>body{font:14px/1.4 sans-serif;margin:24px;color:#222}h1{font-size:20px}h2{font-size:17px;margin-top:28px}"
           "table{border-collapse:collapse;margin:8px 0}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}"
           "th:first-child,td:first-child{text-align:left}.none{color:#aaa}.worse{color:#b00}.better{color:#070}"
           ".err{color:#b00}svg{margin:4px 8px 4px 0}svg .t{font:bold 13px sans-serif}svg .a{font:11px sans-serif}"
           ".plots{display:flex;flex-wrap:wrap}</style></head><body>\n"
        << "<h1>" << escape_html(title) << "</h1>\n<p>Times are simulated play (minutes:seconds) from a new player's "
           "start of each level; a dash is a milestone not reached in the run."
        << (old_runs ? " Each cell shows the new time, the old one and the change." : "") << "</p>\n";
    std::vector<int> levels = levels_of(runs);
    for (int level : levels) {
        out << "<h2>" << level_title(level) << "</h2>\n<table><tr><th>strategy</th>";
        const std::vector<std::string> names = milestone_names(level);
        for (const std::string& n : names) out << "<th>" << escape_html(n) << "</th>";
        out << "<th>played</th></tr>\n";
        std::vector<const RunResult*> of_level;
        for (const RunResult& r : runs)
            if (r.level == level) of_level.push_back(&r);
        for (const RunResult* r : of_level) {
            const RunResult* old = old_runs ? find_run(*old_runs, level, r->strategy) : nullptr;
            out << "<tr><td>" << escape_html(r->strategy) << "</td>";
            for (const std::string& n : names) {
                const Milestone* m = find_milestone(*r, n);
                const Milestone* o = old ? find_milestone(*old, n) : nullptr;
                out << "<td>" << (m ? clock_text(m->seconds) : "<span class=\"none\">–</span>");
                if (old_runs) {
                    out << " <span class=\"none\">(" << (o ? clock_text(o->seconds) : "–") << ")</span>";
                    if (m && o) {
                        const double d = m->seconds - o->seconds;
                        // A change under half a second would print as 0:00, so it is left out. 725
                        // s against 700 s gives +0:25 in the worse class, since the milestone came
                        // later.
                        if (std::fabs(d) >= 0.5)
                            out << " <span class=\"" << (d > 0 ? "worse" : "better") << "\">" << (d > 0 ? "+" : "−")
                                << clock_text(std::fabs(d)) << "</span>";
                    }
                }
                out << "</td>";
            }
            out << "<td>" << clock_text(r->simulated) << "</td></tr>\n";
        }
        out << "</table>\n";
        for (const RunResult* r : of_level)
            if (!r->error.empty())
                out << "<p class=\"err\">" << escape_html(r->strategy) << ": " << escape_html(r->error) << "</p>\n";
        std::vector<Series> money, rate, spent;
        for (const RunResult* r : of_level) {
            Series m{r->strategy, {}}, s{r->strategy, {}};
            for (const Sample& x : r->samples) {
                m.points.emplace_back(x.seconds, static_cast<double>(x.money));
                s.points.emplace_back(x.seconds, static_cast<double>(x.spent));
            }
            money.push_back(std::move(m));
            spent.push_back(std::move(s));
            rate.push_back({r->strategy, rate_of(*r)});
        }
        out << "<div class=\"plots\">\n";
        plot(out, "Money held", money, true);
        plot(out, "Earning rate ($ per second, last minute)", rate, true);
        plot(out, "Spent so far", spent, true);
        out << "</div>\n";
    }
    if (old_runs) {
        for (const RunResult& o : *old_runs)
            if (!find_run(runs, o.level, o.strategy))
                out << "<p>Only in the old figures: level " << o.level << ", " << escape_html(o.strategy) << ".</p>\n";
    }
    double simulated = 0, cpu = 0;
    for (const RunResult& r : runs) simulated += r.simulated, cpu += r.cpu;
    // With no runs, or none with processor time, the line is left out, as the speed is a division
    // by cpu.
    if (cpu > 0)
        out << "<p class=\"none\">" << runs.size() << " runs, " << clock_text(simulated) << " simulated in "
            << fixed(cpu, 1) << " processor seconds: " << fixed(simulated / cpu, 0)
            << " simulated seconds per second on one core.</p>\n";
    out << "</body></html>\n";
}

}  // namespace balance
