// Load clients of parvanta-server: raw wire protocol v1 through the game's
// own codec over a WebSocket session (net/ws), and no game logic at all. Each client
// says hello, joins its room by name (the first one in creates it), and once
// the run opens raises DiceRoll-sized events that the server relays to the
// other three members. An idle client stops after the hello and only keeps
// a read pending, which is where Beast answers the server's pings.
#include <utility>

#include <memory>
#include <optional>

#include "load_run.h"
#include "measured_client.h"
#include "net/ws/web_socket_session.h"
#include "wire/realtime_codec.h"
#include "source_address.h"
#include "traffic_payload.h"

namespace parvanta::load {
namespace {

namespace asio = boost::asio;

constexpr std::uint8_t kDiceRollCode = 50;

class WireClient : public std::enable_shared_from_this<WireClient> {
public:
    WireClient(asio::io_context& io, LoadRun& run, int client)
        : run_(run), io_(io), measured_(io, run, client, "client") {}

    void start() {
        ws::SessionSettings settings;
        settings.host = run_.options().host + ":" + run_.options().port;
        settings.path = std::string(wire::kRealtimePath);
        settings.noDelay = true;  // small frames must not wait for Nagle's algorithm
        session_.emplace(io_.get_executor(), std::move(settings), handlers());
        if (const auto error = openFrom(session_->socket(), run_.target(), measuredSource(measured_.client(), run_.options().sources))) {
            measured_.fail("bind: " + error.message());
            return session_->abort();
        }
        session_->connect(run_.target());
    }

private:
    // The handlers hold the client, as its pending reads and writes did;
    // the session drops them when it ends.
    ws::Session::Handlers handlers() {
        ws::Session::Handlers handlers;
        handlers.opened = [self = shared_from_this()] { self->sayHello(); };
        handlers.frame = [self = shared_from_this()](std::string frame) { self->onFrame(frame); };
        handlers.ended = [self = shared_from_this()](const ws::SessionEnd& end) { self->measured_.fail(endName(end)); };
        return handlers;
    }

    static std::string endName(const ws::SessionEnd& end) {
        using Stage = ws::SessionEnd::Stage;
        if (end.cause == ws::SessionEnd::Cause::WriteFailed) return "write: " + end.error.message();
        switch (end.stage) {
            case Stage::Resolving:
            case Stage::Connecting: return "connect: " + end.error.message();
            case Stage::Upgrading: return "handshake: " + end.error.message();
            case Stage::Open: break;
        }
        return "read: " + end.error.message();
    }

    void sayHello() {
        wire::Hello hello;
        const std::string room = std::to_string(measured_.room()), seat = std::to_string(measured_.seat());
        hello.userId = "load-" + room + "-" + seat;
        hello.nickName = "Load" + room + "x" + seat;
        hello.gameVersion = "load";
        send(wire::encode(wire::ClientMessage{std::move(hello)}));
    }

    void onFrame(const std::string& frame) {
        std::string error;
        std::optional<wire::ServerMessage> message = wire::decodeServer(frame, &error);
        if (!message) return measured_.fail("undecodable frame (" + error + ")");
        if (const auto* event = std::get_if<wire::Event>(&*message)) {
            if (const auto* text = std::get_if<std::string>(&event->payload)) {
                const std::int64_t sent = payloadSentMicros(*text);
                if (sent >= 0) run_.figures().received(sent, nowMicros());
            }
        } else if (std::holds_alternative<wire::Welcome>(*message)) {
            measured_.settle();
            if (run_.options().idle()) return run_.clientReady();
            wire::JoinOrCreate join;
            join.name = "load-room-" + std::to_string(measured_.room());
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
            measured_.fail("a member left the room");
        } else if (const auto* failed = std::get_if<wire::OpFailed>(&*message)) {
            measured_.fail("operation refused with code " + std::to_string(failed->code) + ": " + failed->message);
        } else if (const auto* refused = std::get_if<wire::Error>(&*message)) {
            measured_.fail("server error " + std::to_string(refused->code) + ": " + refused->message);
        }
    }

    void checkFull() {
        if (full_ || members_ < run_.options().clientsPerRoom) return;
        full_ = true;
        run_.clientReady();
        measured_.startRaising(shared_from_this(), [this](const std::string& payload) {
            wire::Raise raise;
            raise.code = kDiceRollCode;
            raise.payload = payload;
            send(wire::encode(wire::ClientMessage{std::move(raise)}));
        });
    }

    void send(std::string frame) { session_->send(std::move(frame)); }

    LoadRun& run_;
    asio::io_context& io_;
    std::optional<ws::Session> session_;
    MeasuredClient measured_;
    int members_ = 0;
    bool full_ = false;
};

}  // namespace

void startParvantaClients(asio::io_context& io, LoadRun& run) {
    run.start([&io, &run](int client) { std::make_shared<WireClient>(io, run, client)->start(); });
}

}  // namespace parvanta::load
