// The hostile traffic parvanta-load can send alongside a measured run, one
// kind a run, each aimed at one of the server's defences.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace parvanta::load {

enum class FloodKind {
    Silent,       // upgrade and never say hello; plus half-sent HTTP requests held open
    RandomJoins,  // joinRandom past the join budget and the frame rate
    Rooms,        // create rooms with the longest lifetimes, leave, create again
    UnknownKeys,  // 16 KiB frames of thousands of distinct unknown keys
    BadNames,     // names and nicks with control characters, ANSI escapes, direction
                  // overrides
    BigFrames,    // frames just under, at and over the size limit, and past the
                  // stream's own bound
    Arrays,       // 16 KiB frames of tiny array items, a parsed value per two bytes
};

inline constexpr std::array<std::pair<FloodKind, std::string_view>, 7> kFloodKindNames{{
    {FloodKind::Silent, "silent"},
    {FloodKind::RandomJoins, "random-joins"},
    {FloodKind::Rooms, "rooms"},
    {FloodKind::UnknownKeys, "unknown-keys"},
    {FloodKind::BadNames, "bad-names"},
    {FloodKind::BigFrames, "big-frames"},
    {FloodKind::Arrays, "arrays"},
}};

inline std::string_view floodKindName(FloodKind kind) {
    for (const auto& [each, name] : kFloodKindNames)
        if (each == kind) return name;
    return "?";
}

inline std::optional<FloodKind> floodKindOf(std::string_view name) {
    for (const auto& [kind, each] : kFloodKindNames)
        if (each == name) return kind;
    return std::nullopt;
}

}  // namespace parvanta::load
