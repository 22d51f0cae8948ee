/*
 * Connects room messages to this device's lockstep copy of the match. Until begin() has run, local
 * inputs, received inputs and digests are turned away. What passes the checks is wrapped as a
 * ReceivedInput and joins one queue in the lockstep, so moves, digests and departures keep their
 * arrival order. The caller's MatchFacts is handed down through each call for the rules to fill.
 */
#include "match/match_link.h"

#include "match/match_inbox.h"
#include "match/match_journal.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/raise_event.h"
#include "rules/fnv1a.h"
#include "wire/match_codes.h"
#include "wire/number_text.h"

namespace parvanta {

void MatchLink::begin(MatchState state, bool online) {
    online_ = online;
    // Sized before the state is moved into the lockstep, since the moved-from seats can no longer
    // be counted on.
    departed_.assign(state.seats.size(), false);
    lockstep_ = MatchLockstep(std::move(state), online);
    lockstep_.onDesync = [](int turn, int seat, std::uint64_t mine, std::uint64_t theirs) {
        auto& journal = Device::current().state<MatchJournal>();
        if (!journal.listening()) return;
        MatchEvent event{.kind = MatchEventKind::Desync, .seat = seat, .value = turn};
        event.digests = {mine, theirs};
        journal.record(event);
    };
    begun_ = true;
}

void MatchLink::restart(MatchState state) {
    // The assignment below replaces the whole lockstep, callback included, so the callback is
    // carried across it. Waiting inputs and kept digests of the old state are dropped.
    auto onDesync = std::move(lockstep_.onDesync);
    lockstep_ = MatchLockstep(std::move(state), online_);
    lockstep_.onDesync = std::move(onDesync);
}

bool MatchLink::applyLocal(const MatchInput& input, const std::function<void()>& announce, MatchFacts& facts) {
    if (!begun_ || !lockstep_.applyLocal(input, facts)) return false;
    // Announcing comes before draining because drain may pass further turns: a callback that uses
    // announceTurnEnd must still read the turn this input led to.
    if (announce) announce();
    lockstep_.drain(facts);  // received inputs that waited for this one
    return true;
}

bool MatchLink::senderSpeaksFor(const RealtimeEvent& event, int seat) const {
    // The server stamps every event with its sender; a device speaks only
    // for its own player's seat.
    const MatchState& state = lockstep_.state();
    if (seat < 0 || seat >= static_cast<int>(state.seats.size())) return false;
    const auto* client = Device::current().find<RealtimeClient>();
    const RoomState* room = client ? client->currentRoom() : nullptr;
    // Without a room, or once the sender is no longer in its player list, nobody can be matched to
    // the seat and the message is refused.
    if (!room) return false;
    for (const RealtimePlayer& player : room->players)
        if (player.actorNumber == event.senderActor) return player.nickName == state.seats[static_cast<std::size_t>(seat)].id;
    return false;
}

void MatchLink::receive(const RealtimeEvent& event, const MatchInput& input, MatchFacts& facts) {
    if (!begun_) return;
    const std::string what = "Match message " + std::to_string(event.code) + " (" + describeInput(input) + ")";
    if (!senderSpeaksFor(event, input.seat)) {
        logWarning(what + " refused: actor " + std::to_string(event.senderActor) + " does not play that seat");
        return;
    }
    lockstep_.receive({ReceivedInput::Kind::Input, input, 0, 0, what}, facts);
}

void MatchLink::receiveDigest(const RealtimeEvent& event, MatchFacts& facts) {
    const auto* text = std::get_if<std::string>(&event.payload);
    const auto fields = text ? numberFields(event.payload, 2) : std::nullopt;
    const std::size_t cut = text ? text->rfind(';') : std::string::npos;
    // The part after the last semicolon must be exactly 16 hex digits: "2;17;00000000000000ff"
    // gives seat 2, turn 17 and digest 255.
    if (!fields || cut == std::string::npos || text->size() - cut - 1 != 16) {
        logWarning("TurnDigest ignored: malformed");
        return;
    }
    const int seat = (*fields)[0];
    std::uint64_t digest = 0;
    for (char c : text->substr(cut + 1)) {
        // Only lower-case hex digits are accepted; each one shifts the digest left by four bits.
        const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0) {
            logWarning("TurnDigest ignored: malformed");
            return;
        }
        digest = digest << 4 | static_cast<std::uint64_t>(nibble);
    }
    if (!begun_ || !senderSpeaksFor(event, seat)) {
        logWarning("TurnDigest refused: actor " + std::to_string(event.senderActor) + " does not play seat " + std::to_string(seat));
        return;
    }
    // EndTurn only carries the seat here. The Digest kind sends the entry to the comparison, so
    // this input is never applied.
    lockstep_.receive({ReceivedInput::Kind::Digest, {InputKind::EndTurn, seat}, (*fields)[1], digest, "TurnDigest"}, facts);
}

bool MatchLink::noteDeparture(int seat) {
    if (!begun_ || seat < 0 || seat >= static_cast<int>(departed_.size())) return false;
    if (departed_[static_cast<std::size_t>(seat)]) return false;
    departed_[static_cast<std::size_t>(seat)] = true;
    return true;
}

void MatchLink::receiveDeparture(int seat, MatchFacts& facts) {
    // No sender is checked, as the departing player did not send this.
    lockstep_.receive({ReceivedInput::Kind::Input, {InputKind::Leave, seat}, 0, 0, "Departure of seat " + std::to_string(seat)}, facts);
}

void MatchLink::announceTurnEnd(int seat) const {
    // The turn end goes out before its digest. A receiver that queued the digest first would wait
    // at it for a turn that only the entry behind it could bring.
    raiseToOthers(code(RoomEventCode::NextPlayerTurn), static_cast<std::int32_t>(seat));
    // The state after this turn, for the others to compare with theirs.
    const int turn = lockstep_.state().turn;
    if (online_)
        raiseToOthers(kTurnDigest, std::to_string(seat) + ";" + std::to_string(turn) + ";" + digestHex(lockstep_.digestAfter(turn)));
}

// Closing also stops the inbox from keeping more, so a second call returns nothing unless it was
// opened again.
std::vector<RealtimeEvent> MatchLink::takeEarlyMessages() { return Device::current().state<MatchInbox>().close(); }

}  // namespace parvanta
