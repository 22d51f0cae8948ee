// A first-in first-out queue that holds no memory while it has never been
// used, unlike std::deque, which allocates a 512-byte block as it is made.
// A connection keeps three of these, and most connections sit idle: at
// twenty thousand connections that block was a fifth of the memory each.
// Backed by a vector read from `head_`; its storage is reused once drained,
// and the part already read is dropped once it is half of the vector.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace parvanta::server {

template <class T>
class SmallFifo {
public:
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    T& front() { return items_[head_]; }
    const T& front() const { return items_[head_]; }
    T& operator[](std::size_t i) { return items_[head_ + i]; }
    void push_back(T item) { items_.push_back(std::move(item)); }
    void pop_front() {
        items_[head_] = T();  // let go of what it held now, not when the queue drains
        if (++head_ == items_.size()) return clear();
        // A queue that is written out as fast as it fills never drains:
        // without this its vector would only grow.
        if (head_ >= kCompactFrom && head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }
    void clear() {
        items_.clear();
        head_ = 0;
    }

private:
    static constexpr std::size_t kCompactFrom = 32;

    std::vector<T> items_;
    std::size_t head_ = 0;
};

}  // namespace parvanta::server
