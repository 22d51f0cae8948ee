// At most `most` of something in each window, per key (a user id, a
// connection): a fixed window, counted when taken. Windows whose time is
// over are dropped by forgetExpired, so the table holds only the keys that
// were active lately.
#pragma once

#include <chrono>
#include <unordered_map>

namespace parvanta::server {

template <class Key>
class WindowLimit {
public:
    using Clock = std::chrono::steady_clock;

    WindowLimit(int most, Clock::duration window) : most_(most), window_(window) {}

    int most() const { return most_; }
    Clock::duration window() const { return window_; }

    // Whether one more fits in `key`'s window now; counted when it does.
    bool take(const Key& key, Clock::time_point now) {
        Window& w = windows_[key];
        if (w.used == 0 || now - w.start >= window_) w = Window{now, 0};
        if (w.used >= most_) return false;
        ++w.used;
        return true;
    }

    void forget(const Key& key) { windows_.erase(key); }

    void forgetExpired(Clock::time_point now) {
        std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
    }

    std::size_t size() const { return windows_.size(); }

private:
    struct Window {
        Clock::time_point start{};
        int used = 0;
    };
    int most_;
    Clock::duration window_;
    std::unordered_map<Key, Window> windows_;
};

}  // namespace parvanta::server
