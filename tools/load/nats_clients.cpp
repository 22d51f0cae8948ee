// The reference relay: the same rooms and traffic through nats-server, one
// subject per room, spoken in its text protocol (INFO/CONNECT/SUB/PUB/MSG/
// PING/PONG) over a plain TCP socket. "echo":false keeps a client's own
// messages from coming back to it, as the game's rooms never send back. An
// idle client connects, subscribes to nothing and only answers PINGs.
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <deque>
#include <istream>
#include <memory>

#include "load_run.h"
#include "measured_client.h"
#include "source_address.h"
#include "traffic_payload.h"

namespace parvanta::load {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One read is outstanding at a time: each line or payload handler starts the next, and a failure
// starts none. The pending handlers hold the shared_ptr that keeps the client alive, so it goes
// away once its reads, writes and timer have ended.
class NatsClient : public std::enable_shared_from_this<NatsClient> {
public:
    NatsClient(asio::io_context& io, LoadRun& run, int client)
        : run_(run), socket_(io), measured_(io, run, client, "nats client") {}

    void start() {
        // Opening and binding come before the connect, which then uses the already open socket and
        // keeps its source address.
        if (const auto error = openFrom(socket_, run_.target(), measuredSource(measured_.client(), run_.options().sources)))
            return measured_.fail("bind: " + error.message());
        socket_.async_connect(run_.target(), [self = shared_from_this()](const boost::system::error_code& error) {
            if (error) return self->measured_.fail("connect: " + error.message());
            self->socket_.set_option(tcp::no_delay(true));
            self->readLine();
        });
    }

private:
    std::string subject() const { return "room." + std::to_string(measured_.room()); }

    void readLine() {
        asio::async_read_until(socket_, input_, "\r\n",
                               [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                   if (error) return self->measured_.fail("read: " + error.message());
                                   std::string line;
                                   std::istream stream(&self->input_);
                                   // The read may have brought in more than one line. getline
                                   // takes the bytes up to the first newline and leaves the rest
                                   // in input_ for the next read.
                                   std::getline(stream, line);
                                   if (!line.empty() && line.back() == '\r') line.pop_back();
                                   self->onLine(line);
                               });
    }

    void onLine(const std::string& line) {
        // Returns without reaching readLine() below, because readPayload() resumes the line
        // reading itself; a second read on the same buffer would mix up lines and payloads.
        if (line.rfind("MSG ", 0) == 0) return readPayload(line);
        if (line.rfind("INFO", 0) == 0) {
            const std::string subscribe = run_.options().idle() ? "" : "SUB " + subject() + " 1\r\n";
            // The PING goes out behind the SUB in the same write, so its PONG marks the
            // subscription as processed. Room 7 sends "SUB room.7 1".
            send("CONNECT {\"verbose\":false,\"pedantic\":false,\"echo\":false,\"name\":\"load-" +
                 std::to_string(measured_.client()) + "\"}\r\n" + subscribe + "PING\r\n");
        } else if (line == "PING") {
            send("PONG\r\n");
        } else if (line == "PONG" && !subscribed_) {
            // The server answers in order: the subscription is in place.
            subscribed_ = true;
            measured_.settle();
            run_.clientReady();
            if (!run_.options().idle()) startRaising();
        } else if (line.rfind("-ERR", 0) == 0) {
            return measured_.fail(line);
        }
        readLine();
    }

    // MSG <subject> <sid> [reply-to] <#bytes>
    void readPayload(const std::string& line) {
        // The size is the last field with or without a reply-to, hence the search from the right:
        // "MSG room.7 1 20" gives 20.
        const std::size_t bytes = std::strtoul(line.c_str() + line.rfind(' ') + 1, nullptr, 10);
        const std::size_t buffered = input_.size();
        // Counts the payload's closing CRLF. With 20 bytes announced and 5 buffered, 17 are still
        // to come; with 30 buffered none are, and the unsigned subtraction must not wrap.
        const std::size_t needed = bytes + 2 > buffered ? bytes + 2 - buffered : 0;
        asio::async_read(socket_, input_, asio::transfer_exactly(needed),
                         [self = shared_from_this(), bytes](const boost::system::error_code& error, std::size_t) {
                             if (error) return self->measured_.fail("read: " + error.message());
                             std::string payload(bytes + 2, '\0');
                             self->input_.sgetn(payload.data(), static_cast<std::streamsize>(payload.size()));
                             // Drops the CRLF, which payloadSentMicros() would otherwise reject as
                             // text after the send time.
                             payload.resize(bytes);
                             const std::int64_t sent = payloadSentMicros(payload);
                             if (sent >= 0) self->run_.figures().received(sent, nowMicros());
                             self->readLine();
                         });
    }

    void startRaising() {
        // The bare this is valid because the owner passed alongside lives as long as the callback
        // can be called.
        measured_.startRaising(shared_from_this(), [this](const std::string& payload) {
            send("PUB " + subject() + " " + std::to_string(payload.size()) + "\r\n" + payload + "\r\n");
        });
    }

    void send(std::string data) {
        queue_.push_back(std::move(data));
        // A size of 1 means no write was in flight; otherwise the running write's handler gets to
        // this entry in turn, so messages never interleave on the socket.
        if (queue_.size() == 1) writeNext();
    }
    void writeNext() {
        // The buffer only points into the front string, so that entry stays queued until the write
        // is done. Appending to a deque leaves it in place.
        asio::async_write(socket_, asio::buffer(queue_.front()),
                          [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                              if (error) return self->measured_.fail("write: " + error.message());
                              self->queue_.pop_front();
                              if (!self->queue_.empty()) self->writeNext();
                          });
    }

    LoadRun& run_;
    tcp::socket socket_;
    MeasuredClient measured_;
    asio::streambuf input_;
    std::deque<std::string> queue_;
    // Set at the first PONG, for idle clients too, so that a later PONG cannot report the client
    // ready twice.
    bool subscribed_ = false;
};

}  // namespace

void startNatsClients(asio::io_context& io, LoadRun& run) {
    run.start([&io, &run](int client) { std::make_shared<NatsClient>(io, run, client)->start(); });
}

}  // namespace parvanta::load
