// The fortune wheel's sectors and the arithmetic of a spin: which sector a
// draw lands on, where each sector stands on the wheel, and the wheel's
// ease from rest to rest. No engine here: the controller (fortune_wheel.h)
// turns these into a spinning picture.
#pragma once

#include <string>
#include <vector>

#include "platform/random.h"
#include "player/wallet.h"

namespace parvanta {

struct WheelSector {
    std::string RewardValue = "100";  // the label on the sector
    int Probability = 100;            // its weight in the draw
    Currency currency = Currency::Coins;
    int amount = 100;                 // what it pays
};

// The wheel as this game sets it up.
struct WheelDesign {
    // Eight sectors in wheel order. The draw never gives the last sector its
    // last unit of weight (see drawValue), so the last one is a common prize.
    static const std::vector<WheelSector>& sectors();
    static constexpr int kTurnCost = 300;
    // A free spin comes back this long after the last one.
    static constexpr int kFreeSpinHours = 4;
    static constexpr int kFreeSpinMinutes = 0;
    static constexpr int kFreeSpinSeconds = 0;
    static constexpr long long kFreeSpinIntervalSeconds = kFreeSpinHours * 3600LL + kFreeSpinMinutes * 60 + kFreeSpinSeconds;
    static constexpr double kSpinSeconds = 4.0;
    static constexpr float kExtraTurns = 1800.0f;  // five whole turns before the sector
};

// 360 / count in whole degrees; sector i (from 0) stands at step * (i + 1).
int sectorAngle(int index, int count);

// A uniform r with 1 <= r < total (total itself is never drawn); 1 when the
// total is 1 or less.
int drawValue(int total, RandomSource& random);
// The first sector whose running sum of weights reaches r; 0 when none does.
int sectorForDraw(const std::vector<int>& weights, int r);

// The weights a draw uses. The wheel is a way back to the table: while the
// balance (after a paid spin's fee) is below the smallest entry fee, only
// the coin sectors that bring it up to that fee are drawn, so a spin never
// leaves a player who cannot play.
std::vector<int> drawWeights(const std::vector<WheelSector>& sectors, int coins, int smallestFee);
int drawSector(const std::vector<WheelSector>& sectors, int coins, int smallestFee, RandomSource& random);

// From 0 at p = 0 to 1 at p = 1, slow at both ends: p^3 (p (6p - 15) + 10).
double easeInOut(double p);

}  // namespace parvanta
