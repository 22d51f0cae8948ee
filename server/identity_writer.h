// Writes new identity bindings to the registry's file on a thread of its
// own, so no connection or room thread ever waits for the disk. Bindings
// that arrive while a write is on its way are written together next, in one
// append and one sync; each one's `done` is called, on the writer's thread,
// once its batch is on disk (or failed to get there).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "batch_queue.h"
#include "identity_file.h"

namespace parvanta::server {

class IdentityWriter {
public:
    using Done = std::function<void(bool written)>;

    explicit IdentityWriter(std::filesystem::path file);
    // Writes what is queued, then stops.
    ~IdentityWriter();
    IdentityWriter(const IdentityWriter&) = delete;
    IdentityWriter& operator=(const IdentityWriter&) = delete;

    void append(IdentityBinding binding, Done done);
    // Appends (and syncs) so far: fewer than the bindings when they came together.
    std::uint64_t batchesWritten() const;

private:
    struct Pending {
        IdentityBinding binding;
        Done done;
    };
    void run();

    const std::filesystem::path file_;
    BatchQueue<Pending> queue_;
    mutable std::mutex mutex_;  // for batches_
    std::uint64_t batches_ = 0;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace parvanta::server
