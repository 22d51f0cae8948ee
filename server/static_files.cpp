// Files are read from disk on every request rather than cached at start: a
// rebuilt client (`cmake --build build-wasm`) is served at once without a
// server restart, the ETag follows the file on disk, and memory holds only
// the files in flight. The client's files are small and local, so the
// blocking read on the connection's thread costs less than a copy of the
// whole folder kept for the server's lifetime.
#include "static_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "log.h"

namespace parvanta::server {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIndexFile = "index.html";
constexpr std::string_view kLongCache = "public, max-age=3600";
// A name with its content's hash in it (web/stage.sh: parvanta.3f9c0a1b2c4d.wasm)
// names those bytes for ever: browsers keep it for a year without asking.
constexpr std::string_view kForever = "public, max-age=31536000, immutable";
constexpr std::size_t kContentHashDigits = 12;
// Files that name the others (and the service worker, which browsers
// refetch on their own terms) must be revalidated on every load, so a
// rebuilt client reaches players at once.
constexpr std::string_view kRevalidate = "no-cache";

struct Refusal {
    int status;
    std::string why;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Calls `each` with every trimmed element of a comma-separated header.
template <class Each>
void forEachListed(std::string_view header, Each each) {
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        each(trim(header.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
}

// Percent escapes decoded; nothing when one is cut short or not hex.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

bool hasParentSegment(std::string_view path) {
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (path.substr(at, end - at) == "..") return true;
        at = end + 1;
    }
    return false;
}

// The request target as a path relative to the root, decoded and checked:
// traversal is refused after decoding, so "%2e%2e" is caught like "..".
std::variant<std::string, Refusal> requestPath(std::string_view target) {
    target = target.substr(0, target.find_first_of("?#"));
    if (target.empty() || target.front() != '/') return Refusal{400, "target is not an absolute path"};
    std::optional<std::string> path = percentDecoded(target);
    if (!path) return Refusal{400, "bad percent escape"};
    if (path->find('\0') != std::string::npos) return Refusal{400, "NUL in path"};
    if (path->find('\\') != std::string::npos) return Refusal{400, "backslash in path"};
    if (hasParentSegment(*path)) return Refusal{400, "parent folder in path"};
    // "//x" would be the absolute path "/x" once joined to the root.
    path->erase(0, path->find_first_not_of('/'));
    if (path->empty() || path->back() == '/') *path += kIndexFile;
    return *path;
}

std::string_view contentType(const fs::path& file) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain; charset=utf-8"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
    };
    const std::string extension = lower(file.extension().string());
    for (const auto& [ending, type] : kTypes)
        if (extension == ending) return type;
    return "application/octet-stream";
}

bool isContentHash(std::string_view part) {
    return part.size() == kContentHashDigits && std::all_of(part.begin(), part.end(), [](char c) {
               return hexDigit(c) >= 0 && !std::isupper(static_cast<unsigned char>(c));
           });
}

// Whether a middle part of the dotted name is a content hash (12 hex digits).
bool namesContentHash(std::string_view name) {
    const std::size_t first = name.find('.');
    const std::size_t last = name.rfind('.');
    if (first == std::string_view::npos || first == last) return false;
    std::string_view middle = name.substr(first + 1, last - first - 1);
    while (!middle.empty()) {
        const std::size_t dot = middle.find('.');
        if (isContentHash(middle.substr(0, dot))) return true;
        if (dot == std::string_view::npos) break;
        middle.remove_prefix(dot + 1);
    }
    return false;
}

// A folder whose name ends in a content hash (web/stage.sh: art.3f9c0a1b2c4d)
// holds those bytes for ever, whatever its files are called.
bool inHashedFolder(const fs::path& relative) {
    for (const fs::path& part : relative.parent_path()) {
        const std::string folder = part.string();
        const std::size_t dot = folder.rfind('.');
        if (dot != std::string::npos && isContentHash(std::string_view(folder).substr(dot + 1))) return true;
    }
    return false;
}

// `file` is canonical and inside `root`.
std::string_view cacheControl(const fs::path& root, const fs::path& file) {
    const std::string name = file.filename().string();
    if (namesContentHash(name) || inHashedFolder(file.lexically_relative(root))) return kForever;
    const bool revalidate = name == kIndexFile || name == "sw.js" || name == "manifest.json" ||
                            lower(file.extension().string()) == ".webmanifest";
    return revalidate ? kRevalidate : kLongCache;
}

// Whether the Accept-Encoding header takes `coding` ("gzip" also answers to
// "x-gzip"): named with a weight above 0, or not named and "*" is.
bool accepts(std::string_view acceptEncoding, std::string_view coding) {
    std::optional<bool> named, any;
    forEachListed(acceptEncoding, [&](std::string_view item) {
        const std::size_t semicolon = item.find(';');
        const std::string listed = lower(trim(item.substr(0, semicolon)));
        bool wanted = true;
        if (semicolon != std::string_view::npos) {
            std::string params = lower(item.substr(semicolon + 1));
            params.erase(std::remove(params.begin(), params.end(), ' '), params.end());
            const std::size_t q = params.find("q=");
            // q=0, q=0.0, q=0.000: "not acceptable"; any other weight is a yes.
            if (q != std::string::npos) wanted = params.find_first_not_of("0.", q + 2) < params.find(';', q + 2);
        }
        if (listed == coding || (coding == "gzip" && listed == "x-gzip")) named = named.value_or(false) || wanted;
        else if (listed == "*") any = wanted;
    });
    return named ? *named : any.value_or(false);
}

// The precompressed siblings made at build time (web/stage.sh), best first:
// Brotli is some 15 % smaller than gzip on the wasm.
struct Packing {
    std::string_view coding;
    std::string_view suffix;
};
constexpr Packing kPackings[] = {{"br", ".br"}, {"gzip", ".gz"}};

// Weak comparison, as If-None-Match asks: "W/" does not matter, "*" matches all.
bool matchesTag(std::string_view ifNoneMatch, const std::string& etag) {
    bool hit = false;
    forEachListed(ifNoneMatch, [&](std::string_view tag) {
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        hit = hit || tag == "*" || tag == etag;
    });
    return hit;
}

// Size and modification time of the representation sent: a rebuilt file
// gets a new tag, and each packed body a tag of its own.
std::string etagOf(const fs::path& file, std::uintmax_t size, std::string_view coding) {
    std::error_code ec;
    const auto modified = fs::last_write_time(file, ec).time_since_epoch().count();
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%jx-%llx%s%.*s\"", size, static_cast<unsigned long long>(modified),
                  coding.empty() ? "" : "-", static_cast<int>(coding.size()), coding.data());
    return tag;
}

