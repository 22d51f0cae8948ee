/*
 * Chooses a spin's sector by weight and gives the angle and easing that show it. drawSector joins
 * the steps: drawWeights prepares the weights for the player's balance, drawValue draws a number
 * against their sum, and sectorForDraw turns that number into an index.
 */
#include "ui/fortune_wheel_sectors.h"

namespace parvanta {

const std::vector<WheelSector>& WheelDesign::sectors() {
    // The paid spin's coins average below its fee; diamonds are the rare
    // prizes.
    static const std::vector<WheelSector> design = {
        {"100", 26, Currency::Coins, 100},        {"5", 10, Currency::Diamonds, 5},
        {"300", 16, Currency::Coins, 300},        {"10", 4, Currency::Diamonds, 10},
        {"500", 10, Currency::Coins, 500},        {"25", 1, Currency::Diamonds, 25},
        {"1 000", 4, Currency::Coins, 1000},      {"150", 30, Currency::Coins, 150},
    };
    return design;
}

int sectorAngle(int index, int count) {
    if (count <= 0) return 0;
    return 360 / count * (index + 1);
}

int drawValue(int total, RandomSource& random) { return total <= 1 ? 1 : random.range(1, total); }

int sectorForDraw(const std::vector<int>& weights, int r) {
    long long sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        // With weights 26, 10, 16 a draw of 30 passes 26 and stops at 36, index 1. A zero weight
        // adds nothing to the sum, so a draw of 1 or more cannot stop on it.
        if (sum >= r) return static_cast<int>(i);
    }
    return 0;
}

std::vector<int> drawWeights(const std::vector<WheelSector>& sectors, int coins, int smallestFee) {
    std::vector<int> weights;
    weights.reserve(sectors.size());
    for (const WheelSector& s : sectors) weights.push_back(s.Probability > 0 ? s.Probability : 0);
    if (coins >= smallestFee) return weights;
    std::vector<int> wayBack = weights;
    bool any = false;
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        const bool enough = sectors[i].currency == Currency::Coins &&
                            static_cast<long long>(coins) + sectors[i].amount >= smallestFee;
        if (!enough) wayBack[i] = 0;
        any = any || (enough && wayBack[i] > 0);
    }
    // When no coin sector with a weight reaches the fee, the ordinary weights stand; with all of
    // them zeroed every draw would fall to index 0.
    return any ? wayBack : weights;
}

int drawSector(const std::vector<WheelSector>& sectors, int coins, int smallestFee, RandomSource& random) {
    const std::vector<int> weights = drawWeights(sectors, coins, smallestFee);
    long long total = 0;
    for (int w : weights) total += w;
    return sectorForDraw(weights, drawValue(static_cast<int>(total), random));
}

double easeInOut(double p) { return p * p * p * (p * (6 * p - 15) + 10); }

}  // namespace parvanta
