#include "player/update_coins_frame_value.h"

#include "player/amount_format.h"
#include "player/local_player.h"

namespace parvanta {

void UpdateCoinsFrameValue::awake() {
    if (!text) text = &element();
}

void UpdateCoinsFrameValue::start() { after(kCheckInterval, [this] { check(); }); }

void UpdateCoinsFrameValue::check() {
    const int coins = LocalPlayer::current().record.getCoins();
    if (coins != currentValue) {
        currentValue = coins;
        text->text = formatBalanceLabel(coins);
    }
    after(kCheckInterval, [this] { check(); });
}

}  // namespace parvanta
