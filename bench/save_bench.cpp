// Saving the player record through the game's own path (MyPlayerData, the
// Serializer, the device's storage): on a folder of the real file system,
// where every save is durable (written to a temporary file, flushed to disk,
// renamed, the folder flushed, read back, then the last good copy the same
// way), and in memory, which leaves the encoding and the checks alone.
// Reported per save: the mean and the 99th percentile, in microseconds.
// The folder lives under $TMPDIR (or /tmp): point it at the disk to measure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/device.h"
#include "player/my_player_data.h"

namespace parvanta {
namespace {

void saveLoop(benchmark::State& state, const std::string& folder) {
    DeviceOptions options;
    options.seed = 1;
    options.dataFolder = folder;
    Device device(options);
    Device::Scope scope(device);
    MyPlayerData data;
    data.updateUserData(MyPlayerData::initialUserData());
    std::vector<double> micros;
    micros.reserve(1 << 16);
    long long coins = 0;
    for (auto _ : state) {
        const StringDictionary change{{MyPlayerData::CoinsKey, std::to_string(++coins)},
                                      {MyPlayerData::GamesPlayedKey, std::to_string(coins / 3)}};
        const auto start = std::chrono::steady_clock::now();
        const bool saved = data.updateUserData(change);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!saved) state.SkipWithError("a save failed");
        device.log().clear();
    }
    if (micros.empty()) return;
    double sum = 0;
    for (double us : micros) sum += us;
    std::sort(micros.begin(), micros.end());
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_SaveRecordDurable(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("parvanta-save-bench-" + std::to_string(::getpid()));
    saveLoop(state, folder.string());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SaveRecordDurable)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SaveRecordInMemory(benchmark::State& state) { saveLoop(state, ""); }
BENCHMARK(BM_SaveRecordInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace parvanta
