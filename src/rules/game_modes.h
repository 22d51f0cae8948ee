#pragma once

#include <cstdint>
#include <string>

namespace parvanta {

// Both travel as 32-bit integers in room properties and messages.
enum class MyGameMode : std::int32_t { Classic = 0, Master = 1, Quick = 2 };
enum class MyGameType : std::int32_t { TwoPlayer = 0, FourPlayer = 1, Private = 2 };

inline const char* modeName(MyGameMode mode) {
    switch (mode) {
        case MyGameMode::Classic: return "Classic";
        case MyGameMode::Master: return "Master";
        case MyGameMode::Quick: return "Quick";
    }
    return "Classic";
}

// Master and Quick lock each seat's home stretch until it has captured.
inline bool modeLocksHome(MyGameMode mode) { return mode == MyGameMode::Master || mode == MyGameMode::Quick; }

inline const char* typeName(MyGameType type) {
    switch (type) {
        case MyGameType::TwoPlayer: return "TwoPlayer";
        case MyGameType::FourPlayer: return "FourPlayer";
        case MyGameType::Private: return "Private";
    }
    return "TwoPlayer";
}

}  // namespace parvanta
