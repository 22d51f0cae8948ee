#include "redis_asio_adapter.h"

#include <boost/asio/posix/stream_descriptor.hpp>

#include <hiredis/async.h>

#include <memory>

namespace parvanta::server {

namespace {

// Lives as long as the context or a wait still pending on its socket,
// whichever is later: hiredis may free the context inside a handler.
class AsioEvents : public std::enable_shared_from_this<AsioEvents> {
public:
    AsioEvents(redisAsyncContext& context, Executor executor, std::function<void()> onFreed)
        : context_(&context), socket_(executor, context.c.fd), onFreed_(std::move(onFreed)) {}

    static void hook(redisAsyncContext& context, std::shared_ptr<AsioEvents> events) {
        context.ev.data = new std::shared_ptr<AsioEvents>(std::move(events));
        context.ev.addRead = [](void* data) { of(data).setReading(true); };
        context.ev.delRead = [](void* data) { of(data).setReading(false); };
        context.ev.addWrite = [](void* data) { of(data).setWriting(true); };
        context.ev.delWrite = [](void* data) { of(data).setWriting(false); };
        context.ev.cleanup = [](void* data) {
            std::unique_ptr<std::shared_ptr<AsioEvents>> holder(static_cast<std::shared_ptr<AsioEvents>*>(data));
            (*holder)->freed();
        };
    }

private:
    static AsioEvents& of(void* data) { return **static_cast<std::shared_ptr<AsioEvents>*>(data); }

    // The hooks may be called again while a wait is pending: they only say
    // what hiredis wants now, and the pending wait asks again when it ends.
    void setReading(bool on) {
        reading_ = on;
        if (on) waitFor(asio::posix::descriptor_base::wait_read, readWaiting_);
    }
    void setWriting(bool on) {
        writing_ = on;
        if (on) waitFor(asio::posix::descriptor_base::wait_write, writeWaiting_);
    }

    void waitFor(asio::posix::descriptor_base::wait_type type, bool& waiting) {
        if (waiting || !context_) return;
        waiting = true;
        const bool read = type == asio::posix::descriptor_base::wait_read;
        socket_.async_wait(type, [self = shared_from_this(), read](boost::system::error_code ec) {
            (read ? self->readWaiting_ : self->writeWaiting_) = false;
            if (ec || !self->context_) return;
            if (read && self->reading_) redisAsyncHandleRead(self->context_);
            if (!read && self->writing_) redisAsyncHandleWrite(self->context_);
            // The handler may have freed the context; if not, wait again for
            // whatever hiredis still wants.
            if (self->context_ && self->reading_) self->setReading(true);
            if (self->context_ && self->writing_) self->setWriting(true);
        });
    }

    void freed() {
        context_ = nullptr;
        reading_ = writing_ = false;
        // Pending waits end with operation_aborted; the descriptor is hiredis' to close.
        socket_.release();
        if (onFreed_) std::exchange(onFreed_, {})();
    }

    redisAsyncContext* context_;
    asio::posix::stream_descriptor socket_;
    std::function<void()> onFreed_;
    bool reading_ = false;
    bool writing_ = false;
    bool readWaiting_ = false;
    bool writeWaiting_ = false;
};

}  // namespace

void attachToAsio(redisAsyncContext& context, Executor executor, std::function<void()> onFreed) {
    AsioEvents::hook(context, std::make_shared<AsioEvents>(context, executor, std::move(onFreed)));
}

}  // namespace parvanta::server
