/*
 * Keeps the requests made of the device in a bounded list and counts them by kind and subject.
 */
#include "platform/media.h"

namespace parvanta {

void Media::record(double time, MediaKind kind, std::string subject, std::string target, std::uint64_t elementId) {
    if (!recording) return;
    // Drops the oldest half at once, so that shifting the vector stays rare: at 20000 events,
    // 10000 go.
    if (events_.size() >= capacity) events_.erase(events_.begin(), events_.begin() + static_cast<long>(capacity / 2));
    events_.push_back(MediaEvent{time, kind, std::move(subject), std::move(target), elementId});
}

// An empty subject matches every event of the kind.
std::size_t Media::count(MediaKind kind, const std::string& subject) const {
    std::size_t n = 0;
    for (const auto& event : events_)
        if (event.kind == kind && (subject.empty() || event.subject == subject)) ++n;
    return n;
}

}  // namespace parvanta
