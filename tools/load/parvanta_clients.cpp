// Load clients of parvanta-server: raw wire protocol v1 through the game's
// own codec over a Beast WebSocket, and no game logic at all. Each client
// says hello, joins its room by name (the first one in creates it), and once
// the run opens raises DiceRoll-sized events that the server relays to the
// other three members. An idle client stops after the hello and only keeps
// a read pending, which is where Beast answers the server's pings.
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>

#include "load_run.h"
#include "wire/realtime_codec.h"
#include "source_address.h"
#include "traffic_payload.h"

namespace parvanta::load {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::uint8_t kDiceRollCode = 50;

class WireClient : public std::enable_shared_from_this<WireClient> {
public:
    WireClient(asio::io_context& io, LoadRun& run, int client)
        : run_(run), ws_(io), timer_(io), client_(client), room_(run.roomOf(client)), seat_(run.seatOf(client)) {}

    void start() {
        auto& stream = beast::get_lowest_layer(ws_);
        if (const auto error = openFrom(stream.socket(), run_.target(), measuredSource(client_, run_.options().sources)))
            return fail("bind: " + error.message());
        stream.async_connect(run_.target(), [self = shared_from_this()](const boost::system::error_code& error) {
                if (error) return self->fail("connect: " + error.message());
                // Small frames must not wait for Nagle's algorithm.
                beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
                self->handshake();
            });
    }

private:
    void handshake() {
        const std::string host = run_.options().host + ":" + run_.options().port;
        ws_.async_handshake(host, std::string(wire::kRealtimePath), [self = shared_from_this()](const boost::system::error_code& error) {
            if (error) return self->fail("handshake: " + error.message());
            self->ws_.text(true);
            wire::Hello hello;
            hello.userId = "load-" + std::to_string(self->room_) + "-" + std::to_string(self->seat_);
            hello.nickName = "Load" + std::to_string(self->room_) + "x" + std::to_string(self->seat_);
            hello.gameVersion = "load";
            self->send(wire::encode(wire::ClientMessage{std::move(hello)}));
            self->read();
        });
    }

    void read() {
        ws_.async_read(input_, [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
            if (error) return self->fail("read: " + error.message());
            const std::string frame = beast::buffers_to_string(self->input_.data());
            self->input_.consume(self->input_.size());
            self->onFrame(frame);
            self->read();
        });
    }

    void onFrame(const std::string& frame) {
        std::string error;
        std::optional<wire::ServerMessage> message = wire::decodeServer(frame, &error);
        if (!message) return fail("undecodable frame (" + error + ")");
        if (const auto* event = std::get_if<wire::Event>(&*message)) {
            if (const auto* text = std::get_if<std::string>(&event->payload)) {
                const std::int64_t sent = payloadSentMicros(*text);
                if (sent >= 0) run_.figures().received(sent, nowMicros());
            }
        } else if (std::holds_alternative<wire::Welcome>(*message)) {
            settle();
            if (run_.options().idle()) return run_.clientReady();
            wire::JoinOrCreate join;
            join.name = "load-room-" + std::to_string(room_);
            join.options.maxPlayers = run_.options().clientsPerRoom;
            join.options.isVisible = false;
            send(wire::encode(wire::ClientMessage{std::move(join)}));
        } else if (const auto* joined = std::get_if<wire::Joined>(&*message)) {
            members_ = joined->room.playerCount();
            checkFull();
        } else if (std::holds_alternative<wire::PlayerEntered>(*message)) {
            ++members_;
            checkFull();
        } else if (std::holds_alternative<wire::PlayerLeft>(*message)) {
            fail("a member left the room");
        } else if (const auto* failed = std::get_if<wire::OpFailed>(&*message)) {
            fail("operation refused with code " + std::to_string(failed->code) + ": " + failed->message);
        } else if (const auto* refused = std::get_if<wire::Error>(&*message)) {
            fail("server error " + std::to_string(refused->code) + ": " + refused->message);
        }
    }

    void checkFull() {
        if (full_ || members_ < run_.options().clientsPerRoom) return;
        full_ = true;
        run_.clientReady();
        raiseSoon();
    }

    void raiseSoon() {
        timer_.expires_at(schedule_.next());
        timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (error || self->run_.stopped()) return;
            if (self->run_.raising()) {
                const std::int64_t now = nowMicros();
                wire::Raise raise;
                raise.code = kDiceRollCode;
                raise.payload = trafficPayload(1 + static_cast<int>(now % 6), self->seat_, now);
                self->run_.figures().sent(now);
                self->send(wire::encode(wire::ClientMessage{std::move(raise)}));
            }
            self->raiseSoon();
        });
    }

    void send(std::string frame) {
        queue_.push_back(std::move(frame));
        if (queue_.size() == 1) writeNext();
    }
    void writeNext() {
        ws_.async_write(asio::buffer(queue_.front()),
                        [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                            if (error) return self->fail("write: " + error.message());
                            self->queue_.pop_front();
                            if (!self->queue_.empty()) self->writeNext();
                        });
    }

    void settle() {
        if (!std::exchange(settled_, true)) run_.settled();
    }

    void fail(const std::string& why) {
        if (run_.stopped() || failed_) return;
        failed_ = true;
        settle();
        run_.clientFailed("client " + std::to_string(room_) + "/" + std::to_string(seat_) + ": " + why);
        timer_.cancel();
    }

    LoadRun& run_;
    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer timer_;
    int client_, room_, seat_;
    beast::flat_buffer input_;
    std::deque<std::string> queue_;
    int members_ = 0;
    bool full_ = false;
    bool settled_ = false;
    bool failed_ = false;
    RaiseSchedule schedule_{run_.options()};
};

}  // namespace

void startParvantaClients(asio::io_context& io, LoadRun& run) {
    run.start([&io, &run](int client) { std::make_shared<WireClient>(io, run, client)->start(); });
}

}  // namespace parvanta::load
