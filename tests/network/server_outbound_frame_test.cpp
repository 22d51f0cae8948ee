// The frames the server sends are framed once and shared; their bytes are
// the ones Beast's websocket stream wrote when it framed each message itself
// (server role, default options), whatever the message's length.
#include <gtest/gtest.h>

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket.hpp>

#include <thread>

#include "outbound_frame.h"

namespace parvanta::server {
namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using Local = asio::local::stream_protocol;

std::string textOfLength(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

// What Beast puts on the socket for one text message from a server.
std::string beastFraming(const std::string& text) {
    asio::io_context io;
    Local::socket serverSide(io), clientSide(io);
    asio::local::connect_pair(serverSide, clientSide);
    const std::string upgrade =
        "GET / HTTP/1.1\r\nHost: test\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    asio::write(clientSide, asio::buffer(upgrade));
    websocket::stream<Local::socket> ws(std::move(serverSide));
    ws.accept();
    std::thread writer([&] {
        ws.text(true);
        ws.write(asio::buffer(text));
        ws.next_layer().shutdown(Local::socket::shutdown_send);
    });
    std::string bytes;
    boost::system::error_code ec;
    asio::read(clientSide, asio::dynamic_buffer(bytes), ec);  // to the end of the stream
    writer.join();
    const auto endOfAnswer = bytes.find("\r\n\r\n");
    EXPECT_NE(endOfAnswer, std::string::npos);
    return bytes.substr(endOfAnswer + 4);
}

TEST(OutboundFrame, BytesAreBeastsFramingAtEveryLengthBoundary) {
    // Around the 7-bit, 16-bit and 64-bit length fields and the 4096-byte fragments.
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{125}, std::size_t{126},
                                     std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{8192},
                                     std::size_t{12289}, std::size_t{65535}, std::size_t{65536}, std::size_t{70000}}) {
        const std::string text = textOfLength(length);
        const SharedFrame frame = OutboundFrame::ofText(text);
        EXPECT_EQ(std::string(frame->bytes()), beastFraming(text)) << "length " << length;
        EXPECT_EQ(frame->text(), text) << "length " << length;
        EXPECT_EQ(frame->textSize(), length);
    }
}

// A message is framed where it is encoded; the bytes are those of framing
// the codec's text, on either side of each header size and of a fragment.
TEST(OutboundFrame, AMessageIsFramedAsItsEncodedText) {
    for (const std::size_t payload : {std::size_t{0}, std::size_t{2}, std::size_t{80}, std::size_t{120},
                                      std::size_t{4030}, std::size_t{4060}, std::size_t{5000}}) {
        const wire::ServerMessage message = wire::Event{7, textOfLength(payload), 2, "ub"};
        const std::string text = wire::encode(message);
        const SharedFrame frame = OutboundFrame::of(message);
        EXPECT_EQ(std::string(frame->bytes()), std::string(OutboundFrame::ofText(text)->bytes()))
            << "text of " << text.size() << " bytes";
        EXPECT_EQ(frame->text(), text);
        EXPECT_EQ(frame->textSize(), text.size());
    }
}

}  // namespace
}  // namespace parvanta::server
