/*
 * Turns match happenings into short sentences and writes them to one text element. Every sentence
 * goes through say, which replaces the previous one and does nothing without an element. Seats are
 * compared by index with mySeat_ to choose the wording for the local player.
 */
#include "match/match_announcer.h"

#include "match/ludo_pawn_controller.h"
#include "match/player_object.h"

namespace parvanta {

// A seat's colour is read from its first pawn, giving for example "Ann (Red)"; with no pawns or no
// colour yet, the name stands alone.
std::string MatchAnnouncer::who(const PlayerObject& seat, int index) const {
    if (index == mySeat_) return "You";
    const std::string colour = seat.pawns.empty() ? "" : seat.pawns.front()->colourName;
    return colour.empty() ? seat.name : seat.name + " (" + colour + ")";
}

void MatchAnnouncer::say(const std::string& sentence) {
    if (line_) line_->text = sentence;
}

// The local player gets a sentence of his own, as "You to play" would not read properly.
void MatchAnnouncer::turn(const PlayerObject& seat, int index) {
    say(index == mySeat_ ? "Your turn: roll the dice" : who(seat, index) + " to play");
}

void MatchAnnouncer::rolled(const PlayerObject& seat, int index, int value) {
    say(who(seat, index) + " rolled " + std::to_string(value));
}

void MatchAnnouncer::noMove(const PlayerObject& seat, int index) {
    say(index == mySeat_ ? "No pawn of yours can move" : who(seat, index) + " cannot move");
}

void MatchAnnouncer::captured(const PlayerObject& seat, int index, const PlayerObject& victim, int victimIndex) {
    const std::string whose = victimIndex == mySeat_ ? "your pawn" : "a pawn of " + who(victim, victimIndex);
    say(who(seat, index) + " captured " + whose);
}

void MatchAnnouncer::home(const PlayerObject& seat, int index) {
    say(index == mySeat_ ? "Your pawn is home" : "A pawn of " + who(seat, index) + " is home");
}

}  // namespace parvanta
