/*
 * Plays offline matches one after another on a single simulated device and checks how they went,
 * or hands over to online play when server addresses were given. The device's journal reports
 * match facts to listeners, which keep the tally, watch for broken boards and stalls, hold the
 * latest events and optionally write a trace or a readable course. The match loop steps frames
 * until the results window opens, then compares places, prizes and coins with values worked out
 * here. Problems become text collected per match, and the statistics decide the exit code. A match
 * starts from the menu, so getting back there is part of playing it.
 */
#include "play_command.h"

#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>

#include "player/scene_names.h"
#include "course.h"
#include "match/match_controller.h"
#include "match/match_journal.h"
#include "match_stats.h"
#include "match_watch.h"
#include "online_play.h"
#include "play_options.h"
#include "player/local_player.h"
#include "sim_device.h"
#include "trace_writer.h"

namespace parvanta::sim {
namespace {

constexpr std::size_t kRecentEvents = 16;

// Works the same with or without a final line end: "a\nb" and "a\nb\n" both give two indented
// lines, and empty text gives empty text.
std::string indent(const std::string& lines, const std::string& by) {
    std::string out;
    std::size_t begin = 0;
    while (begin < lines.size()) {
        std::size_t end = lines.find('\n', begin);
        if (end == std::string::npos) end = lines.size();
        out += by + lines.substr(begin, end - begin) + '\n';
        begin = end + 1;
    }
    return out;
}

// The prizes the match controller must have worked out for a table.
void tablePrizes(int seats, int fee, long long& first, long long& second) {
    // The prizes share out the whole pot: at fee 300, four seats pay 1200 and get 750 + 450 back,
    // three pay 900 and get 600 + 300. The LL factors make the products 64-bit before the
    // division, because 5 * fee leaves the range of a 32-bit int for fees above about 429 million.
    switch (seats) {
        case 2: first = 2LL * fee, second = 0; break;
        case 3: first = 2LL * fee, second = fee; break;
        case 4: first = 5LL * fee / 2, second = 3LL * fee / 2; break;
        default: first = fee, second = 0;
    }
}

// One run of matches on one device. The options and the trace stream are borrowed, so both must
// outlive the run; the listeners belong to it and are registered with the journal by address.
class PlayRun {
public:
    PlayRun(const PlayOptions& options, std::ostream* trace)
        : options_(options), sim_(options.seed), recent_(kRecentEvents) {
        MatchJournal& journal = sim_.device().state<MatchJournal>();
        journal.addListener(&tally_);
        journal.addListener(&watch_);
        journal.addListener(&recent_);
        if (trace) {
            traceWriter_ = std::make_unique<TraceWriter>(*trace);
            journal.addListener(traceWriter_.get());
        }
        if (options.course) {
            course_ = std::make_unique<CoursePrinter>(std::cout);
            journal.addListener(course_.get());
        }
    }
    // Members are destroyed in reverse order, so the listeners go before the device that holds the
    // journal. Detaching them here keeps the journal from calling one that no longer exists while
    // the device shuts down.
    ~PlayRun() {
        MatchJournal& journal = sim_.device().state<MatchJournal>();
        for (MatchListener* listener : std::initializer_list<MatchListener*>{
                 &tally_, &watch_, &recent_, traceWriter_.get(), course_.get()})
            if (listener) journal.removeListener(listener);
    }

    // Plays every match; false when the run had to stop early.
    bool run() {
        // The wait is bounded by the default step limits, two hours of virtual time or a million
        // frames, so a start-up that hangs ends here as a run failure.
        if (!sim_.reachMenu()) {
            fatal("the game never reached \"MenuScene\" after start-up");
            return false;
        }
        // A failed match does not end the run by itself; playMatch() returns false when the device
        // is not back in the menu, from where the next match would have to start.
        for (int match = 1; match <= options_.matches; ++match)
            if (!playMatch(match)) return false;
        return true;
    }

