/*
 * Checks that RequestReader turns received bytes into requests, or refuses them with a status, and
 * that it is strict about malformed lines. Add takes only the new bytes and the reader keeps them,
 * so a caller takes a complete request out with TakeRequest and then asks with Commit(0) about
 * what is already buffered. One test runs a table of inputs both in one piece and byte by byte.
 * The others cover several requests in one buffer, header lookup, and what is readable before the
 * body or after a refusal.
 */
#include "server/front/request_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo::server {
namespace {

using Verdict = RequestReader::Verdict;

// Host is added here, so a case that needs none, or a broken request line, spells out its bytes,
// and a case passing another Host ends up with two. The headers argument must end each of its
// lines itself.
std::string Head(const std::string& request_line, const std::string& headers) {
    return request_line + "\r\nHost: localhost\r\n" + headers + "\r\n";
}

std::string Get(const std::string& headers) {
    return Head("GET /v1/settings_describe HTTP/1.1", headers);
}

std::string Post(const std::string& headers) {
    return Head("POST /v1/account/login HTTP/1.1", headers);
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Writes a chunk size as the chunked format wants it, in hexadecimal digits with no 0x, which the
// reader refuses.
std::string Hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

// The defaults let a case name only what its verdict calls for. A complete case that leaves out
// the body still expects an empty one, since the body is compared for every complete request.
struct ReadCase {
    const char* name;
    std::string bytes;
    Verdict verdict;
    int status = 0;         // of a refusal
    std::string body = "";  // of a complete request
};

// Every complete case must end at its request's last byte, because the test expects all bytes to
// be fed before the verdict comes. Bytes of a following request belong in the test with several
// requests instead.
std::vector<ReadCase> Cases() {
    // A prefix for the chunked cases, to which they add their chunks. The good one joins the four
    // bytes {"a" and the two bytes :1 into the body {"a":1, leaving out sizes, extension and line
    // ends.
    const std::string te = Post("Transfer-Encoding: chunked\r\n");
    // Half of the 65536 bytes allowed is 32768. A chunk of that size passes, but the next
    // announces 32769, which makes 65537 and is refused before its data arrives.
    const std::string half = Repeat("x", kMaxBodyBytes / 2);
    // Some inputs need care in how they are written. The value with a NUL is given its length, 10,
    // since a string built from the literal alone would end at the NUL. The \x0b literal is split
    // from the b after it, which would otherwise be read as a further hexadecimal digit of the
    // escape. The header line limit counts Host, so kMaxHeaderLines - 1 lines more are accepted
    // and kMaxHeaderLines are not.
    return {
        {"no body", Get(""), Verdict::kComplete},
        {"POST without a length has an empty body", Post(""), Verdict::kComplete},
        {"sized body", Post("Content-Length: 2\r\n") + "{}", Verdict::kComplete, 0, "{}"},
        {"sized body still arriving", Post("Content-Length: 2\r\n") + "{", Verdict::kIncomplete},
        {"chunked body", te + "4;ext=1\r\n{\"a\"\r\n2\r\n:1\r\n0\r\n\r\n", Verdict::kComplete, 0,
         "{\"a\":1"},
        {"HTTP/1.0 without Host", "GET /v1/settings_describe HTTP/1.0\r\n\r\n", Verdict::kComplete},
        {"body at the limit", Post("Content-Length: 65536\r\n") + Repeat("x", kMaxBodyBytes),
         Verdict::kComplete, 0, Repeat("x", kMaxBodyBytes)},
        {"as many header lines as allowed", Get(Repeat("X-A: 1\r\n", kMaxHeaderLines - 1)),
         Verdict::kComplete},
        {"one empty line before the request line", "\r\n" + Get(""), Verdict::kComplete},

        {"body over the limit by its length", Post("Content-Length: 65537\r\n"), Verdict::kRefused,
         413},
        {"chunk over the limit by its size line", te + Hex(kMaxBodyBytes + 1) + "\r\n",
         Verdict::kRefused, 413},
        {"chunks adding up past the limit",
         te + Hex(half.size()) + "\r\n" + half + "\r\n" + Hex(half.size() + 1) + "\r\n",
         Verdict::kRefused, 413},
        {"tiny chunks past the framing limit", te + Repeat("1\r\nx\r\n", kMaxChunkedBytes / 6 + 1),
         Verdict::kRefused, 413},
        {"chunk size line without an end", te + "4" + Repeat(" ", kMaxChunkedBytes + 1),
         Verdict::kRefused, 413},
        {"chunk size that is not hexadecimal", te + "zz\r\n", Verdict::kRefused, 400},
        {"chunk size with a 0x prefix", te + "0x2\r\nab\r\n0\r\n\r\n", Verdict::kRefused, 400},
        {"chunk data longer than its size", te + "2\r\nabc\r\n0\r\n\r\n", Verdict::kRefused, 400},
        {"trailer after the last chunk", te + "0\r\nX-Sum: 1\r\n\r\n", Verdict::kRefused, 400},
        {"length that is not a number", Post("Content-Length: 2x\r\n"), Verdict::kRefused, 400},
        {"negative length", Post("Content-Length: -1\r\n"), Verdict::kRefused, 400},
        {"two lengths", Post("Content-Length: 2\r\nContent-Length: 2\r\n"), Verdict::kRefused, 400},
        {"length and chunked", Post("Content-Length: 2\r\nTransfer-Encoding: chunked\r\n"),
         Verdict::kRefused, 400},
        {"chunked twice", Post("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"),
         Verdict::kRefused, 400},
        {"packed transfer", Post("Transfer-Encoding: gzip, chunked\r\n"), Verdict::kRefused, 501},
        {"packed content", Post("Content-Encoding: gzip\r\nContent-Length: 2\r\n") + "xx",
         Verdict::kRefused, 415},
        {"request line too long", "GET /" + Repeat("a", kMaxHeadBytes), Verdict::kRefused, 414},
        {"head too long", Get("X-Big: " + Repeat("a", kMaxHeadBytes) + "\r\n"), Verdict::kRefused,
         431},
        {"too many header lines", Get(Repeat("X-A: 1\r\n", kMaxHeaderLines)), Verdict::kRefused,
         431},

        // Lines that lenient parsers take, each read differently by some.
        {"NUL in a value", Get(std::string("X-A: a\0b\r\n", 10)), Verdict::kRefused, 400},
        {"bare CR in a value", Get("X-A: a\rb\r\n"), Verdict::kRefused, 400},
        {"other control character",
         Get("X-A: a\x0b"
             "b\r\n"),
         Verdict::kRefused, 400},
        {"space before the colon", Post("Transfer-Encoding : chunked\r\n"), Verdict::kRefused, 400},
        {"tab before the colon", Get("X-A\t: 1\r\n"), Verdict::kRefused, 400},
        {"folded line", Get("X-A: 1\r\n  2\r\n"), Verdict::kRefused, 400},
        {"line without a colon", Get("X-A\r\n"), Verdict::kRefused, 400},
        {"bare LF line ends", "GET /v1/settings_describe HTTP/1.1\nHost: localhost\n\n",
         Verdict::kRefused, 400},
        {"one bare LF header line", Get("X-Odd: 1\n"), Verdict::kRefused, 400},
        {"HTTP/1.1 without Host", "GET /v1/settings_describe HTTP/1.1\r\n\r\n", Verdict::kRefused,
         400},
        {"two Hosts", Get("Host: other\r\n"), Verdict::kRefused, 400},
        {"two spaces in the request line", "GET  /v1/settings_describe HTTP/1.1\r\n\r\n",
         Verdict::kRefused, 400},
        {"unknown version", Head("GET / HTTP/2.0", ""), Verdict::kRefused, 400},
        {"two empty lines before the request line", "\r\n\r\n" + Get(""), Verdict::kRefused, 400},
        {"a bare LF before the request line", "\n" + Get(""), Verdict::kRefused, 400},
    };
}

TEST(RequestReader, FramesOrRefusesRequestsWholeAndByteByByte) {
    for (const ReadCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        RequestReader whole;
        // Handing over all bytes at once must give the same verdict and status as the slow feed
        // below, even where more input follows the fault.
        const Verdict verdict = whole.Add(c.bytes);
        ASSERT_EQ(c.verdict, verdict);
        if (verdict == Verdict::kRefused) {
            EXPECT_EQ(c.status, whole.RefusalStatus());
        }
        if (verdict == Verdict::kComplete) {
            EXPECT_EQ(c.body, whole.TakeRequest().body);
        }

        // Arriving a byte at a time, the request is whole or refused at its last byte, no later.
        RequestReader trickle;
        Verdict last = Verdict::kIncomplete;
        std::size_t fed = 0;
        while (fed < c.bytes.size() && last == Verdict::kIncomplete) {
            // Unlike a scan over a growing prefix, each call passes just the next byte. The loop
            // stops at the first verdict other than incomplete, so fed is then the number of bytes
            // it took.
            last = trickle.Add(std::string_view(c.bytes).substr(fed++, 1));
        }
        EXPECT_EQ(verdict, last);
        if (verdict == Verdict::kComplete) {
            // Fails if the reader decided before the last byte, for example at the end of the head
            // with a body still due.
            EXPECT_EQ(c.bytes.size(), fed);
        }
        if (verdict == Verdict::kRefused) {
            EXPECT_EQ(c.status, trickle.RefusalStatus());
        }
    }
}

TEST(RequestReader, GivesTheRequestAndKeepsWhatFollowsForTheNext) {
    const std::string login =
        Post("X-Tuvo-Key: k1\r\nContent-Length: 2\r\nConnection: close\r\n") + "{}";
    RequestReader reader;
    // Three requests arrive together, with an extra empty line before the second and the third.
    // The verdict speaks for the first alone.
    ASSERT_EQ(Verdict::kComplete, reader.Add(login + "\r\n" + Get("") + "\r\n" + Get("")));
    HttpRequest request = reader.TakeRequest();
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("/v1/account/login", request.target);
    EXPECT_EQ("{}", request.body);
    // Connection: close in the request turns this off. The next request has no such header and,
    // being HTTP/1.1, keeps the connection.
    EXPECT_FALSE(request.keep_alive);
    // Lookup gives a pointer to the value, or null when the request lacks the header, so a missing
    // header differs from an empty one.
    ASSERT_NE(nullptr, request.Header("x-tuvo-key"));
    EXPECT_EQ("k1", *request.Header("x-tuvo-key"));
    EXPECT_EQ(nullptr, request.Header("x-tuvo-token"));

    // Taking the login leaves the two later requests buffered.
    EXPECT_FALSE(reader.Empty());
    // No new bytes come, yet the next request is complete, because it was already in the buffer.
    // Without this call a client that sent requests back to back would wait for an answer while
    // the reader waited for input.
    ASSERT_EQ(Verdict::kComplete, reader.Commit(0));
    request = reader.TakeRequest();
    EXPECT_EQ("GET", request.method);
    EXPECT_TRUE(request.keep_alive);
    // The empty line after a request's body is dropped for each request anew.
    ASSERT_EQ(Verdict::kComplete, reader.Commit(0));
    reader.TakeRequest();
    EXPECT_TRUE(reader.Empty());
}

// Names differ in case alone or not at all: '^' and '~' differ only in the bit that separates
// upper and lower case letters.
TEST(HttpRequest, FindsAHeaderByItsNameInAnyCaseOfLetters) {
    HttpRequest request;
    request.headers = {{"X-Tuvo-Key", "k1"}, {"a^b", "caret"}};
    ASSERT_NE(nullptr, request.Header("x-TUVO-key"));
    EXPECT_EQ("k1", *request.Header("x-TUVO-key"));
    // '^' is 0x5E and '~' is 0x7E. Folding case by setting bit 0x20 on every character would make
    // them equal, so only letters may be folded.
    EXPECT_EQ(nullptr, request.Header("a~b"));
    // The name is one character longer than the stored one, so a comparison that stopped at the
    // shorter end would wrongly match.
    EXPECT_EQ(nullptr, request.Header("A^B-"));
}

TEST(RequestReader, KeepsTheRequestLineAndTheExpectationOfAContinue) {
    RequestReader reader;
    EXPECT_EQ(Verdict::kIncomplete,
              reader.Add(Post("Expect: 100-continue\r\nContent-Length: 2\r\n")));
    // With the head complete and the body missing, a server can decide whether to invite the body,
    // which is when the client's expectation matters.
    EXPECT_TRUE(reader.HeadComplete());
    EXPECT_TRUE(reader.ExpectsContinue());
    EXPECT_EQ("POST", reader.Method());
    EXPECT_EQ("/v1/account/login", reader.Target());
    // Only the two body bytes are added, as the reader still holds the head.
    EXPECT_EQ(Verdict::kComplete, reader.Add("{}"));

    // A refusal in the middle of the head must leave the target readable, although no request can
    // be taken.
    RequestReader refused;
    EXPECT_EQ(Verdict::kRefused,
              refused.Add("GET /v1/account/reset/T0KEN HTTP/1.1\r\nContent-Length: x\r\n"));
    EXPECT_EQ("/v1/account/reset/T0KEN", refused.Target());
}

}  // namespace
}  // namespace tuvo::server
