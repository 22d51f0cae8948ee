// Usage events: names without parameters, as the analytics service takes
// them. Kept on the device (bounded) until a service drains them.
#pragma once

#include <deque>
#include <string>

namespace parvanta {

class AnalyticsLog {
public:
    void logEvent(const std::string& name) {
        if (events_.size() >= 1000) events_.pop_front();
        events_.push_back(name);
    }
    const std::deque<std::string>& events() const { return events_; }

private:
    std::deque<std::string> events_;
};

}  // namespace parvanta
