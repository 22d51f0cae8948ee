/*
 * Stores the volume in the engine's media layer, then records it there as decimal text with the
 * engine's time.
 */
#include "ui/audio_volume.h"

#include "wire/number_text.h"

namespace parvanta {

void setAudioVolume(Engine& engine, float volume) {
    engine.media().volume = volume;
    engine.media().record(engine.now(), MediaKind::Volume, formatDecimal(volume, 3));
}

float volumeForSoundsPreference(int enableSounds) { return enableSounds != 0 ? 0.0f : 1.0f; }

}  // namespace parvanta
