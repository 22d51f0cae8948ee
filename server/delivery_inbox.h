// Frames for the connections of one worker thread, handed over by the room
// strands on other threads. A post per frame woke the worker once per
// delivery; the inbox posts only when it was empty, and the worker takes
// everything that came meanwhile in one go.
//
// One per io_context (an Asio service); push() from any thread.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <vector>

#include "outbound_frame.h"
#include "room_service.h"

namespace parvanta::server {

namespace asio = boost::asio;

class DeliveryInbox final : public asio::execution_context::service {
public:
    using key_type = DeliveryInbox;
    static asio::execution_context::id id;

    explicit DeliveryInbox(asio::execution_context& context);

    static DeliveryInbox& of(asio::io_context& context) { return asio::use_service<DeliveryInbox>(context); }

    // `peer` lives on this inbox's context; its deliver() runs there.
    void push(std::shared_ptr<Peer> peer, SharedFrame frame);

private:
    struct Delivery {
        std::shared_ptr<Peer> peer;
        SharedFrame frame;
    };

    void drain();
    void shutdown() override;

    asio::io_context& context_;
    std::mutex mutex_;
    std::vector<Delivery> waiting_;   // under mutex_
    std::vector<Delivery> handing_;   // on the context's thread only
};

}  // namespace parvanta::server
