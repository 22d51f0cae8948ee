// The device's global audio volume: 1 plays every sound at full level, 0
// mutes them all. The headless media layer records each change so that a
// test (or the browser's audio) sees when it happened.
#pragma once

#include "platform/engine.h"

namespace parvanta {

void setAudioVolume(Engine& engine, float volume);

// The volume the sounds preference asks for: "EnableSounds" holds 1 when
// sound is off, 0 (or nothing) when it is on.
float volumeForSoundsPreference(int enableSounds);

}  // namespace parvanta