    const RunStats& stats() const { return stats_; }
    int topUps() const { return topUps_; }

private:
    bool playMatch(int match) {
        // The top-up comes before the balance is noted; the other way round, checkResults() would
        // count the added coins as a wrong prize.
        if (sim_.ensureCoins(options_.fee)) ++topUps_;
        const long long coinsBefore = LocalPlayer::current().record.getCoins();
        // The listeners live for the whole run, so what they and failure_ gathered in the previous
        // match must go before the new one reports its start.
        watch_.reset();
        tally_.reset();
        failure_ = Failure{};

        const auto wallStart = std::chrono::steady_clock::now();
        bool reached = false;
        if (sim_.startMatch(options_.mode, options_.seats, options_.fee)) {
            reached = sim_.stepUntil([this] { return sim_.resultsShown(); },
                                     [this] {
                                         // Once a problem is noted the watch is no longer asked,
                                         // or one broken board would add its text again after
                                         // every later frame. The match itself plays on.
                                         if (failure_.what.empty())
                                             noteProblem(watch_.afterFrame(sim_.matchSeats()));
                                         // The stall test runs even after an earlier problem,
                                         // because a blocked match would otherwise burn frames
                                         // until a step limit. Returning false ends the wait, and
                                         // stepUntil() then returns whether the results window is
                                         // open.
                                         if (!watch_.stalled()) return true;
                                         noteProblem("no pawn moved in " + std::to_string(StallWatch::kStalledRolls) +
                                                     " rolls in a row: every pawn is blocked for good");
                                         return false;
                                     });
            if (!reached) noteProblem("match never reached the results window");
        } else {
            noteProblem("the menu refused to start the match");
        }
        // Taken before the result checks and the way back to the menu, so that the mean covers
        // play alone.
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        if (reached) noteProblem(checkResults(coinsBefore));

        MatchRecord record;
        record.rolls = tally_.rolls();
        record.winnerSeat = tally_.winnerSeat();
        record.winnerLabel = tally_.playerLabel(record.winnerSeat);
        record.wallMs = wallMs;

        // A finished match leaves by the results window's button. Anything else goes through
        // abandonMatch(), which also covers a refused start: outside the match scene it just waits
        // for the menu.
        const bool backInMenu = reached ? sim_.pressFinishLeave() && sim_.reachMenu() : sim_.abandonMatch();
        if (!backInMenu) noteProblem("could not get back to \"MenuScene\" after the match");
        // Read only after the return to the menu, so that a match which ended well but could not
        // be left counts as failed too.
        record.failed = !failure_.what.empty();
        stats_.add(record);
        if (record.failed) reportFailure(match);
        return backInMenu;
    }

    // Keeps the first problem of a match with the board and the last facts
    // as they were when it was found; later ones are added to its text.
    void noteProblem(const std::string& problem) {
        // The checks return an empty string for "nothing wrong", so callers can pass their result
        // straight in.
        if (problem.empty()) return;
        // A stalled match, for example, ends up as "no pawn moved in ...; match never reached the
        // results window", with the board of the moment the stall was noticed.
        if (!failure_.what.empty()) {
            failure_.what += "; " + problem;
            return;
        }
        failure_.what = problem;
        failure_.events = recent_.lines();
        // Must be described now: matchSeats() finds the seats through the match controller, and
        // gives none once the match scene is left.
        failure_.board = describeBoard(sim_.matchSeats());
    }

    // What the results window and the record must show once a match is over.
    std::string checkResults(long long coinsBefore) {
        // Comes first because the checks below rely on the seats and the local seat that the match
        // start reported.
        if (!tally_.started()) return "the journal reported no match start";
        if (!tally_.resultsShown()) return "the results window opened without a results event in the journal";
        const MatchStart& start = tally_.start();
        const Seats& seats = sim_.matchSeats();
        if (std::string problem = checkBoard(seats); !problem.empty()) return "at the results: " + problem;
        if (std::string problem = checkWinner(start, tally_.winnerSeat(), seats); !problem.empty()) return problem;

        // Indexed by place, so slot 0 stays unused. The range test precedes the lookup and keeps
        // it in bounds. With four seats, places 1, 2, 2, 4 fail at the second 2; four different
        // places within 1..4 must be a full ranking.
        std::vector<bool> placeTaken(start.seats.size() + 1, false);
        for (std::size_t seat = 0; seat < start.seats.size(); ++seat) {
            const int place = tally_.placeOf(static_cast<int>(seat));
            if (place < 1 || place > static_cast<int>(start.seats.size()) || placeTaken[place])
                return "seat " + std::to_string(seat) + " ends with place " + std::to_string(place) +
                       " (places must be 1.." + std::to_string(start.seats.size()) + ", each once)";
            placeTaken[place] = true;
        }

        Element* gui = sim_.engine().find(names::kMatchController);
        const MatchController* controller = gui ? gui->get<MatchController>() : nullptr;
        if (!controller) return "no match controller at the results window";
        long long first = 0, second = 0;
        tablePrizes(static_cast<int>(start.seats.size()), options_.fee, first, second);
        const auto shownFirst = static_cast<long long>(controller->standings().prizes().first);
        const auto shownSecond = static_cast<long long>(controller->standings().prizes().second);
        if (shownFirst != first || shownSecond != second)
            return "prizes " + std::to_string(shownFirst) + "/" + std::to_string(shownSecond) + " for " +
                   std::to_string(start.seats.size()) + " seats at fee " + std::to_string(options_.fee) +
                   ", expected " + std::to_string(first) + "/" + std::to_string(second);

        const int place = tally_.placeOf(start.mySeat);
        const long long prize = place == 1 ? shownFirst : place == 2 ? shownSecond : 0;
        // With 1000 coins, fee 300 and four seats, second place must leave 1000 - 300 + 450 =
        // 1150, and third or fourth place 700.
        const long long expected = coinsBefore - options_.fee + prize;
        const long long coins = LocalPlayer::current().record.getCoins();
        if (coins != expected)
            return "local balance " + std::to_string(coins) + " after placing " + std::to_string(place) + ", expected " +
                   std::to_string(coinsBefore) + " - " + std::to_string(options_.fee) + " + " + std::to_string(prize) +
                   " = " + std::to_string(expected);
        return "";
    }

