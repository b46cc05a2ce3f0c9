#include "platform/net/http_framing.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace std::string_literals;

TEST(FrameRequest, WritesTheRequestAsItGoesOnTheWire) {
    const std::vector<std::pair<std::string, std::string>> signedHeaders = {
        {"x-tuvo-key", "AK1"}, {"User-Agent", "tuvo/1.0"}};
    const struct {
        const char* name;
        HttpRequest request;
        std::string wire;
    } cases[] = {
        {"get",
         {HttpMethod::Get, "https", "api.example.test", "/v1/acme/keys?page=2", signedHeaders,
          std::nullopt},
         "GET /v1/acme/keys?page=2 HTTP/1.1\r\nHost: api.example.test\r\nx-tuvo-key: AK1\r\n"
         "User-Agent: tuvo/1.0\r\nConnection: close\r\n\r\n"},
        {"put with a body",
         {HttpMethod::Put,
          "https",
          "localhost:18443",
          "/v1/p",
          {{"Content-Type", "application/json"}},
          R"({"a":"b"})"},
         "PUT /v1/p HTTP/1.1\r\nHost: localhost:18443\r\nContent-Type: application/json\r\n"
         "Content-Length: 9\r\nConnection: close\r\n\r\n{\"a\":\"b\"}"},
        {"post with an empty body",
         {HttpMethod::Post, "https", "[::1]:8443", "/v1/p", {}, ""},
         "POST /v1/p HTTP/1.1\r\nHost: [::1]:8443\r\nContent-Length: 0\r\nConnection: "
         "close\r\n\r\n"},
        {"delete",
         {HttpMethod::Delete, "http", "h", "/", {{"x-tuvo-token", "a\tb"}}, std::nullopt},
         "DELETE / HTTP/1.1\r\nHost: h\r\nx-tuvo-token: a\tb\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& [name, request, wire] : cases) {
        EXPECT_EQ(wire, FrameRequest(request)) << name;
    }
}

TEST(FrameRequest, RefusesWhatWouldBreakTheFraming) {
    const auto get = [](std::string server, std::string target, std::string name,
                        std::string value) {
        return HttpRequest{HttpMethod::Get,
                           "https",
                           std::move(server),
                           std::move(target),
                           {{std::move(name), std::move(value)}},
                           std::nullopt};
    };
    const struct {
        const char* name;
        HttpRequest request;
    } cases[] = {
        {"line break in a value", get("h", "/", "x-tuvo-token", "t\r\nx-admin: 1")},
        {"bare line feed in a value", get("h", "/", "x-tuvo-token", "t\nx")},
        {"NUL in a value", get("h", "/", "x-tuvo-token", std::string("t\0x", 3))},
        {"blank in a name", get("h", "/", "x tuvo", "t")},
        {"empty name", get("h", "/", "", "t")},
        {"blank in the target", get("h", "/a b", "x", "t")},
        {"line break in the target", get("h", "/a\r\nHost: evil", "x", "t")},
        {"target without its slash", get("h", "v1/keys", "x", "t")},
        {"line break in the server", get("h\r\nX: y", "/", "x", "t")},
        {"empty server", get("", "/", "x", "t")},
    };
    for (const auto& [name, request] : cases) {
        EXPECT_EQ(std::nullopt, FrameRequest(request)) << name;
    }
}

struct Reply {
    int status;
    std::string body;
    bool operator==(const Reply&) const = default;
};

std::optional<Reply> Read(const std::vector<std::string_view>& pieces) {
    HttpReplyReader reader;
    for (const std::string_view piece : pieces) {
        if (!reader.Feed(piece)) break;
    }
    std::optional<HttpResponse> reply = std::move(reader).Finish();
    if (!reply) return std::nullopt;
    return Reply{reply->status, std::move(reply->body)};
}

// The reply read from the bytes arriving all at once, and one at a time: both must agree.
std::optional<Reply> ReadWholeAndBytewise(std::string_view bytes) {
    std::vector<std::string_view> single;
    for (std::size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
    const std::optional<Reply> whole = Read({bytes});
    EXPECT_EQ(whole, Read(single)) << "read one byte at a time";
    return whole;
}

std::string Chunked(std::string_view chunks) {
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(chunks);
}

TEST(HttpReplyReader, ReadsEveryFramingAndKeepsWhatACutOffBodyHolds) {
    const std::string flood = "HTTP/1.1 200 OK\r\n" + [] {
        std::string lines;
        while (lines.size() <= kMaxReplyHeaderBytes) lines += "X: y\r\n";
        return lines;
    }() + "Content-Length: 2\r\n\r\nok";
    const std::string longLine =
        "HTTP/1.1 200 OK\r\nX: " + std::string(kMaxReplyHeaderBytes, 'a') + "\r\n\r\n";
    // Status line, one header line and the empty line: 24 bytes and the header's value.
    const auto headersOf = [](std::size_t bytes) {
        return "HTTP/1.1 200 OK\r\nX: " + std::string(bytes - 24, 'a') + "\r\n\r\nbody";
    };
    const std::string tooLongChunkLine = Chunked("2\r\nok\r\n1;" + std::string(2000, 'e') + "\r\n");

    const struct {
        const char* name;
        std::string bytes;
        std::optional<Reply> reply;
    } cases[] = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
         Reply{200, "hello"}},
        {"bytes past the length are not body",
         "HTTP/1.1 404 Not Found\r\ncontent-length: 2\r\n\r\nokHTTP/1.1 200", Reply{404, "ok"}},
        {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok",
         Reply{200, "ok"}},
        {"zero length", "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n", Reply{201, ""}},
        {"bare line feeds, no reason", "HTTP/1.0 500\nContent-Length: 1\n\nx", Reply{500, "x"}},
        {"read to the end", "HTTP/1.1 502 Bad Gateway\r\n\r\n<html>", Reply{502, "<html>"}},
        {"chunked", Chunked("5\r\nhello\r\n6;name=value\r\n world\r\n0\r\nTrailer: t\r\n\r\nafter"),
         Reply{200, "hello world"}},
        {"chunked, upper-case size and coding list",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, CHUNKED\r\nContent-Length: 99\r\n\r\n"
         "A\r\n0123456789\r\n0\r\n\r\n",
         Reply{200, "0123456789"}},
        {"another coding last is read to the end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n5\r\nhello",
         Reply{200, "5\r\nhello"}},
        {"no body for 204 and 304", "HTTP/1.1 204 No Content\r\n\r\nstray", Reply{204, ""}},
        {"interim replies passed over",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         Reply{200, "ok"}},
        {"headers at the bound", headersOf(kMaxReplyHeaderBytes), Reply{200, "body"}},
        {"folded lines continue the one before",
         "HTTP/1.1 409 Conflict\r\nX-Note: a\r\n  b\r\n\tc\r\nContent-Length:\r\n 5\r\n\r\n"
         "hello",
         Reply{409, "hello"}},
        {"folded coding list",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity,\r\n chunked\r\n\r\n"
         "2\r\nok\r\n0\r\n\r\n",
         Reply{200, "ok"}},
        {"control bytes in a header the client never reads",
         "HTTP/1.1 200 OK\r\nX: a\x01\0b\rc\r\nContent-Length: 2\r\n\r\nok"s, Reply{200, "ok"}},

        {"cut off in the body", "HTTP/1.1 500 Internal\r\nContent-Length: 10\r\n\r\n{\"er",
         Reply{500, "{\"er"}},
        {"cut off in a chunk", Chunked("5\r\nhello\r\n6\r\n wo"), Reply{200, "hello wo"}},
        {"cut off before the last chunk", Chunked("5\r\nhello\r\n"), Reply{200, "hello"}},
        {"chunk size not hexadecimal", Chunked("5\r\nhello\r\nzz\r\n5\r\nworld\r\n0\r\n\r\n"),
         Reply{200, "hello"}},
        {"chunk size missing", Chunked("5\r\nhello\r\n\r\n"), Reply{200, "hello"}},
        {"negative chunk size", Chunked("-5\r\nhello\r\n0\r\n\r\n"), Reply{200, ""}},
        {"chunk longer than its size", Chunked("5\r\nhello world\r\n0\r\n\r\n"),
         Reply{200, "hello"}},
        {"chunk-size line too long", tooLongChunkLine, Reply{200, "ok"}},

        {"nothing", "", std::nullopt},
        {"cut off in the status line", "HTTP/1.1 20", std::nullopt},
        {"only interim replies", "HTTP/1.1 100 Continue\r\n\r\n", std::nullopt},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", std::nullopt},
        {"version 2", "HTTP/2 200\r\n\r\n", std::nullopt},
        {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", std::nullopt},
        {"status run into the reason", "HTTP/1.1 200OK\r\n\r\n", std::nullopt},
        {"status below 100", "HTTP/1.1 099 Low\r\n\r\n", std::nullopt},
        {"header line without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", std::nullopt},
        {"folded line starting the headers", "HTTP/1.1 200 OK\r\n X: a\r\n\r\n", std::nullopt},
        {"blank before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nx", std::nullopt},
        {"control character in the length", "HTTP/1.1 200 OK\r\nContent-Length: 2\x01\r\n\r\nok",
         std::nullopt},
        {"folded length that turns different",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n 3\r\n\r\nok", std::nullopt},
        {"cut off in the headers", "HTTP/1.1 200 OK\r\nContent-Ty", std::nullopt},
        {"cut off after a header line", "HTTP/1.1 400 Bad Request\r\nX: y\r\n", std::nullopt},
        {"cut off in a folded line", "HTTP/1.1 200 OK\r\nX: y\r\n z", std::nullopt},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", std::nullopt},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", std::nullopt},
        {"empty length", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", std::nullopt},
        {"two different lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", std::nullopt},
        {"length overflowing 64 bits",
         "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nx", std::nullopt},
        {"length past the bound",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kMaxReplyBody + 1) + "\r\n\r\nx",
         std::nullopt},
        {"chunk size overflowing 64 bits", Chunked("2\r\nok\r\n1ffffffffffffffff\r\n"),
         std::nullopt},
        {"one chunk past the bound", Chunked("4000001\r\n"), std::nullopt},
        {"chunks adding up past the bound", Chunked("3\r\nabc\r\n3fffffe\r\n"), std::nullopt},
        {"header flood", flood, std::nullopt},
        {"headers a byte past the bound", headersOf(kMaxReplyHeaderBytes + 1), std::nullopt},
        {"one endless header line", longLine, std::nullopt},
        {"trailer flood", Chunked("2\r\nok\r\n0\r\n") + flood.substr(17), std::nullopt},
    };
    for (const auto& [name, bytes, reply] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(reply, ReadWholeAndBytewise(bytes));
    }
}

TEST(HttpReplyReader, BodyFramedByTheEndStopsAtTheBound) {
    const std::string block(1 << 20, 'x');
    for (const bool pastTheBound : {false, true}) {
        HttpReplyReader reader;
        ASSERT_TRUE(reader.Feed("HTTP/1.1 200 OK\r\n\r\n"));
        std::size_t fed = 0;
        while (fed < kMaxReplyBody && reader.Feed(block)) fed += block.size();
        ASSERT_EQ(kMaxReplyBody, fed);
        if (pastTheBound) {
            EXPECT_FALSE(reader.Feed("y"));
        }
        const std::optional<HttpResponse> reply = std::move(reader).Finish();
        ASSERT_EQ(!pastTheBound, reply.has_value());
        if (reply) {
            EXPECT_EQ(kMaxReplyBody, reply->body.size());
            // The C++ library may round a reservation up a little, never to a grown buffer's size.
            EXPECT_LT(reply->body.capacity(), kMaxReplyBody + 64)
                << "joined into one buffer of its size";
        }
    }
}

}  // namespace
}  // namespace tuvo
