#include "identity_writer.h"

#include "log.h"

namespace parvanta::server {

IdentityWriter::IdentityWriter(std::filesystem::path file) : file_(std::move(file)), thread_([this] { run(); }) {}

IdentityWriter::~IdentityWriter() {
    queue_.stop();
    thread_.join();
}

void IdentityWriter::append(IdentityBinding binding, Done done) { queue_.push(Pending{std::move(binding), std::move(done)}); }

std::uint64_t IdentityWriter::batchesWritten() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

void IdentityWriter::run() {
    for (;;) {
        std::vector<Pending> batch = queue_.take();
        if (batch.empty()) return;  // stopping, and nothing left to write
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
