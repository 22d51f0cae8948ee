// The wire's JSON reader under hostile text: any bytes parse or are refused
// with a reason, and what it accepts the writer writes as text that parses
// back to the same value (written again, the same text).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "wire/json.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "json_fuzz: %s: %s\n", what, text.c_str());
    std::abort();
}

void check(std::string_view text, const parvanta::json::ParseLimits& limits) {
    std::string error;
    const auto value = parvanta::json::parse(text, &error, limits);
    if (!value) {
        if (error.empty()) fail("refused without a reason", std::string(text));
        return;
    }
    const std::string written = parvanta::json::write(*value);
    std::string again;
    const auto reread = parvanta::json::parse(written, &again, limits);
    // Writing adds no depth, but escapes can make the text longer than the
    // limit the input was held to.
    if (!reread && written.size() <= limits.maxBytes) fail("written text does not parse", written);
    if (reread && parvanta::json::write(*reread) != written) fail("written text does not read back the same", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text, {});
    // Tight limits reach the refusals at the bounds.
    check(text, parvanta::json::ParseLimits{64, 3});
    return 0;
}
