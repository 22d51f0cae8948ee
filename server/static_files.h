// The browser client's built files, served from one folder (`--web DIR`) on
// the same port as the WebSocket and /metrics. Only GET and HEAD; a request
// is answered from what is on disk at that moment, never from outside DIR.
//
// Kept free of Beast: the session turns a request into a FileRequest and the
// FileReply back into a response, so this file compiles fast and reads as
// plain rules about paths, types, caching and encodings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvanta::server {

struct FileRequest {
    enum class Method { Get, Head, Other };
    Method method = Method::Get;
    std::string_view target;          // as sent: path, maybe a query
    std::string_view acceptEncoding;  // the Accept-Encoding header, or empty
    std::string_view ifNoneMatch;     // the If-None-Match header, or empty
};

struct FileReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                 // empty for HEAD and 304
    std::uint64_t contentLength = 0;  // what a GET sends, also for HEAD
};

class StaticFiles {
public:
    // Throws std::runtime_error when `root` is not a readable directory.
    explicit StaticFiles(const std::filesystem::path& root);

    FileReply answer(const FileRequest& request) const;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;  // canonical
};

}  // namespace parvanta::server
