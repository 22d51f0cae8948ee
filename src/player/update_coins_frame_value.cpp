/*
 * Registers show with the wallet in awake and withdraws it in onDestroy, because the callback
 * captures this object and must not be called once the object is gone.
 */
#include "player/update_coins_frame_value.h"

#include "player/amount_format.h"
#include "player/local_player.h"

namespace parvanta {

void UpdateCoinsFrameValue::awake() {
    if (!text) text = &element();
    wallet_ = &LocalPlayer::current().wallet;
    watch_ = wallet_->observe([this](int coins, int) { show(coins); });
}

void UpdateCoinsFrameValue::onDestroy() {
    if (wallet_ && watch_) wallet_->forget(watch_);
    watch_ = 0;
}

void UpdateCoinsFrameValue::show(int coins) {
    if (coins == currentValue) return;
    currentValue = coins;
    text->text = formatBalanceLabel(coins);
}

}  // namespace parvanta
