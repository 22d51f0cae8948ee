// One board square. Squares shared by several seats' paths are one object, so
// its list holds every pawn standing on it, in order of arrival.
#pragma once

#include <vector>

#include "platform/behaviour.h"

namespace parvanta {

class LudoPawnController;

class LudoPathObjectController : public Behaviour {
public:
    LudoPathObjectController() { skipFrames(); }
    std::vector<LudoPawnController*> pawns;
    bool isProtectedPlace = false;
    int squareNumber = -1;  // board square number, for replays

    void awake() override;
    void addPawn(LudoPawnController* pawn) { pawns.push_back(pawn); }
    // Removes the first occurrence; false (and no change) when absent.
    bool removePawn(LudoPawnController* pawn);
};

}  // namespace parvanta
