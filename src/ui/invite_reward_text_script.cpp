/*
 * Puts the reward caption on its own element once, on waking; a later change of reward is not
 * shown.
 */
#include "ui/invite_reward_text_script.h"

#include "platform/element.h"
#include "player/static_strings.h"

namespace parvanta {

std::string InviteRewardTextScript::caption() {
    return "Earn " + std::to_string(StaticStrings::rewardCoinsForFriendInvite) + " coins";
}

void InviteRewardTextScript::awake() { element().text = caption(); }

}  // namespace parvanta
