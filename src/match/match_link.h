// The match's link to the other devices of its room: this device's copy of
// the match (the lockstep), the inputs received from other devices, each
// checked against the seat its sender plays, the turn digest sent after each
// of this device's turns and compared on arrival, departures in order with
// the messages before them, and the match messages kept in the inbox while
// the scene was still loading.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "match/match_lockstep.h"
#include "platform/realtime.h"

namespace parvanta {

class MatchLink {
public:
    // A new match. Online, every turn's
    // digest is kept for the desync check, and a desync goes to the journal.
    void begin(MatchState state, bool online);
    bool begun() const { return begun_; }
    const MatchState& state() const { return lockstep_.state(); }
    void adoptMode(MyGameMode mode) { lockstep_.adoptMode(mode); }
    // The same match from another state of it (a saved match resumed).
    void restart(MatchState state);

    // An input of this device; `announce` runs once it is accepted, before
    // received inputs that waited for it are applied.
    bool applyLocal(const MatchInput& input, const std::function<void()>& announce, MatchFacts& facts);
    // An input received in a message: refused unless its sender plays the
    // input's seat, then applied when the match has reached it.
    void receive(const RealtimeEvent& event, const MatchInput& input, MatchFacts& facts);
    // "seat;turn;digest" of another device's turn end.
    void receiveDigest(const RealtimeEvent& event, MatchFacts& facts);
    // The room reported a seat's player gone. The service reports a player
    // who becomes inactive and, later, the same player gone for good: true
    // only the first time.
    bool noteDeparture(int seat);
    // The departure as an input, in order with the messages received before it.
    void receiveDeparture(int seat, MatchFacts& facts);
    // Tells the room that the local seat's turn ended, with the digest of
    // the state after it (online).
    void announceTurnEnd(int seat) const;
    // The match messages that arrived before the match existed, in order.
    static std::vector<RealtimeEvent> takeEarlyMessages();

private:
    bool senderSpeaksFor(const RealtimeEvent& event, int seat) const;

    MatchLockstep lockstep_;
    bool begun_ = false;
    bool online_ = false;
    std::vector<bool> departed_;  // seats the room reported gone
};

}  // namespace parvanta
