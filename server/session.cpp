// One connection: plain HTTP for /metrics and the client's files, or a
// WebSocket speaking the wire protocol. Each connection lives on one worker
// thread at a time (its ConnectionHome), so a session's members need no
// lock; seated in a room, it moves to the worker of the room's strand, so
// the room relays to it with no post; other rooms' strands and the
// matchmaker are reached by posts.
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <memory>

#include "frame_queue_stream.h"
#include "idle_watch.h"
#include "identity_rules.h"
#include "log.h"
#include "network_prefix.h"
#include "wire/nick_rules.h"
#include "wire/overloaded.h"
#include "directory_routing.h"
#include "server_context.h"
#include "small_fifo.h"
#include "static_files.h"
#include "upgrade_check.h"

namespace parvanta::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// Frames beyond this are cut off by the stream itself (close 1009); frames
// between the message limit and this are read, answered with an Error, and
// count as a strike.
constexpr std::size_t kHardFrameFactor = 4;
constexpr std::chrono::milliseconds kMinIdle{30'000};
constexpr std::chrono::milliseconds kMaxIdle{900'000};
// How long the opening and the closing handshake may take. A client that
// never answers the server's close would otherwise keep its socket, and its
// place under the connection caps, for the suggested 30 s.
constexpr std::chrono::seconds kHandshakeTimeout{5};
// A read buffer beyond this, once its frame is handled, is given back: one
// large frame would otherwise keep its room for the connection's life. Fair
// frames are far smaller, so they keep reusing theirs.
constexpr std::size_t kKeptReadBuffer = 4096;

// Beast bounds the opening and closing handshakes; the idle bound is the
// session's own (IdleWatch): a silent peer is pinged at half of it and
// released at it, whatever it last sent.
websocket::stream_base::timeout serverTimeouts() {
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.handshake_timeout = kHandshakeTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    return timeouts;
}

// One WebSocket client. The session is who the client is (its hello, nick
// and properties) and where it sits; the room strands hold the rooms. A
// request that seats or unseats it is answered by a `seated` notice, and
// until then the frames after it wait here, so every answer reaches the
// client in the order it asked, whichever strands the rooms live on.
asio::io_context& workerOf(tcp::socket& socket) {
    return static_cast<asio::io_context&>(asio::query(socket.get_executor(), asio::execution::context));
}

class WebSocketSession final : public Peer, public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(ServerContext& context, tcp::socket&& socket, std::unique_ptr<ConnectionLimits::Slot> slot)
        : context_(context), slot_(std::move(slot)), home_(std::make_shared<ConnectionHome>(workerOf(socket))),
          ws_(std::move(socket), ConnectionExecutor(home_)), deadline_(ws_.get_executor()),
          keepAlive_(ws_.get_executor()),
          idle_(std::chrono::milliseconds(context.options.idleTimeoutMs), Clock::now()), id_(context.nextPeer++) {}

    ~WebSocketSession() override {
        context_.metrics.connectionsOpen--;
        context_.metrics.readBufferBytes -= static_cast<std::int64_t>(countedReadBuffer_);
    }

    void run(http::request<http::string_body> request) {
        context_.metrics.connectionsOpen++;
        context_.metrics.connectionsTotal++;
        ws_.set_option(serverTimeouts());
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            idle_.heard(Clock::now());
            if (kind == websocket::frame_type::close) onCloseFrame();
        });
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "parvanta-server"); }));
        ws_.read_message_max(context_.options.maxMessageBytes * kHardFrameFactor);
        ws_.next_layer().bind(weak_from_this(), context_.metrics);
        ws_.async_accept(request, beast::bind_front_handler(&WebSocketSession::onAccept, shared_from_this()));
    }

    // --- Peer, called on room strands and the matchmaker's
    // A room on this connection's own worker queues the frame at once; one
    // on another thread leaves it in the connection's home.
    void deliver(SharedFrame frame) override {
        if (home_->here()) return queue(std::move(frame));
        home_->push(HomeTask([self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->queue(std::move(frame));
        }));
    }

    void disconnect(const std::string& reason) override {
        asio::post(ws_.get_executor(), [self = shared_from_this(), reason] { self->closeAfterWrites(reason); });
    }

    void seated(Ticket ticket, int strand, const std::string& room) override {
        asio::post(ws_.get_executor(),
                   [self = shared_from_this(), ticket, strand, room] { self->onSeated(ticket, strand, room); });
    }

    void playerChanged(const std::string& nickName, const PropertyTable& properties) override {
        asio::post(ws_.get_executor(), [self = shared_from_this(), nickName, properties] {
            if (self->socialUsed_ && self->nickName_ != nickName) self->context_.social.nickChanged(self->userId_, nickName);
            self->nickName_ = nickName;
            self->properties_ = properties;
        });
    }

    void strike(const std::string& why) override {
        asio::post(ws_.get_executor(), [self = shared_from_this(), why] { self->addStrike(RefusedReason::Refused, why); });
    }

    void missedByName() override {
        context_.metrics.joinMisses++;
        context_.guesses.miss(remote_, Clock::now());
    }

