// The match's one status line for a listener: whose turn it is, the value
// rolled, a capture, a pawn home. The screen shows all of this on the
// board; the line says it in words, and a screen reader reads each change.
#pragma once

#include <string>

#include "platform/element.h"

namespace parvanta {

class PlayerObject;

class MatchAnnouncer {
public:
    // The line's element (a status element); null says nothing.
    void attach(Element* line, int mySeat) {
        line_ = line;
        mySeat_ = mySeat;
    }
    void turn(const PlayerObject& seat, int index);
    void rolled(const PlayerObject& seat, int index, int value);
    void noMove(const PlayerObject& seat, int index);
    void captured(const PlayerObject& seat, int index, const PlayerObject& victim, int victimIndex);
    void home(const PlayerObject& seat, int index);
    void say(const std::string& sentence);

private:
    // "You" for this device's player, else the seat's name and colour.
    std::string who(const PlayerObject& seat, int index) const;

    Element* line_ = nullptr;
    int mySeat_ = 0;
};

}  // namespace parvanta
