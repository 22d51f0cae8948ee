// Work for one thread of its own (a writer): pushed from any thread, taken
// all at once by that thread, so whatever arrives while it works on a batch
// goes together in the next one (one append or commit, one sync).
#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace parvanta::server {

template <class T>
class BatchQueue {
public:
    void push(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        wake_.notify_one();
    }

    // Waits for work; empty only once stop() was called and nothing is left.
    std::vector<T> take() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
        std::vector<T> batch;
        batch.swap(items_);
        return batch;
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<T> items_;
    bool stopping_ = false;
};

}  // namespace parvanta::server