private:
    void onAccept(beast::error_code ec) {
        if (ec) {
            LogLine(LogLevel::Debug, "handshake_failed").kv("peer", id_).kv("error", ec.message());
            return;
        }
        remote_ = ws_.next_layer().socket().remote_endpoint(ec).address().to_string();
        LogLine(LogLevel::Info, "connected").kv("peer", id_).kv("remote", remote_);
        context_.sessions.add(id_, shared_from_this());
        awaitHello();
        idle_.heard(Clock::now());
        watchIdle(Clock::now());
        doRead();
    }

    void watchIdle(Clock::time_point wakeAt) {
        keepAlive_.expires_at(wakeAt);
        keepAlive_.async_wait([weak = weak_from_this()](beast::error_code ec) {
            if (ec) return;
            if (const auto self = weak.lock()) self->onIdleWake();
        });
    }

    // The closing handshake has bounds of its own.
    void onIdleWake() {
        if (gone_ || closing_ || peerClosed_) return;
        Clock::time_point wakeAt;
        switch (idle_.next(Clock::now(), wakeAt)) {
            case IdleWatch::Due::Nothing: break;
            case IdleWatch::Due::Ping:
                if (!pinging_) {
                    pinging_ = true;
                    ws_.async_ping({}, [self = shared_from_this()](beast::error_code) { self->pinging_ = false; });
                }
                break;
            case IdleWatch::Due::GiveUp: {
                LogLine(LogLevel::Info, "idle_timeout")
                    .kv("peer", id_)
                    .kv("remote", remote_)
                    .kv("after_ms", idle_.bound().count());
                beast::error_code ignored;
                ws_.next_layer().socket().close(ignored);  // the pending read ends the session
                return;
            }
        }
        watchIdle(wakeAt);
    }

    // Keep-alive pings alone would hold a silent connection open for ever;
    // one that has not said hello by now is not a client.
    void awaitHello() {
        deadline_.expires_after(std::chrono::milliseconds(context_.options.helloTimeoutMs));
        deadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->helloSeen_ || self->gone_) return;
            self->context_.metrics.helloTimeouts++;
            LogLine(LogLevel::Warn, "hello_timeout")
                .kv("peer", self->id_)
                .kv("remote", self->remote_)
                .kv("after_ms", self->context_.options.helloTimeoutMs);
            self->closeAfterWrites("no hello in time");
        });
    }

    void doRead() {
        ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketSession::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t bytes) {
        if (ec) {
            onGone(ec);
            return;
        }
        const auto now = Clock::now();
        idle_.heard(now);
        context_.metrics.framesIn++;
        context_.metrics.bytesIn += bytes;
        if (!kicked_ && !peerClosed_) inspect(std::string_view(static_cast<const char*>(buffer_.data().data()), buffer_.size()), now);
        buffer_.consume(buffer_.size());
        if (buffer_.capacity() > kKeptReadBuffer) buffer_.shrink_to_fit();
        countReadBuffer();
        doRead();
    }

    void countReadBuffer() {
        const std::size_t held = buffer_.capacity();
        if (held == countedReadBuffer_) return;
        context_.metrics.readBufferBytes += static_cast<std::int64_t>(held) - static_cast<std::int64_t>(countedReadBuffer_);
        countedReadBuffer_ = held;
    }

    // Both bounds are checked before the frame is parsed: what a frame costs
    // the server grows with its bytes, and parsing is most of it.
    void inspect(std::string_view frame, Clock::time_point now) {
        if (now - windowStart_ >= std::chrono::seconds(1)) {
            windowStart_ = now;
            framesInWindow_ = 0;
            bytesInWindow_ = 0;
        }
        bytesInWindow_ += frame.size();
        if (++framesInWindow_ > context_.options.maxFramesPerSecond)
            return refuse(RefusedReason::Flood, "more than " + std::to_string(context_.options.maxFramesPerSecond) +
                                                    " frames a second");
        if (bytesInWindow_ > context_.options.maxBytesPerSecond)
            return refuse(RefusedReason::Flood, "more than " + std::to_string(context_.options.maxBytesPerSecond) +
                                                    " bytes a second");
        if (!ws_.got_text()) return refuse(RefusedReason::NotText, "frames are JSON text");
        if (frame.size() > context_.options.maxMessageBytes)
            return refuse(RefusedReason::TooLarge, "frame of " + std::to_string(frame.size()) + " bytes is over " +
                                                       std::to_string(context_.options.maxMessageBytes));
        std::string why;
        std::optional<wire::ClientMessage> message = wire::decodeClient(frame, &why);
        if (!message) return refuse(RefusedReason::Malformed, why);
        if (logEnabled(LogLevel::Debug)) LogLine(LogLevel::Debug, "frame").kv("peer", id_).kv("op", wire::kindName(*message));
        if (std::holds_alternative<wire::Hello>(*message)) {
            helloSeen_ = true;
            deadline_.cancel();
        } else if (!greeted_ && awaiting_ == 0) {
            return refuse(RefusedReason::BeforeHello, "say hello first");
        }
        if (awaiting_ != 0) {
            if (held_.size() >= context_.options.maxHeldFrames)
                return refuse(RefusedReason::Flood, "too many frames before the last join was answered");
            held_.push_back(std::move(*message));
            return;
        }
        dispatch(*message, now);
    }

    // Takes what it can of `message` (a raise's payload) instead of copying it.
    void dispatch(wire::ClientMessage& message, Clock::time_point now) {
        using Kind = JoinRequest::Kind;
        std::visit(Overloaded{
                       [&](const wire::Hello& m) { onHello(m); },
                       [&](const wire::JoinLobby& m) { reply(wire::LobbyJoined{m.lobby}); },
                       [&](const wire::Ping& m) { reply(wire::Pong{m.clientTime}); },
                       [&](const wire::JoinRandom& m) {
                           JoinRequest request = joinOf(Kind::Random);
                           request.random = m;
                           requestJoin(std::move(request), wire::FailedOp::JoinRandom, now);
                       },
                       [&](const wire::CreateRoom& m) {
                           requestJoin(joinOf(Kind::Create, m.name, m.options), wire::FailedOp::Create, now);
                       },
                       [&](const wire::JoinRoom& m) {
                           requestJoin(joinOf(Kind::Join, m.name), wire::FailedOp::Join, now);
                       },
                       [&](const wire::JoinOrCreate& m) {
                           requestJoin(joinOf(Kind::JoinOrCreate, m.name, m.options), wire::FailedOp::JoinOrCreate, now);
                       },
                       [&](const wire::Rejoin& m) {
                           requestJoin(joinOf(Kind::Rejoin, m.name, {}, m.seatToken), wire::FailedOp::Rejoin, now);
                       },
                       [&](const wire::LeaveRoom& m) { requestLeave(m.becomeInactive); },
                       [&](const wire::SetRoom& m) {
                           if (seatStrand_ < 0) return refuseRequest("not in a room");
                           onRooms([id = id_, m](RoomService& rooms) { rooms.setRoom(id, m); });
                       },
                       [&](const wire::SetPlayer& m) { onSetPlayer(m); },
                       [&]<wire::SocialRequest M>(const M& m) { onSocial(m, wire::kindName(message)); },
                       [&](wire::Raise& m) {
                           if (seatStrand_ < 0) return;  // as a room of one: nobody to hear it
                           onRooms([id = id_, m = std::move(m)](RoomService& rooms) mutable {
                               rooms.raise(id, std::move(m));
                           });
                       },
                   },
                   message);
    }

    // Only an id proven by its secret may have friends: anyone may claim
    // an unbound one.
    template <wire::SocialRequest M>
    void onSocial(const M& m, std::string_view op) {
        if (!socialUser_)
            return reply(wire::SocialFailed{std::string(op), wire::kSocialUnavailable,
                                            "the social services need a user id proven by its secret"});
        socialUsed_ = true;
        context_.social.handle(SocialCaller{id_, shared_from_this(), userId_, nickName_}, std::string(op), m);
    }

    void onHello(const wire::Hello& m) {
        if (greeted_) return reply(wire::Error{wire::kOperationInvalid, "hello was already said"});
        if (m.version != wire::kProtocolVersion) {
            reply(wire::Error{wire::kOperationInvalid, "protocol version " + std::to_string(m.version) +
                                                           " is not spoken here (" +
                                                           std::to_string(wire::kProtocolVersion) + " is)"});
            return closeAfterWrites("protocol version");
        }
        if (const auto problem = m.userId.empty() ? std::nullopt : userIdProblem(m.userId)) {
            context_.metrics.userIdsRefused++;
            LogLine(LogLevel::Warn, "hello_refused").kv("peer", id_).kv("remote", remote_).kv("why", *problem);
            reply(wire::Error{wire::kOperationInvalid, *problem});
            return closeAfterWrites("user id refused");
        }
        // Frames after the hello wait for its answer, which for a new binding
        // comes once the identity file holds it.
        const Ticket ticket = awaiting_ = context_.nextTicket++;
        wire::Hello hello = m;
        hello.userId = canonicalUserId(m.userId);
        const std::string userId = hello.userId;
        auto answer = [self = shared_from_this(), hello = std::move(hello), ticket](IdentityRegistry::Verdict verdict) {
            asio::post(self->ws_.get_executor(), [self, hello, ticket, verdict] { self->onIdentity(hello, ticket, verdict); });
        };
        context_.identities.admit(userId, m.secret, networkOriginOf(remote_).prefix, std::move(answer));
    }

    // The hello's answer when its user id may not be used: the frames held
    // behind it are dropped and the connection closes once this is sent.
    void refuseHello(const std::string& userId, const char* why, const char* told) {
        held_.clear();
        LogLine(LogLevel::Warn, "hello_refused").kv("peer", id_).kv("user", userId).kv("remote", remote_).kv("why", why);
        std::string text = "user id \"";
        text.append(userId).append("\" ").append(told);
        reply(wire::Error{wire::kIdentityRefused, std::move(text)});
        closeAfterWrites("identity refused");
    }

    // `m` carries the user id as the server spells it (canonicalUserId).
    void onIdentity(const wire::Hello& m, Ticket ticket, IdentityRegistry::Verdict verdict) {
        if (ticket != awaiting_ || gone_) return;
        awaiting_ = 0;
        context_.metrics.hello(verdict);
        const std::string& userId = m.userId;
        if (verdict == IdentityRegistry::Verdict::Refused)
            return refuseHello(userId, "user id bound to another secret", "belongs to another device");
        if (verdict == IdentityRegistry::Verdict::Unverified)
            return refuseHello(userId, "shared identity bindings unreachable", "cannot be checked now: try again");
        greeted_ = true;
        socialUser_ = !userId.empty() && (verdict == IdentityRegistry::Verdict::Bound ||
                                          verdict == IdentityRegistry::Verdict::Proven);
        userId_ = userId.empty() ? std::string(kGuestIdPrefix) + std::to_string(id_) : userId;
        nickName_ = m.nickName;
        properties_ = m.properties;
        honourKeepAlive(m.keepAliveMs);
        reply(wire::Welcome{wire::kProtocolVersion});
        dispatchHeld();
    }

    void onSetPlayer(const wire::SetPlayer& m) {
        if (seatStrand_ >= 0) return onRooms([id = id_, m](RoomService& rooms) { rooms.setPlayer(id, m); });
        if (m.nickName)
            if (const auto problem = wire::nickProblem(*m.nickName))
                return reply(wire::OpFailed{wire::FailedOp::SetPlayer, wire::kNickNameRefused, *problem});
        PropertyTable merged = withChanges(properties_, m.properties);
        if (merged.size() > wire::kMaxProperties)
            return refuseRequest("a player holds at most " + std::to_string(wire::kMaxProperties) + " properties");
        properties_ = std::move(merged);
        if (m.nickName) nickName_ = *m.nickName;
        if (m.nickName && socialUsed_) context_.social.nickChanged(userId_, nickName_);
    }

    void requestJoin(JoinRequest request, wire::FailedOp op, Clock::time_point now) {
        if (seatStrand_ >= 0) return refuseOp(op, wire::kOperationInvalid, "already in a room");
        if (const auto problem = wire::nickProblem(nickName_)) return reply(wire::OpFailed{op, wire::kNickNameRefused, *problem});
        // Room names are short and random joins are searches: without a
        // budget a client could walk through every room, or keep the
        // matchmaker busy for everyone.
        if (request.kind != JoinRequest::Kind::Create && overJoinBudget(now))
            return refuseOp(op, wire::kRateLimited, "too many joins; wait a few seconds");
        // ... nor by reconnecting: misses count for the whole network. Others
        // behind it may be fair, so waiting is an answer, not a strike.
        const bool byName = request.kind != JoinRequest::Kind::Random && !request.name.empty();
        if (const auto wait = byName ? context_.guesses.waitFor(remote_, now) : std::chrono::milliseconds{0};
            wait.count() > 0) {
            context_.metrics.joinWaits++;
            return reply(wire::OpFailed{op, wire::kRateLimited,
                                        "too many joins by names that hold no room from this network; wait " +
                                            std::to_string((wait.count() + 999) / 1000) + " s"});
        }
        const Ticket ticket = context_.nextTicket++;
        awaiting_ = ticket;
        Caller caller = callerOf();
        if (request.kind == JoinRequest::Kind::Random)
            return context_.strands.matchmaker().joinRandom(std::move(caller), std::move(request), ticket);
        // A room the server names may live on any strand: spread them.
        const int strand = request.name.empty() ? static_cast<int>(id_ % context_.strands.count())
                                                : context_.strands.strandOf(request.name);
        JoinHere joinHere = [&strands = context_.strands, strand](Caller caller, JoinRequest request, Ticket ticket) {
            strands.post(strand, [caller = std::move(caller), request = std::move(request), ticket](
                                     RoomService& rooms) { rooms.join(caller, request, ticket, Clock::now()); });
        };
        // With several processes, a room by name may be another one's.
        if (context_.directory && !request.name.empty())
            return routeJoinByName(*context_.directory, std::move(caller), std::move(request), ticket, op,
                                   std::move(joinHere));
        joinHere(std::move(caller), std::move(request), ticket);
    }

    void requestLeave(bool becomeInactive) {
        if (seatStrand_ < 0) return refuseRequest("not in a room");
        const Ticket ticket = context_.nextTicket++;
        awaiting_ = ticket;
        onRooms([caller = callerOf(), becomeInactive, ticket](RoomService& rooms) {
            rooms.leave(caller, becomeInactive, ticket, Clock::now());
        });
    }

    Caller callerOf() { return Caller{id_, shared_from_this(), userId_, nickName_, properties_, remote_}; }

    bool overJoinBudget(Clock::time_point now) {
        const auto window = std::chrono::milliseconds(context_.options.joinWindowMs);
        while (!joins_.empty() && now - joins_.front() >= window) joins_.pop_front();
        if (static_cast<int>(joins_.size()) >= context_.options.joinsPerWindow) return true;
        joins_.push_back(now);
        return false;
    }

    template <class Work>
    void onRooms(Work&& work) {
        context_.strands.run(seatStrand_, std::forward<Work>(work));
    }

    void onSeated(Ticket ticket, int strand, const std::string& room) {
        if (gone_ || peerClosed_) {
            // Seated on the way while the connection died: give the seat up.
            if (strand >= 0) context_.strands.post(strand, [id = id_](RoomService& rooms) { rooms.disconnect(id, Clock::now()); });
            return;
        }
        if (ticket == 0) {  // taken over by another connection of the same player
            if (room == seatRoom_) seatStrand_ = -1, seatRoom_.clear();
            return;
        }
        if (ticket != awaiting_) return;
        awaiting_ = 0;
        seatStrand_ = strand;
        seatRoom_ = strand >= 0 ? room : std::string();
        dispatchHeld();
        if (strand >= 0) moveTo(context_.strands.workerOf(strand));
    }

    // To the worker of the room it sits in: the room then reads and writes
    // its members' sockets on its own thread, and a relayed frame crosses
    // no thread. Nothing of the connection runs while it moves; what comes
    // for it meanwhile waits in its home, and runs first on arrival.
    void moveTo(asio::io_context& worker) {
        if (home_->worker() == &worker || closing_ || gone_ || peerClosed_ || kicked_) return;
        const auto socket = ws_.next_layer().release();
        if (!socket) return;
        asio::io_context& from = *home_->worker();
        home_->leave();
        context_.metrics.connectionMoves++;
        // By way of the old worker: a read of the socket that completed, or
        // was cut short, is queued there already, and so reaches the home
        // before the connection arrives and reads again.
        asio::post(from, [self = shared_from_this(), &worker, socket = *socket] {
            asio::post(worker, [self, &worker, socket] {
                self->ws_.next_layer().adopt(worker, socket);
                self->home_->arrive(worker);
            });
        });
    }

    void dispatchHeld() {
        const auto now = Clock::now();
        while (awaiting_ == 0 && !held_.empty() && !closing_ && !peerClosed_) {
            wire::ClientMessage message = std::move(held_.front());
            held_.pop_front();
            dispatch(message, now);
        }
    }

    // A paused app stays silent; its idle limit is what it asked for, within
    // bounds that keep a dead connection from holding a seat for long.
    void honourKeepAlive(int keepAliveMs) {
        if (keepAliveMs <= 0) return;
        idle_.setBound(std::clamp(std::chrono::milliseconds(keepAliveMs), kMinIdle, kMaxIdle));
        Clock::time_point wakeAt;
        if (idle_.next(Clock::now(), wakeAt) == IdleWatch::Due::Nothing) watchIdle(wakeAt);
    }

    void reply(const wire::ServerMessage& message) { queue(OutboundFrame::of(message)); }

    // A request that only a client ignoring earlier answers makes.
    void refuseRequest(const std::string& why) {
        reply(wire::Error{wire::kOperationInvalid, why});
        addStrike(RefusedReason::Refused, why);
    }
    void refuseOp(wire::FailedOp op, short code, const std::string& why) {
        reply(wire::OpFailed{op, code, why});
        addStrike(RefusedReason::Refused, why);
    }

    void refuse(RefusedReason reason, const std::string& why) {
        reply(wire::Error{wire::kOperationInvalid, why});
        addStrike(reason, why);
    }

    void addStrike(RefusedReason reason, const std::string& why) {
        if (kicked_ || gone_) return;
        context_.metrics.refuse(reason);
        ++strikes_;
        LogLine(LogLevel::Warn, "frame_refused")
            .kv("peer", id_)
            .kv("remote", remote_)
            .kv("reason", reasonName(reason))
            .kv("strikes", strikes_)
            .kv("why", why);
        if (strikes_ >= context_.options.maxStrikes) {
            kicked_ = true;
            held_.clear();
            context_.metrics.connectionsKicked++;
            LogLine(LogLevel::Warn, "kicked").kv("peer", id_).kv("remote", remote_).kv("strikes", strikes_);
            closeAfterWrites("too many refused frames");
        }
    }

    // Frames go out in order at the end of this worker's write round (see
    // FrameQueueStream); one that comes after the close frame is dropped.
    void queue(SharedFrame frame) {
        if (closing_ || gone_ || !ws_.is_open()) return;
        FrameQueueStream& out = ws_.next_layer();
        if (out.queuedFrames() >= context_.options.maxQueuedFrames) {
            // A reader this far behind would hold memory for everyone else.
            context_.metrics.refuse(RefusedReason::SlowReader);
            context_.metrics.connectionsKicked++;
            LogLine(LogLevel::Warn, "slow_reader_dropped").kv("peer", id_).kv("queued", out.queuedFrames());
            closing_ = true;
            context_.metrics.closed(CloseKind::SlowReader);
            beast::error_code ignored;
            ws_.next_layer().socket().shutdown(tcp::socket::shutdown_both, ignored);
            ws_.next_layer().socket().close(ignored);
            return;
        }
        out.queueFrame(std::move(frame));
    }

    // The close frame is queued behind every frame queued before it.
    void closeAfterWrites(const std::string& reason) {
        if (closing_ || gone_) return;
        closeReason_ = reason.empty() ? "closing" : reason;
        doClose();
    }

    void doClose() {
        if (closing_) return;
        closing_ = true;
        const bool stopping = context_.stopping;
        context_.metrics.closed(stopping ? CloseKind::GoingAway : CloseKind::PolicyError);
        const auto code = stopping ? websocket::close_code::going_away : websocket::close_code::policy_error;
        ws_.async_close(websocket::close_reason(code, closeReason_),
                        [self = shared_from_this()](beast::error_code) {});
    }

    // The client said goodbye: its room hears it now, not once the closing
    // handshake is over, which a client that stops reading after its close
    // frame would hold up for as long as it likes; the handshake itself
    // gets kHandshakeTimeout, then the socket is cut.
    void onCloseFrame() {
        if (gone_ || peerClosed_) return;
        peerClosed_ = true;
        held_.clear();
        leaveSeat();
        leaveSocial();
        deadline_.expires_after(kHandshakeTimeout);
        deadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->gone_) return;
            beast::error_code ignored;
            self->ws_.next_layer().socket().close(ignored);
        });
    }

    // A join still on its way is given up when its answer comes (onSeated).
    void leaveSeat() {
        if (seatStrand_ < 0) return;
        onRooms([id = id_](RoomService& rooms) { rooms.disconnect(id, Clock::now()); });
        seatStrand_ = -1;
        seatRoom_.clear();
    }

    // Its friends hear it go as its room does (see onCloseFrame).
    void leaveSocial() {
        if (!socialUsed_) return;
        socialUsed_ = false;
        context_.social.connectionGone(id_, userId_);
    }

    void onGone(beast::error_code ec) {
        if (gone_) return;
        gone_ = true;
        deadline_.cancel();  // its handler holds this session, and with it the connection's slot
        keepAlive_.cancel();
        held_.clear();
        const bool clean = ec == websocket::error::closed || (closing_ && ec == asio::error::operation_aborted);
        if (!closing_) context_.metrics.closed(closeKindOf(ec));
        LogLine(LogLevel::Info, "disconnected")
            .kv("peer", id_)
            .kv("why", clean ? std::string("closed") : ec.message());
        if (ec == websocket::error::message_too_big) context_.metrics.refuse(RefusedReason::TooLarge);
        // Text that is not UTF-8 or a broken frame header: the stream closes
        // itself (1007, 1002) as the protocol requires; count it as the
        // malformed frame it was.
        if (ec == websocket::condition::protocol_violation) {
            context_.metrics.refuse(RefusedReason::Malformed);
            LogLine(LogLevel::Warn, "frame_refused")
                .kv("peer", id_)
                .kv("remote", remote_)
                .kv("reason", reasonName(RefusedReason::Malformed))
                .kv("why", ec.message());
        }
        context_.sessions.remove(id_);
        leaveSeat();
        leaveSocial();
    }

    // How a connection ended that the server did not close itself.
    CloseKind closeKindOf(beast::error_code ec) const {
        if (ec == websocket::error::message_too_big) return CloseKind::TooBig;
        if (ec == websocket::condition::protocol_violation) return CloseKind::BadFrame;
        if (ec != websocket::error::closed) return CloseKind::Abrupt;
        return ws_.reason().code == websocket::close_code::normal ? CloseKind::ClientNormal : CloseKind::ClientOther;
    }

    ServerContext& context_;
    std::unique_ptr<ConnectionLimits::Slot> slot_;
    std::shared_ptr<ConnectionHome> home_;  // before ws_, which runs on it
    websocket::stream<FrameQueueStream> ws_;
    asio::steady_timer deadline_;  // the hello's, then the closing handshake's
    asio::steady_timer keepAlive_;
    IdleWatch idle_;
    bool pinging_ = false;
    const PeerId id_;
    std::string remote_;
    beast::flat_buffer buffer_;
    Clock::time_point windowStart_{};
    int framesInWindow_ = 0;
    std::size_t bytesInWindow_ = 0;
    std::size_t countedReadBuffer_ = 0;  // buffer_'s capacity as metrics.readBufferBytes holds it
    int strikes_ = 0;
    bool helloSeen_ = false;
    bool greeted_ = false;
    bool kicked_ = false;
    bool closing_ = false;
    bool gone_ = false;
    bool peerClosed_ = false;  // its close frame came: nothing it sends now counts
    bool socialUser_ = false;  // its user id is proven by its secret
    bool socialUsed_ = false;  // it made a social request: the social service knows it
    std::string closeReason_;
    // Who the client is and where it sits.
    std::string userId_;
    std::string nickName_;
    PropertyTable properties_;
    int seatStrand_ = -1;
    std::string seatRoom_;
    Ticket awaiting_ = 0;  // the hello, join or leave whose answer the frames in `held_` wait for
    SmallFifo<wire::ClientMessage> held_;
    SmallFifo<Clock::time_point> joins_;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(ServerContext& context, tcp::socket&& socket, std::unique_ptr<ConnectionLimits::Slot> slot)
        : context_(context), slot_(std::move(slot)), stream_(std::move(socket)) {}

    // Registered until its read ends (onRead runs for every end, an
    // eviction included).
    void run() {
        pending_ = context_.pending.add([weak = weak_from_this(), executor = stream_.get_executor()] {
            asio::post(executor, [weak] {
                if (const auto self = weak.lock()) self->evict();
            });
        });
        parser_.emplace();
        parser_->body_limit(4096);
        parser_->header_limit(8192);
        // A request still unfinished by then holds a connection slot for
        // nothing: what it would ask fits in one packet.
        stream_.expires_after(std::chrono::milliseconds(context_.options.httpRequestTimeoutMs));
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
    }

