#include "match/ludo_path_object_controller.h"

#include <algorithm>

#include "platform/element.h"

namespace parvanta {

// Squares are invisible: the board picture shows them.
void LudoPathObjectController::awake() { element().image.clear(); }

bool LudoPathObjectController::removePawn(LudoPawnController* pawn) {
    const auto it = std::find(pawns.begin(), pawns.end(), pawn);
    if (it == pawns.end()) return false;
    pawns.erase(it);
    return true;
}

}  // namespace parvanta