    void reportFailure(int match) {
        std::cerr << "parvanta-sim play: match " << match << " of seed " << options_.seed << " failed: " << failure_.what
                  << '\n';
        if (!failure_.events.empty()) {
            std::cerr << "  last events of match " << match << ":\n";
            for (const std::string& line : failure_.events) std::cerr << "  " << line << '\n';
        }
        if (!failure_.board.empty()) std::cerr << "  board (path index/square):\n" << indent(failure_.board, "    ");
    }

    void fatal(const std::string& problem) {
        std::cerr << "parvanta-sim play: " << problem << " (seed " << options_.seed << ")\n";
        stats_.addRunFailure();
    }

    const PlayOptions& options_;
    // Declared before the listeners, so it is built first and destroyed last.
    SimDevice sim_;
    MatchTally tally_;
    MatchWatch watch_;
    RecentEvents recent_;
    std::unique_ptr<TraceWriter> traceWriter_;
    std::unique_ptr<CoursePrinter> course_;
    RunStats stats_;
    int topUps_ = 0;
    // An empty `what` means that no problem has been found in the current match.
    struct Failure {
        std::string what;
        std::deque<std::string> events;
        std::string board;
    } failure_;
};

}  // namespace

int runPlayCommand(const std::vector<std::string>& args) {
    PlayOptions options;
    std::string error;
    if (!parsePlayOptions(args, options, error)) {
        std::cerr << "parvanta-sim play: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << playUsage();
        return 0;
    }
    // Branches off before the trace file is opened, since online play takes --trace as a prefix
    // for one file per device.
    if (!options.online.empty()) return runOnlinePlay(options);
    std::ofstream traceFile;
    if (!options.traceFile.empty()) {
        traceFile.open(options.traceFile, std::ios::out | std::ios::trunc);
        // Tried before the device is built, so a bad path ends the command before a match is
        // played.
        if (!traceFile) {
            std::cerr << "parvanta-sim play: cannot write the trace file '" << options.traceFile << "'\n";
            return 2;
        }
    }

    bool traceOk = true;
    int failures = 0;
    {
        PlayRun run(options, options.traceFile.empty() ? nullptr : &traceFile);
        // The result can be ignored: whatever stops the run early has already been entered in the
        // statistics as a failure.
        run.run();
        // The stream buffers its output, so a full disk may show up only at the flush. Earlier
        // write errors stay set in the stream's state, so one test at the end covers the whole
        // run.
        if (traceFile.is_open()) {
            traceFile.flush();
            traceOk = static_cast<bool>(traceFile);
        }
        if (run.topUps()) std::cout << "coin top-ups: " << run.topUps() << '\n';
        run.stats().write(std::cout);
        failures = run.stats().failures();
    }
    if (!traceOk) {
        std::cerr << "parvanta-sim play: writing the trace file '" << options.traceFile << "' failed\n";
        return 1;
    }
    // The count is not returned itself: a POSIX exit status keeps only its low eight bits, and 256
    // failures would read as success.
    return failures ? 1 : 0;
}

}  // namespace parvanta::sim
