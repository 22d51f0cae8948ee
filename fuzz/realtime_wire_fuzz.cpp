// The wire decoders under hostile frames, on both ends: any frame decodes
// or is refused with a reason, and a decoded message encodes to a frame that
// decodes to a message encoding to the very same frame, so the two ends
// cannot disagree on a field the decoder let through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "wire/realtime_codec.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& frame) {
    std::fprintf(stderr, "realtime_wire_fuzz: %s: %s\n", what, frame.c_str());
    std::abort();
}

template <class Decode>
void check(std::string_view frame, Decode decode, const char* end) {
    std::string error;
    const auto message = decode(frame, &error);
    if (!message) {
        if (error.empty()) fail("a frame was refused without a reason", std::string(frame));
        return;
    }
    const std::string encoded = parvanta::wire::encode(*message);
    std::string again;
    const auto reread = decode(encoded, &again);
    if (!reread) fail((std::string(end) + " message does not decode from its own encoding (" + again + ")").c_str(), encoded);
    if (parvanta::wire::encode(*reread) != encoded) fail("encode, decode, encode changes the frame", encoded);
    if (parvanta::wire::kindName(*reread) != parvanta::wire::kindName(*message)) fail("the kind changed", encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    check(frame, [](std::string_view f, std::string* e) { return parvanta::wire::decodeClient(f, e); }, "a client");
    check(frame, [](std::string_view f, std::string* e) { return parvanta::wire::decodeServer(f, e); }, "a server");
    return 0;
}
