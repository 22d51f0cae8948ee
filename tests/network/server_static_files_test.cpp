// The browser client's files served by the real parvanta-server (--web) on
// the port its WebSocket uses. Requests are written as raw bytes and the
// answer read to the end of the connection, so hostile targets reach the
// server as sent and a HEAD answer shows exactly what followed its headers.
#include <gtest/gtest.h>

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

// Starts a real server on a throwaway web folder, sends it handwritten HTTP requests and checks
// the status, headers and body that come back. ask() opens a fresh connection for one request,
// reads until the server closes it and parses the bytes into an Answer. The fixture builds the
// folder first and then starts the server on it, so a test can compare answers with the files on
// disk, change those files while the server runs and read its log afterwards. The last two tests
// start servers of their own, one without a web folder and one with a path that does not exist.
struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // every byte after the blank line

    bool has(const std::string& name) const { return headers.count(name) != 0; }
    // A missing header reads as an empty string, so a test can compare it with "" or with another
    // answer's missing header. Use has() where absent and empty must be told apart. Names must be
    // asked for in lower case.
    std::string operator[](const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Each entry of headers is one full "Name: value" line without its line end, which is added here.
// An answer without a complete header block comes back as a default Answer with status 0, which no
// expected status equals.
Answer ask(std::uint16_t port, const std::string& method, const std::string& target,
           const std::vector<std::string>& headers = {}) {
    asio::io_context io;
    tcp::socket socket(io);
    tcp::resolver resolver(io);
    asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(port)));
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const std::string& header : headers) request += header + "\r\n";
    request += "\r\n";
    asio::write(socket, asio::buffer(request));
    std::string raw;
    boost::system::error_code ec;
    // Reading to the end of the stream finishes with an eof error even when all went well. Taking
    // it in ec keeps the read from throwing, and the bytes received so far stay in raw.
    asio::read(socket, asio::dynamic_buffer(raw), ec);  // the server closes after one answer

    Answer answer;
    const std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) return answer;
    // The body is not cut to Content-Length, so surplus bytes sent after the headers of a HEAD or
    // 304 answer would show up here.
    answer.body = raw.substr(end + 4);
    std::istringstream head(raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    // In "HTTP/1.1 200 OK" the version and the space fill positions 0 to 8, so the three digits
    // start at 9. The length check makes sure they are there before stoi sees them.
    if (line.size() > 12) answer.status = std::stoi(line.substr(9, 3));
    while (std::getline(head, line)) {
        // getline splits at the line feed and leaves the carriage return. The last header has
        // none, because raw was cut just before the blank line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // For "ETag: x" the colon is at 4 and the search from 5 skips the space, so the value
        // starts at 6. A repeated header keeps its last value.
        answer.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    return answer;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string rather than an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture folder copied into a fresh place, next to a secret file the
// server must never hand out, with symlinks that lead to it.
class StaticFilesTest : public ::testing::Test {
protected:
    static fs::path makeSite() {
        // The clock count in the name gives a run its own folder, so leftovers from an earlier one
        // are not picked up.
        const fs::path place = fs::temp_directory_path() /
                               ("parvanta-web-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(place);
        fs::copy(PARVANTA_WEB_FIXTURE, place / "web", fs::copy_options::recursive);
        std::ofstream(place / "secret.txt") << kSecret;
        // A relative link target is resolved from the folder that holds the link, so this one
        // leads from web/ up to the secret file beside it. The "up" link leads to the whole parent
        // folder, which makes /up/secret.txt a second way there.
        fs::create_symlink("../secret.txt", place / "web" / "escape.txt");
        fs::create_symlink("..", place / "web" / "up");
        fs::create_symlink("parvanta.wasm", place / "web" / "alias.wasm");  // inside: allowed
        fs::copy_file(place / "web" / "parvanta.wasm", place / "web" / "parvanta.0123456789ab.wasm");
        // The first name carries 12 lower-case hex digits, the second only 11 and the third has
        // upper-case letters. The caching test expects just the first to count as content-hashed.
        for (const char* folder : {"art.0123456789ab/icon", "art.0123456789a/icon", "art.0123456789AB/icon"}) {
            fs::create_directories(place / "web" / folder);
            std::ofstream(place / "web" / folder / "coin.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
        }
        return place;
    }

    // This body runs before the members are destroyed, so the folder goes while the ServerProcess
    // object still exists. The error_code overload keeps a failed removal from throwing out of a
    // destructor. Symlinks are removed themselves, not what they point to.
    ~StaticFilesTest() override {
        std::error_code ignored;
        fs::remove_all(place, ignored);
    }

    Answer get(const std::string& target, const std::vector<std::string>& headers = {}) {
        return ask(server.port(), "GET", target, headers);
    }
    fs::path web() const { return place / "web"; }
    std::string serverLog() const { return readFile(server.logPath()); }

    static constexpr const char* kSecret = "the server must not send this";
    // Members are initialised in the order they are declared, so place must stay above server: the
    // server's argument is built from it and the folder has to exist when the process starts.
    fs::path place = makeSite();
    ServerProcess server{{"--web", (place / "web").string()}};
};

TEST_F(StaticFilesTest, EachFileComesWithItsTypeAndCaching) {
    constexpr const char* kSvg = "image/svg+xml";
    // target is what the request line carries and file is the name under web/ whose bytes must
    // come back. They differ for "/", for a query string and for the symlink.
    struct Case {
        const char* target;
        const char* file;
        const char* type;
        const char* cache;
    };
    // The query is not part of the name: "?v=2" changes nothing, and a hashed name after the
    // question mark does not earn the long lifetime. The page and the manifest must be
    // revalidated, the other plain names may be kept for an hour. A .gz file asked for by its own
    // name is plain data, not a coding of parvanta.js.
    for (const Case& c : {
             Case{"/", "index.html", "text/html; charset=utf-8", "no-cache"},
             Case{"/index.html", "index.html", "text/html; charset=utf-8", "no-cache"},
             Case{"/parvanta.wasm", "parvanta.wasm", "application/wasm", "public, max-age=3600"},
             Case{"/parvanta.wasm?v=2", "parvanta.wasm", "application/wasm", "public, max-age=3600"},
             Case{"/alias.wasm", "parvanta.wasm", "application/wasm", "public, max-age=3600"},
             Case{"/parvanta.js", "parvanta.js", "text/javascript; charset=utf-8", "public, max-age=3600"},
             // A content-hashed name is kept for good; a near miss is not one.
             Case{"/parvanta.0123456789ab.wasm", "parvanta.0123456789ab.wasm", "application/wasm", "public, max-age=31536000, immutable"},
             Case{"/alias.wasm?parvanta.0123456789ab.wasm", "parvanta.wasm", "application/wasm", "public, max-age=3600"},
             // So is every file of a content-hashed folder (the art).
             Case{"/art.0123456789ab/icon/coin.svg", "art.0123456789ab/icon/coin.svg", kSvg, "public, max-age=31536000, immutable"},
             Case{"/art.0123456789a/icon/coin.svg", "art.0123456789a/icon/coin.svg", kSvg, "public, max-age=3600"},
             Case{"/art.0123456789AB/icon/coin.svg", "art.0123456789AB/icon/coin.svg", kSvg, "public, max-age=3600"},
             Case{"/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json", "no-cache"},
             Case{"/parvanta.js.gz", "parvanta.js.gz", "application/octet-stream", "public, max-age=3600"},
         }) {
        SCOPED_TRACE(c.target);
        const Answer a = get(c.target);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a["content-type"], c.type);
        EXPECT_EQ(a["cache-control"], c.cache);
        EXPECT_FALSE(a["etag"].empty());
        // No Accept-Encoding was sent, so even parvanta.js, which has packed siblings, must arrive
        // unpacked.
        EXPECT_FALSE(a.has("content-encoding"));
        EXPECT_EQ(a.body, readFile(web() / c.file));
        EXPECT_EQ(a["content-length"], std::to_string(a.body.size()));
    }
}

TEST_F(StaticFilesTest, APackedSiblingIsSentOnlyWhenTheClientAcceptsItsCodingBrotliFirst) {
    // Keyed by the Content-Encoding expected with the body; the empty key is the plain file.
    const std::map<std::string, std::string> bodies = {{"", readFile(web() / "parvanta.js")},
                                                       {"gzip", readFile(web() / "parvanta.js.gz")},
                                                       {"br", readFile(web() / "parvanta.js.br")}};
    // If a packed file equalled the plain one, the body checks below could not tell which was
    // sent.
    ASSERT_NE(bodies.at(""), bodies.at("gzip"));
    ASSERT_NE(bodies.at(""), bodies.at("br"));
    // Pairs of the Accept-Encoding value and the coding it must lead to. Brotli wins wherever it
    // is accepted, whatever the order or the weights. A weight of 0 refuses a coding even beside
    // "*": "*, br;q=0" leaves gzip, while "*, gzip;q=0" still allows br.
    for (const auto& [acceptEncoding, coding] : std::vector<std::pair<std::string, std::string>>{
             {"gzip", "gzip"},
             {"x-gzip", "gzip"},
             {"deflate, gzip, br", "br"},
             {"gzip, deflate, br, zstd", "br"},
             {"br;q=1.0, GZIP;q=0.5", "br"},
             {"br;q=0, gzip", "gzip"},
             {"*", "br"},
             {"", ""},
             {"deflate, br", "br"},
             {"deflate", ""},
             {"identity", ""},
             {"gzip;q=0", ""},
             {"gzip; q=0.000, deflate", ""},
             {"*, gzip;q=0", "br"},
             {"*, br;q=0", "gzip"},
             {"*, br;q=0, gzip;q=0", ""},
         }) {
        SCOPED_TRACE("Accept-Encoding: " + acceptEncoding);
        const Answer a = get("/parvanta.js", {"Accept-Encoding: " + acceptEncoding});
        EXPECT_EQ(a.status, 200);
        // Compared inside EXPECT_TRUE so that a failure prints a size and not the packed bytes.
        EXPECT_TRUE(a.body == bodies.at(coding)) << a.body.size() << " bytes";
        EXPECT_EQ(a["content-encoding"], coding);
        EXPECT_EQ(a["content-type"], "text/javascript; charset=utf-8");  // the type of what it unpacks to
        // Expected on the plain answer too, since a cache that stored it must know that another
        // Accept-Encoding could get a different body.
        EXPECT_EQ(a["vary"], "Accept-Encoding");
    }
    // Two bodies, two tags: a cache must not answer one with the other.
    std::set<std::string> tags;
    for (const char* acceptEncoding : {"", "gzip", "br"})
        tags.insert(get("/parvanta.js", {std::string("Accept-Encoding: ") + acceptEncoding})["etag"]);
    // A set drops duplicates, so 3 means that the plain, gzip and Brotli answers each had a tag of
    // their own.
    EXPECT_EQ(tags.size(), 3u);
    // A file with a gzip sibling only is sent gzipped to a client that
    // would take Brotli too.
    fs::remove(web() / "parvanta.js.br");
    // The server was already running, and had sent the Brotli file, when that file was removed, so
    // the choice must follow what is on disk now.
    const Answer gzipOnly = get("/parvanta.js", {"Accept-Encoding: gzip, br"});
    EXPECT_EQ(gzipOnly["content-encoding"], "gzip");
    EXPECT_TRUE(gzipOnly.body == bodies.at("gzip"));

    const Answer noSibling = get("/index.html", {"Accept-Encoding: gzip"});
    EXPECT_EQ(noSibling.body, readFile(web() / "index.html"));
    EXPECT_FALSE(noSibling.has("content-encoding"));
    // With one possible body there is nothing for the answer to vary on.
    EXPECT_FALSE(noSibling.has("vary"));
}

TEST_F(StaticFilesTest, AMatchingTagIsAnsweredWithNotModifiedUntilTheFileChanges) {
    const std::string tag = get("/parvanta.wasm")["etag"];
    ASSERT_FALSE(tag.empty());
    // The same tag as sent, in its weak form, as the second entry of a list, and the wildcard that
    // matches whatever exists.
    for (const std::string& ifNoneMatch : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
        SCOPED_TRACE("If-None-Match: " + ifNoneMatch);
        const Answer a = get("/parvanta.wasm", {"If-None-Match: " + ifNoneMatch});
        EXPECT_EQ(a.status, 304);
        EXPECT_EQ(a.body, "");
        EXPECT_EQ(a["etag"], tag);
        EXPECT_EQ(a["cache-control"], "public, max-age=3600");
    }
    EXPECT_EQ(get("/parvanta.wasm", {"If-None-Match: \"other\""}).status, 200);
    const std::string gzipTag = get("/parvanta.js", {"Accept-Encoding: gzip"})["etag"];
    // The tag names one coding of the file, so it matches only when the request would be answered
    // with that coding.
    EXPECT_EQ(get("/parvanta.js", {"If-None-Match: " + gzipTag}).status, 200);  // the plain body is another one
    EXPECT_EQ(get("/parvanta.js", {"If-None-Match: " + gzipTag, "Accept-Encoding: gzip"}).status, 304);

    // A rebuilt file is sent again: the old tag no longer matches.
    std::ofstream(web() / "parvanta.wasm", std::ios::binary | std::ios::trunc) << std::string("\0asm\1\0\0\0\0", 9);
    const Answer rebuilt = get("/parvanta.wasm", {"If-None-Match: " + tag});
    EXPECT_EQ(rebuilt.status, 200);
    // The new content has NUL bytes in it, which is why it was written with an explicit length of
    // 9.
    EXPECT_EQ(rebuilt.body.size(), 9u);
    EXPECT_NE(rebuilt["etag"], tag);
}

TEST_F(StaticFilesTest, HeadAnswersWithTheHeadersOfGetAndNoBody) {
    // The list covers a plain file, a packed one, the index page and a 404, so error answers are
    // held to the same rule.
    for (const auto& [target, acceptEncoding] : std::vector<std::pair<std::string, std::string>>{
             {"/parvanta.wasm", ""}, {"/parvanta.js", "gzip"}, {"/", ""}, {"/missing.js", ""}}) {
        SCOPED_TRACE(target + " " + acceptEncoding);
        const std::vector<std::string> headers = {"Accept-Encoding: " + acceptEncoding};
        const Answer full = get(target, headers);
        const Answer head = ask(server.port(), "HEAD", target, headers);
        EXPECT_EQ(head.status, full.status);
        EXPECT_EQ(head.body, "");
        // A header missing from both answers compares as "" with "" and passes; one missing from a
        // single answer fails.
        for (const char* name : {"content-length", "content-type", "content-encoding", "etag", "cache-control"})
            EXPECT_EQ(head[name], full[name]) << name;
    }
}

TEST_F(StaticFilesTest, PathsLeadingOutOfTheFolderAreRefusedAndLogged) {
    struct Case {
        const char* target;
        int status;
    };
    // Targets that are malformed or hold a parent folder, a backslash or a NUL get 400, also when
    // these are percent-encoded: "%2E%2E%2F" decodes to "../". Well-formed targets that lead
    // outside through a link, or name nothing, get 404.
    for (const Case& c : {
             Case{"/../secret.txt", 400},
             Case{"/%2e%2e/secret.txt", 400},
             Case{"/%2E%2E%2Fsecret.txt", 400},
             Case{"/..%5csecret.txt", 400},
             Case{"/..\\secret.txt", 400},
             Case{"/parvanta.js%00.html", 400},
             Case{"/%zz", 400},
             Case{"/parvanta.js%2", 400},
             Case{"secret.txt", 400},
             Case{"/escape.txt", 404},
             Case{"/up/secret.txt", 404},
             Case{"//etc/passwd", 404},
             Case{"/%2Fetc%2Fpasswd", 404},
             Case{"/missing.html", 404},
         }) {
        SCOPED_TRACE(c.target);
        const Answer a = get(c.target);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.body.find(kSecret), std::string::npos);
        // Text that a Unix password file would contain, for the two targets that aim at
        // /etc/passwd.
        EXPECT_EQ(a.body.find("root:"), std::string::npos);
    }
    // A link that leads outside and a missing file both answer 404, so the log is where the two
    // can be told apart.
    const std::string log = serverLog();
    for (const char* why : {"parent folder in path", "backslash in path", "NUL in path", "bad percent escape",
                            "target is not an absolute path", "leads outside the web folder"})
        EXPECT_NE(log.find(why), std::string::npos) << why << "\n" << log;
    // The refusals changed nothing: the folder is served as before.
    EXPECT_EQ(get("/").status, 200);
}

TEST_F(StaticFilesTest, MethodsOtherThanGetAndHeadAreNotAllowed) {
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        SCOPED_TRACE(method);
        // Declares an empty body, so the request is complete once its headers have arrived.
        const Answer a = ask(server.port(), method, "/index.html", {"Content-Length: 0"});
        EXPECT_EQ(a.status, 405);
        EXPECT_EQ(a["allow"], "GET, HEAD");
    }
}

TEST_F(StaticFilesTest, TheWebSocketMetricsAndHealthStayOnTheSamePort) {
    WsClient client;
    client.connect(server.port());
    client.greet("ua", "Ana");
    EXPECT_TRUE(client.isOpen());
    // These requests go over connections of their own while the WebSocket is still open.
    EXPECT_EQ(httpGet(server.port(), "/healthz").body, "ok\n");
    const HttpResult metrics = httpGet(server.port(), "/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_NE(metrics.body.find("parvanta_connections 1"), std::string::npos) << metrics.body;
    EXPECT_EQ(get("/").status, 200);
}

TEST(StaticFilesOff, WithoutAWebFolderNoFileIsServed) {
    ServerProcess server;
    for (const char* target : {"/", "/index.html", "/parvanta.wasm"}) EXPECT_EQ(httpGet(server.port(), target).status, 404);
    // Shows that the 404s come from the missing folder and not from a server that answers nothing.
    EXPECT_EQ(httpGet(server.port(), "/healthz").status, 200);
}

TEST(StaticFilesOff, AWebFolderThatIsNotThereStopsTheServerAtStart) {
    // A server that cannot start surfaces as an exception from the ServerProcess constructor, so a
    // mistyped folder is noticed at once and not at the first request.
    EXPECT_THROW(ServerProcess({"--web", "/nonexistent/parvanta-web"}), std::runtime_error);
}

}  // namespace
}  // namespace parvanta::testing
