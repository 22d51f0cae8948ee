// Reading the player record at login: the file decoded, and the whole login
// step (load, merge into the shared record, save and verify) from a device's
// storage. Records from the game's own size up to the reader's bounds, so a
// hostile file at the limit shows what it costs to refuse nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/device.h"
#include "platform/storage.h"
#include "player/my_player_data.h"
#include "player/nrbf_dictionary.h"
#include "player/serializer.h"

namespace parvanta {
namespace {

// Arguments: entries, value length. 14 entries of a few bytes is the game's
// record; 10000 entries of 60 bytes is close to both bounds (about 0.9 MB).
StringDictionary recordOf(std::int64_t entries, std::int64_t valueLength) {
    StringDictionary record;
    for (std::int64_t i = 0; i < entries; ++i) {
        std::string value = std::to_string(i);
        value.resize(static_cast<std::size_t>(valueLength), 'v');
        record.set("key" + std::to_string(i), std::move(value));
    }
    return record;
}

Bytes fileOf(const StringDictionary& record) {
    DictionaryEncodeResult encoded = encodeDictionary(record);
    return encoded.bytes.value_or(Bytes{});
}

void BM_DecodeRecord(benchmark::State& state) {
    const Bytes file = fileOf(recordOf(state.range(0), state.range(1)));
    if (file.empty()) return state.SkipWithError("the record is over the bounds");
    for (auto _ : state) {
        DictionaryDecodeResult decoded = decodeDictionary(file);
        if (!decoded.ok()) return state.SkipWithError(decoded.error.c_str());
        benchmark::DoNotOptimize(decoded.dictionary->entries.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_DecodeRecord)
    ->Args({14, 5})
    ->Args({1000, 60})
    ->Args({5000, 60})
    ->Args({10000, 60})
    ->ArgNames({"entries", "value"})
    ->Unit(benchmark::kMicrosecond);

// Login step 2: the file read, merged into an empty shared record, written
// back and verified (encode, atomic write, read back, decode, compare, copy).
void BM_LoginLoadAndMerge(benchmark::State& state) {
    Device device;
    Device::Scope scope(device);
    const Bytes file = fileOf(recordOf(state.range(0), state.range(1)));
    if (file.empty()) return state.SkipWithError("the record is over the bounds");
    for (auto _ : state) {
        state.PauseTiming();
        device.storage().writeAtomic(MyPlayerData::SaveFileName, file);
        MyPlayerData record;
        state.ResumeTiming();
        const auto loaded = Serializer::Load(device.storage(), MyPlayerData::SaveFileName);
        if (!loaded) return state.SkipWithError("the record did not load");
        benchmark::DoNotOptimize(record.updateUserData(loaded->record));
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_LoginLoadAndMerge)
    ->Args({14, 5})
    ->Args({1000, 60})
    ->Args({10000, 60})
    ->ArgNames({"entries", "value"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parvanta
