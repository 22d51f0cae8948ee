#include "identity_writer.h"

#include "log.h"

namespace parvanta::server {

IdentityWriter::IdentityWriter(std::filesystem::path file) : file_(std::move(file)), thread_([this] { run(); }) {}

IdentityWriter::~IdentityWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void IdentityWriter::append(IdentityBinding binding, Done done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Pending{std::move(binding), std::move(done)});
    }
    wake_.notify_one();
}

std::uint64_t IdentityWriter::batchesWritten() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

void IdentityWriter::run() {
    for (;;) {
        std::vector<Pending> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to write
            batch.swap(queue_);
        }
        std::vector<IdentityBinding> bindings;
        bindings.reserve(batch.size());
        for (const Pending& p : batch) bindings.push_back(p.binding);
        std::string error;
        const bool written = appendIdentityBindings(file_, bindings, error);
        // A binding that cannot be written stays in memory: its client sends
        // the same secret after a restart and binds again.
        if (!written) LogLine(LogLevel::Error, "identity_file_not_written").kv("error", error).kv("bindings", batch.size());
        {
            std::lock_guard lock(mutex_);
            ++batches_;
        }
        for (Pending& p : batch) p.done(written);
    }
}

}  // namespace parvanta::server