bool readWhole(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

FileReply plainReply(int status, std::string_view text, bool head) {
    FileReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    if (status == 405) reply.headers.emplace_back("Allow", "GET, HEAD");
    reply.contentLength = text.size();
    if (!head) reply.body = std::string(text);
    return reply;
}

FileReply refused(const FileRequest& request, const Refusal& refusal, bool head) {
    LogLine(LogLevel::Warn, "file_refused").kv("target", request.target).kv("status", refusal.status).kv("why", refusal.why);
    return plainReply(refusal.status, refusal.status == 404 ? "not found\n" : "bad request\n", head);
}

struct Lookup {
    enum class Where { File, Missing, Outside };
    Where where = Where::Missing;
    fs::path file;  // canonical, when found
};

// The regular file a relative path names once symlinks are followed, if it
// still lies inside the root: a link may point anywhere, so the check is on
// where it ends, not on how it was spelt.
Lookup lookUp(const fs::path& root, const std::string& relative) {
    std::error_code ec;
    const fs::path file = fs::canonical(root / relative, ec);
    if (ec) return {};
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || fileAt == file.end()) return {Lookup::Where::Outside, {}};
    if (!fs::is_regular_file(file, ec)) return {};
    return {Lookup::Where::File, file};
}

}  // namespace

StaticFiles::StaticFiles(const fs::path& root) {
    std::error_code ec;
    root_ = fs::canonical(root, ec);
    if (ec || !fs::is_directory(root_, ec))
        throw std::runtime_error("web folder \"" + root.string() + "\" is not a directory");
}

FileReply StaticFiles::answer(const FileRequest& request) const {
    const bool head = request.method == FileRequest::Method::Head;
    if (request.method == FileRequest::Method::Other) return plainReply(405, "method not allowed\n", false);

    const std::variant<std::string, Refusal> path = requestPath(request.target);
    if (const Refusal* refusal = std::get_if<Refusal>(&path)) return refused(request, *refusal, head);
    const std::string& relative = std::get<std::string>(path);
    const Lookup plain = lookUp(root_, relative);
    if (plain.where == Lookup::Where::Outside) return refused(request, Refusal{404, "leads outside the web folder"}, head);
    if (plain.where == Lookup::Where::Missing) return plainReply(404, "not found\n", head);

    // Precompressed at build time: a sibling "<file>.br" or "<file>.gz" is
    // the same file, sent where the client takes its coding.
    bool packed = false;
    std::string_view coding;
    fs::path sent = plain.file;
    for (const Packing& packing : kPackings) {
        const Lookup sibling = lookUp(root_, relative + std::string(packing.suffix));
        if (sibling.where != Lookup::Where::File) continue;
        packed = true;
        if (coding.empty() && accepts(request.acceptEncoding, packing.coding)) {
            coding = packing.coding;
            sent = sibling.file;
        }
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(sent, ec);
    if (ec) return plainReply(404, "not found\n", head);

    FileReply reply;
    const std::string etag = etagOf(sent, size, coding);
    reply.headers.emplace_back("ETag", etag);
    reply.headers.emplace_back("Cache-Control", std::string(cacheControl(root_, plain.file)));
    if (packed) reply.headers.emplace_back("Vary", "Accept-Encoding");
    if (!request.ifNoneMatch.empty() && matchesTag(request.ifNoneMatch, etag)) {
        reply.status = 304;
        return reply;
    }
    reply.headers.emplace_back("Content-Type", std::string(contentType(plain.file)));
    if (!coding.empty()) reply.headers.emplace_back("Content-Encoding", std::string(coding));
    reply.contentLength = size;
    if (head) return reply;
    if (!readWhole(sent, reply.body)) {
        LogLine(LogLevel::Warn, "file_unreadable").kv("file", sent.string());
        return plainReply(404, "not found\n", head);
    }
    reply.contentLength = reply.body.size();
    return reply;
}

}  // namespace parvanta::server