private:
    // Descriptors ran short and this one came first without a whole request.
    void evict() {
        if (parser_ && parser_->is_done()) return;  // it came whole meanwhile: let it be answered
        beast::error_code ec;
        const std::string remote = stream_.socket().remote_endpoint(ec).address().to_string();
        LogLine(LogLevel::Debug, "request_evicted").kv("remote", remote);
        stream_.socket().close(ec);
    }

    void onRead(beast::error_code ec, std::size_t) {
        context_.pending.remove(pending_);
        if (ec) return;
        const auto& request = parser_->get();
        std::optional<RefusedUpgrade> refusal;
        if (websocket::is_upgrade(request)) {
            if (context_.stopping) return;
            refusal = checkUpgrade(upgradeRequest(request), context_.options.allowedOrigins);
            if (!refusal) {
                std::make_shared<WebSocketSession>(context_, stream_.release_socket(), std::move(slot_))
                    ->run(parser_->release());
                return;
            }
            noteRefusedUpgrade(*refusal, request);
        }
        context_.metrics.httpRequests++;
        response_.version(request.version());
        response_.keep_alive(false);
        response_.set(http::field::server, "parvanta-server");
        const std::string target(request.target());
        if (refusal == RefusedUpgrade::Origin) {
            response_.result(http::status::forbidden);
            response_.set(http::field::content_type, "text/plain");
            response_.body() = "this origin may not open the game's socket\n";
        } else if (refusal == RefusedUpgrade::Path) {
            response_.result(http::status::not_found);
            response_.set(http::field::content_type, "text/plain");
            response_.body() = "the game's socket is at " + std::string(wire::kRealtimePath) + "\n";
        } else if (request.method() == http::verb::get && target == "/metrics") {
            std::vector<long long> lags;
            for (const auto lag : context_.strands.lags()) lags.push_back(lag.count());
            response_.result(http::status::ok);
            response_.set(http::field::content_type, "text/plain; version=0.0.4");
            response_.body() = context_.metrics.render(lags);
        } else if (request.method() == http::verb::get && target == "/healthz") {
            answerHealth();
        } else if (request.method() == http::verb::get && context_.usage.enabled() && UsageEndpoint::handles(target)) {
            return answerUsage(request, target);
        } else if (context_.files) {
            useFileReply(context_.files->answer(fileRequest(request)));
        } else {
            response_.result(http::status::not_found);
            response_.set(http::field::content_type, "text/plain");
            response_.body() = "not found\n";
        }
        respond(target);
    }

    void respond(const std::string& target) {
        if (!response_.has_content_length()) response_.prepare_payload();
        LogLine(LogLevel::Debug, "http").kv("target", target).kv("status", response_.result_int());
        http::async_write(stream_, response_, beast::bind_front_handler(&HttpSession::onWrite, shared_from_this()));
    }

    // Read on the store thread; the answer is written back on this
    // connection's own thread.
    void answerUsage(const http::request<http::string_body>& request, const std::string& target) {
        beast::error_code ec;
        const std::string remote = stream_.socket().remote_endpoint(ec).address().to_string();
        context_.usage.answer(*context_.store, target, view(request[http::field::authorization]), remote,
                              [self = shared_from_this(), target](UsageEndpoint::Reply reply) {
                                  asio::post(self->stream_.get_executor(), [self, target, reply = std::move(reply)] {
                                      self->response_.result(reply.status);
                                      self->response_.set(http::field::content_type, reply.contentType);
                                      if (reply.status == 401) self->response_.set(http::field::www_authenticate, "Bearer");
                                      self->response_.body() = reply.body;
                                      self->respond(target);
                                  });
                              });
    }

    // A room strand far behind its sweep is stuck or drowning: failing the
    // check lets an orchestrator restart the server.
    // Redis down is said, not failed: the process still serves its rooms
    // and makes new ones, and a balancer that took every process out while
    // Redis is away would stop the whole game (docs/operations.md).
    void answerHealth() {
        const long long lagMs = context_.strands.lag().count();
        const bool healthy = lagMs <= context_.options.maxStrandLagMs;
        response_.result(healthy ? http::status::ok : http::status::service_unavailable);
        response_.set(http::field::content_type, "text/plain");
        response_.body() = healthy ? "ok\n" : "lagging lag_ms=" + std::to_string(lagMs) + "\n";
        if (context_.redis) response_.body() += context_.redis->up() ? "redis: up\n" : "redis: down\n";
        if (!healthy) LogLine(LogLevel::Warn, "unhealthy").kv("lag_ms", lagMs).kv("bound_ms", context_.options.maxStrandLagMs);
    }

    static std::string_view view(beast::string_view text) { return std::string_view(text.data(), text.size()); }

    static UpgradeRequest upgradeRequest(const http::request<http::string_body>& request) {
        const auto origin = request.find(http::field::origin);
        return UpgradeRequest{view(request.target()),
                              origin == request.end() ? std::nullopt : std::optional(view(origin->value())),
                              view(request[http::field::host])};
    }

    // A foreign page knocking is worth a warning; a wrong path is mostly
    // scanners and stale clients, so it stays at debug.
    void noteRefusedUpgrade(RefusedUpgrade why, const http::request<http::string_body>& request) {
        context_.metrics.refuseUpgrade(why);
        beast::error_code ec;
        const std::string remote = stream_.socket().remote_endpoint(ec).address().to_string();
        LogLine line(why == RefusedUpgrade::Origin ? LogLevel::Warn : LogLevel::Debug, "upgrade_refused");
        line.kv("reason", upgradeRefusalName(why)).kv("remote", remote).kv("target", view(request.target()));
        if (why == RefusedUpgrade::Origin) line.kv("origin", view(request[http::field::origin]));
    }

    static FileRequest fileRequest(const http::request<http::string_body>& request) {
        using Method = FileRequest::Method;
        const Method method = request.method() == http::verb::get    ? Method::Get
                              : request.method() == http::verb::head ? Method::Head
                                                                     : Method::Other;
        return FileRequest{method, view(request.target()), view(request[http::field::accept_encoding]),
                           view(request[http::field::if_none_match])};
    }

    // A HEAD reply carries the length a GET would send and no body, so the
    // length is set here rather than taken from the body.
    void useFileReply(FileReply reply) {
        response_.result(static_cast<unsigned>(reply.status));
        for (const auto& [name, value] : reply.headers) response_.set(name, value);
        response_.body() = std::move(reply.body);
        if (reply.status != 304) response_.content_length(reply.contentLength);
    }

    void onWrite(beast::error_code, std::size_t) {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    ServerContext& context_;
    std::unique_ptr<ConnectionLimits::Slot> slot_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    PendingRequests::Ticket pending_ = 0;
};

}  // namespace

void startHttpSession(ServerContext& context, tcp::socket socket, std::unique_ptr<ConnectionLimits::Slot> slot) {
    std::make_shared<HttpSession>(context, std::move(socket), std::move(slot))->run();
}

}  // namespace parvanta::server
