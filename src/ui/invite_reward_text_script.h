// The caption of the invite button: what a friend's invitation earns.
#pragma once

#include <string>

#include "platform/behaviour.h"

namespace parvanta {

class InviteRewardTextScript : public Behaviour {
public:
    InviteRewardTextScript() { skipFrames(); }
    void awake() override;

    static std::string caption();  // "Earn 250 coins"
};

}  // namespace parvanta
