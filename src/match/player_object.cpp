/*
 * Builds a seat from its name, id and picture, and fills its record with random figures as decimal
 * strings.
 */
#include "match/player_object.h"

#include "platform/device.h"
#include "rules/seat_ids.h"

namespace parvanta {

PlayerObject::PlayerObject(std::string name_, std::string id_, Picture avatar_)
    : name(std::move(name_)), avatar(std::move(avatar_)), id(std::move(id_)) {
    // Tests the member, since id_ has already been moved from.
    isBot = isComputerSeatId(id);
    RandomSource& random = Device::current().random();
    auto& stats = *data.localData();
    // At least 500 games against at most 250 wins of each kind keeps the win rate within 100%.
    stats.set(MyPlayerData::GamesPlayedKey, std::to_string(random.range(500, 1000)));
    stats.set(MyPlayerData::TwoPlayerWinsKey, std::to_string(random.range(1, 250)));
    stats.set(MyPlayerData::FourPlayerWinsKey, std::to_string(random.range(1, 250)));
    stats.set(MyPlayerData::TotalEarningsKey, std::to_string(random.range(10000, 50000) * 100));
    stats.set(MyPlayerData::CoinsKey, std::to_string(random.range(1, 10000) * 100));
}

}  // namespace parvanta
