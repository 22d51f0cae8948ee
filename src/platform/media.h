// What a device does to the world outside the element tree: sounds, named
// animation states, vibration, links, screenshots, the share sheet, quitting,
// and notices (a line the player must see whatever screen is up: the
// browser shows it in the page's notice bar).
// Headless, each request is recorded with the time it was made so that tests
// can assert it; recording can be switched off for long simulations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_names.h"

namespace parvanta {

// A sound asset, by name: one of sound_names.h.
struct Sound {
    std::string name;
};

enum class MediaKind { PlaySound, StopSound, Animation, Trigger, Vibrate, OpenLink, Screenshot, Share, Quit, Volume, Notice };

struct MediaEvent {
    double time;
    MediaKind kind;
    std::string subject;  // sound, state, link or text
    std::string target;   // element name for animations and triggers
    std::uint64_t elementId = 0;  // and that element's id (names repeat)
};

class Media {
public:
    void record(double time, MediaKind kind, std::string subject, std::string target = {}, std::uint64_t elementId = 0);

    bool recording = true;
    std::size_t capacity = 20000;
    float volume = 1;

    const std::vector<MediaEvent>& events() const { return events_; }
    std::size_t count(MediaKind kind, const std::string& subject = {}) const;
    void clear() { events_.clear(); }

private:
    std::vector<MediaEvent> events_;
};

}  // namespace parvanta
