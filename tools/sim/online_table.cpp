/*
 * Drives one table through its matches as a state machine that advance() steps once per frame.
 * Login leads to Start; a random table then goes through AwaitHost (skipped with a single device)
 * and a private one through AwaitCode and AwaitGuests to Play, then Leave, and back to Start or on
 * to Done. Each wait polls the devices and is bounded by a deadline on the shared virtual clock.
 * Problems gather in current_, which endMatch() hands over through finished_; Broken is reached
 * when the devices cannot be brought to the menu.
 */
#include "online_table.h"

#include <chrono>
#include <map>

#include "app/match_start.h"
#include "online/next_table.h"

namespace parvanta::sim {
namespace {

// Real milliseconds from a monotonic clock, so just the difference of two readings means anything.
// Phase deadlines run on the virtual clock instead.
double wallMsNow() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Indexed by the value of OnlineTable::Phase, so the order here must follow that enum: 0 is Login,
// 5 is Play, 6 is Leave. The texts complete "did not ...". Done and Broken have no deadline, hence
// the empty ones. The phase comes as an int because the enum is private to the class.
const char* phaseWhat(int phase) {
    static const char* const names[] = {"reach \"MenuScene\" after logging in",
                                        "start the match",
                                        "get into a random table's room",
                                        "get a private table code",
                                        "see every guest in the private room",
                                        "reach the results window",
                                        "get back to \"MenuScene\" after the match",
                                        "",
                                        ""};
    return names[phase];
}

}  // namespace

std::string compareDigests(const std::vector<OnlineMember*>& members) {
    std::map<std::string, const OnlineMember*> firstInRoom;
    std::string problems;
    for (const OnlineMember* member : members) {
        if (!member->atResults()) continue;
        // emplace keeps an entry that is already there, so the first device of a room to show
        // results stays the reference for the others. If three devices hold boards X, Y, Y, both Y
        // devices are reported against the first.
        auto [first, added] = firstInRoom.emplace(member->room(), member);
        // Compares the full board text rather than the digest, so a digest collision cannot hide a
        // difference.
        if (added || first->second->resultsBoard() == member->resultsBoard()) continue;
        if (!problems.empty()) problems += "; ";
        problems += "room " + member->room() + ": " + first->second->name() + " ended with digest " +
                    first->second->resultsDigest() + " [" + first->second->resultsBoard() + "] but " +
                    member->name() + " with " + member->resultsDigest() + " [" + member->resultsBoard() + "]";
    }
    return problems;
}

// The members stay owned by `devices`, which must outlive the table. Login starts its deadline
// here, before the first frame.
OnlineTable::OnlineTable(OnlineDevices& devices, std::vector<OnlineMember*> members, TableOptions options)
    : devices_(devices), members_(std::move(members)), options_(options) {
    enter(Phase::Login, options_.loginSeconds);
}

// Replaces the old deadline, so time left over from one phase is not carried into the next. Code
// that wants to keep the deadline sets phase_ directly.
void OnlineTable::enter(Phase phase, double seconds) {
    phase_ = phase;
    deadline_ = devices_.clock().now() + seconds;
}

bool OnlineTable::timedOut() const { return devices_.clock().now() > deadline_; }

// Just records the problem in the current match; the phase stays as it is, and the caller decides
// whether to leave. A match can thus collect several problems before it ends.
void OnlineTable::fail(const std::string& problem) {
    current_.failed = true;
    if (!current_.problem.empty()) current_.problem += "; ";
    current_.problem += problem;
}

// Where every device is, for a report: scene, room and players in it.
std::string OnlineTable::whereAll() {
    std::string text;
    for (OnlineMember* member : members_) {
        if (!text.empty()) text += ", ";
        text += member->name() + " in " + member->sim().engine().activeScene();
        const RealtimeClient* client = member->client();
        const RoomState* room = client ? client->currentRoom() : nullptr;
        if (room) text += " room " + room->name + " with " + std::to_string(room->playerCount()) + " players";
        else if (!client || !client->isConnected()) text += " disconnected";
        else text += client->isConnectedAndReady() ? " in no room, ready" : " in no room, not ready";
        if (member->tally().started()) text += ", " + std::to_string(member->tally().rolls()) + " rolls";
    }
    return text;
}

bool OnlineTable::allInMenu() {
    for (OnlineMember* member : members_)
        if (!member->inMenu()) return false;
    return true;
}

// Old results have to be forgotten before Play: a device still holding them would pass atResults()
// and end the new match at once. Coins are topped up first, so that the fee can be paid.
void OnlineTable::startMatch() {
    current_ = TableMatch{};
    current_.number = ++matchesPlayed_;
    wallStart_ = wallMsNow();
    for (OnlineMember* member : members_) {
        member->resetMatch();
        Device::Scope scope(member->device());
        member->sim().ensureCoins(options_.fee);
    }
    OnlineMember& first = *members_.front();
    Device::Scope scope(first.device());
    if (options_.kind == TableKind::Private) {
        // A refusal is noted, but the table still enters AwaitCode, whose deadline then ends the
        // match.
        if (!createPrivateTable(options_.mode, options_.fee)) fail(first.name() + ": the menu refused to create a private table");
        enter(Phase::AwaitCode, options_.meetSeconds);
        return;
    }
    // The first device opens the table; the others ask for the same one once
    // it exists. Asking all at once, each would find no room and create its
    // own, as phones do when their players press start at the same moment.
    startRandom(first);
    // AwaitHost gets the time for meeting and playing together, since it passes to Play without a
    // new deadline: 300 + 7200 = 7500 virtual seconds by default. A lone device has nobody to wait
    // for and goes straight to Play.
    enter(members_.size() > 1 ? Phase::AwaitHost : Phase::Play, options_.meetSeconds + options_.matchSeconds);
}

// Used for random tables alone, so whatever is not Two here is Four. The scope makes the member's
// device the current one while the menu call runs.
void OnlineTable::startRandom(OnlineMember& member) {
    const MyGameType type = options_.kind == TableKind::Two ? MyGameType::TwoPlayer : MyGameType::FourPlayer;
    Device::Scope scope(member.device());
    if (!startOnlineMatch(options_.mode, type, options_.fee))
        fail(member.name() + ": the menu refused to start a random table");
}

bool OnlineTable::advance() {
    if (idle()) return false;
    // Read once, before the switch, so it refers to the phase this step began in and not to one
    // entered during it. The cases test for success first: a device that arrives on the frame the
    // deadline passes still counts.
    const bool late = timedOut();
    switch (phase_) {
        case Phase::Login:
            if (allInMenu()) {
                startMatch();
            } else if (late) {
                // No match has begun yet, so nothing goes to finished_; the reason is reported
                // through brokenReason() alone.
                broken_ = "a device did not " + std::string(phaseWhat(static_cast<int>(phase_)));
                phase_ = Phase::Broken;
            }
            break;
        // A step of its own: the caller can collect the finished match before startMatch() begins
        // the next one.
        case Phase::Start:
            startMatch();
            break;
        case Phase::AwaitHost: {
            RealtimeClient* client = members_.front()->client();
            if (client && client->inRoom()) {
                for (std::size_t guest = 1; guest < members_.size(); ++guest) startRandom(*members_[guest]);
                phase_ = Phase::Play;  // the deadline covers the whole match
            } else if (late) {
                fail(members_.front()->name() + " did not " + phaseWhat(static_cast<int>(phase_)));
                leaveMatch();
            }
            break;
        }
        case Phase::AwaitCode: {
            OnlineMember& creator = *members_.front();
            Device::Scope scope(creator.device());
            const std::string code = NextTable::current().privateRoomID;
            RealtimeClient* client = creator.client();
            // A code alone is not enough: the guests are sent in once the creator is in the room
            // itself.
            if (!code.empty() && client && client->inRoom()) {
                for (std::size_t guest = 1; guest < members_.size(); ++guest) {
                    // Joining acts on the current device, so each guest needs its own scope inside
                    // the creator's.
                    Device::Scope own(members_[guest]->device());
                    if (!joinPrivateTable(code)) fail(members_[guest]->name() + ": could not join private table " + code);
                }
                enter(Phase::AwaitGuests, options_.meetSeconds);
            } else if (late) {
                fail(creator.name() + " did not " + phaseWhat(static_cast<int>(phase_)));
                leaveMatch();
            }
            break;
        }
        case Phase::AwaitGuests: {
            OnlineMember& creator = *members_.front();
            Device::Scope scope(creator.device());
            const RealtimeClient* client = creator.client();
            const RoomState* room = client ? client->currentRoom() : nullptr;
            if (room && room->playerCount() >= static_cast<int>(members_.size())) {
                // The lobby counts the arrivals from the same callbacks: its
                // start button may take the tap only a frame later. A full
                // room may also have started by itself.
                if (!creator.inMenu() || startPrivateMatchNow()) enter(Phase::Play, options_.matchSeconds);
                else if (late) fail(creator.name() + ": the lobby's start button never took the tap"), leaveMatch();
            } else if (late) {
                fail(creator.name() + " did not " + phaseWhat(static_cast<int>(phase_)));
                leaveMatch();
            }
            break;
        }
        case Phase::Play: {
            bool all = true;
            for (OnlineMember* member : members_) {
                // problem() keeps its text until the next resetMatch(), so without the find() the
                // same sentence would be added every frame. A broken invariant marks the match as
                // failed but does not stop it; play goes on to the results.
                if (!member->problem().empty() && current_.problem.find(member->problem()) == std::string::npos)
                    fail(member->name() + ": " + member->problem());
                if (!member->atResults()) all = false;
            }
            bool stalled = false;
            for (OnlineMember* member : members_) stalled = stalled || member->stalled();
            // Checked before the deadline and the stall, so a match that all devices finished is
            // not failed for being late on the same frame.
            if (all) {
                compareResults();
                leaveMatch();
            } else if (late || stalled) {
                // A stall on any one device ends the match and takes precedence over the timeout
                // text. Devices that did reach the results are still compared; the others show
                // "none" as their digest.
                fail(stalled ? "no pawn moved in " + std::to_string(StallWatch::kStalledRolls) + " rolls in a row"
                             : "a device did not " + std::string(phaseWhat(static_cast<int>(phase_))) + " (" +
                                   whereAll() + ")");
                compareResults();
                leaveMatch();
            }
            break;
        }
        case Phase::Leave:
            if (!allInMenu()) nudgeLeave();
            // Asked again after the nudge, so a device that is back in the menu is noticed in this
            // same step.
            if (allInMenu()) {
                endMatch();
            } else if (late) {
                // The order matters: fail() must come before endMatch(), which copies current_,
                // and Broken must be set after it, because endMatch() sets phase_ to Start or
                // Done.
                fail("a device did not " + std::string(phaseWhat(static_cast<int>(phase_))));
                endMatch();
                broken_ = current_.problem;
                phase_ = Phase::Broken;
            }
            break;
        case Phase::Done:
        case Phase::Broken:
            break;
    }
    return !idle();
}

// Fills in current_ from what the devices saw, so it has to run before endMatch() copies it. Rolls
// and winner are taken from the first device; a disagreement about the board shows up as a desync
// problem instead.
void OnlineTable::compareResults() {
    for (OnlineMember* member : members_) {
        current_.digests.push_back(member->name() + "=" + member->resultsDigest());
        if (current_.room.empty()) current_.room = member->room();
    }
    if (std::string problem = compareDigests(members_); !problem.empty()) fail("desync: " + problem);
    const OnlineMember& first = *members_.front();
    current_.rolls = first.tally().rolls();
    current_.winnerSeat = first.tally().winnerSeat();
    // The seat is -1 when no winner is known; the label then stays empty and seats[] is not
    // indexed.
    if (current_.winnerSeat >= 0)
        current_.winnerLabel = first.tally().start().seats[current_.winnerSeat].isBot ? "computer" : "human";
}

// Every device leaves the way a player does: the results window's leave
// button, or, for a match that could not end, the leave button and its
// confirmation (a player already placed is then shown the results, whose
// button leaves). Retried every frame of the leave phase until in the menu.
void OnlineTable::leaveMatch() {
    // Taken before leaving, so the time covers meeting and playing but not the way back to the
    // menu.
    current_.wallMs = wallMsNow() - wallStart_;
    enter(Phase::Leave, options_.leaveSeconds);
    // Lets the first tap through at once; a time left from the previous match could otherwise hold
    // it back.
    nextNudge_ = 0;
    nudgeLeave();
}

void OnlineTable::nudgeLeave() {
    // A tap every half second of game time, as a player would retry.
    if (devices_.clock().now() < nextNudge_) return;
    // One timer serves the whole table: after a round of taps at 100.0 the next comes no earlier
    // than 100.5.
    nextNudge_ = devices_.clock().now() + 0.5;
    for (OnlineMember* member : members_) {
        Device::Scope scope(member->device());
        SimDevice& sim = member->sim();
        Engine& engine = sim.engine();
        // A pending scene change means an earlier tap has worked or the scene is going anyway, so
        // its buttons are left alone.
        if (engine.activeScene() != names::kGameScene || engine.sceneChangePending()) {
            // Outside a match, a lobby still open is left with its back button.
            continue;
        }
        if (sim.resultsShown()) {
            sim.pressFinishLeave();
            continue;
        }
        // Leaving an unfinished match takes two rounds: the first clicks the leave button, and a
        // later one, finding the window open, clicks its confirmation.
        Element* window = engine.find(names::kLeaveWindow);
        if (window && window->activeInHierarchy()) {
            if (Element* confirm = engine.find(names::kLeaveConfirmButton)) confirm->click();
        } else if (Element* leave = engine.find(names::kLeaveButton)) {
            leave->click();
        }
    }
}

// Start ignores its deadline, so 0 seconds will do. With matches = 3, the third call finds
// matchesPlayed_ at 3 and goes to Done; finishAfterThisMatch() brings that about earlier.
void OnlineTable::endMatch() {
    finished_.push_back(current_);
    if (lastMatch_ || matchesPlayed_ >= options_.matches) phase_ = Phase::Done;
    else enter(Phase::Start, 0);
}

std::vector<TableMatch> OnlineTable::takeFinished() {
    // The swap leaves finished_ empty, so each match is handed out once.
    std::vector<TableMatch> taken;
    taken.swap(finished_);
    return taken;
}

}  // namespace parvanta::sim
