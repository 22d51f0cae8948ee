// What one client frame costs the server to decode (wire::decodeClient, as a
// session calls it for every frame it reads): a match-sized `raise`, the load
// generator's, what relaying it costs to encode, and two
// hostile frames of the largest size a session reads, 16 KiB, filled with
// distinct keys the protocol does not know, either in one flat object or
// spread over nested objects. A hostile frame should cost about what a
// refused small one does, not thousands of key comparisons.
#include <benchmark/benchmark.h>

#include <string>

#include "wire/realtime_codec.h"

namespace parvanta::wire {
namespace {

// `{"op":"ping","k0":1,"k1":1,...}` up to the frame limit.
std::string flatUnknownKeys() {
    std::string frame = R"({"op":"ping")";
    for (int i = 0;; ++i) {
        const std::string member = ",\"k" + std::to_string(i) + "\":1";
        if (frame.size() + member.size() + 1 > kMaxFrameBytes) break;
        frame += member;
    }
    return frame + "}";
}

// `{"op":"ping","n0":{"k0":1,...,"k29":1},"n1":{...},...}` up to the limit:
// no object holds many members, the frame as a whole holds thousands.
std::string nestedUnknownKeys() {
    std::string frame = R"({"op":"ping")";
    for (int n = 0;; ++n) {
        std::string object = ",\"n" + std::to_string(n) + "\":{";
        for (int k = 0; k < 30; ++k) object += (k ? ",\"k" : "\"k") + std::to_string(k) + "\":1";
        object += "}";
        if (frame.size() + object.size() + 1 > kMaxFrameBytes) break;
        frame += object;
    }
    return frame + "}";
}

void decodeLoop(benchmark::State& state, const std::string& frame) {
    std::string error;
    for (auto _ : state) {
        error.clear();
        benchmark::DoNotOptimize(decodeClient(frame, &error));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
    state.SetLabel(std::to_string(frame.size()) + " bytes");
}

void BM_DecodeRaise(benchmark::State& state) {
    decodeLoop(state, R"({"op":"raise","code":2,"data":"3;1;4;0","reliable":true})");
}
BENCHMARK(BM_DecodeRaise);

// The frame the load generator raises (bench/load_vs_nats.sh): a dice
// roll's "value;seat;sent" text.
void BM_DecodeLoadRaise(benchmark::State& state) {
    decodeLoop(state, R"({"op":"raise","code":50,"data":"4;2;81234567890","reliable":true})");
}
BENCHMARK(BM_DecodeLoadRaise);

// What the server sends each member for that raise, encoded once per room.
void BM_EncodeRelayedEvent(benchmark::State& state) {
    const ServerMessage event = Event{50, std::string("4;2;81234567890"), 3, "load-17-3"};
    for (auto _ : state) benchmark::DoNotOptimize(encode(event));
}
BENCHMARK(BM_EncodeRelayedEvent);

void BM_DecodeFlatUnknownKeys(benchmark::State& state) { decodeLoop(state, flatUnknownKeys()); }
BENCHMARK(BM_DecodeFlatUnknownKeys)->Unit(benchmark::kMicrosecond);

void BM_DecodeNestedUnknownKeys(benchmark::State& state) { decodeLoop(state, nestedUnknownKeys()); }
BENCHMARK(BM_DecodeNestedUnknownKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace parvanta::wire
