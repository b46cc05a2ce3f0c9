/*
 * Checks how RequestFramer finds the end of an HTTP request in received bytes, or the status to
 * refuse it with. A table pairs raw bytes with the expected verdict, and one test runs each entry
 * twice: in a single scan, and over a prefix that grows by one byte. Scan is handed everything
 * received so far, from the request's first byte, so lengths and header offsets count from there.
 * The second test covers what can be read while the body is awaited and after a refusal.
 */
#include "server/front/request_framing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo::server {
namespace {

using Verdict = RequestFramer::Verdict;

// Header lines passed in must bring their own line ends, as only the request line, Host and the
// closing empty line get one here. Host counts as a header line, which the line limit cases rely
// on.
std::string Head(const std::string& request_line, const std::string& headers) {
    return request_line + "\r\nHost: localhost\r\n" + headers + "\r\n";
}

std::string Post(const std::string& headers) {
    return Head("POST /v1/account/login HTTP/1.1", headers);
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Chunk sizes go on the wire in hexadecimal without a prefix, so 32769 becomes "8001".
std::string Hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

struct FramingCase {
    const char* name;
    std::string bytes;
    Verdict verdict;
    // An incomplete case gives 0 here, which the test does not compare.
    std::size_t length_or_status;  // the request's length when complete, else the status
};

std::vector<FramingCase> Cases() {
    const std::string get = Head("GET /v1/settings_describe HTTP/1.1", "");
    const std::string sized = Post("Content-Length: 2\r\n") + "{}";
    // The first chunk carries the four bytes {"a" and the second the two bytes :1, so sizes count
    // data only, without extension or line ends. The zero chunk and the empty line after it end
    // the request.
    const std::string chunked =
        Post("Transfer-Encoding: chunked\r\n") + "4;ext=1\r\n{\"a\"\r\n2\r\n:1\r\n0\r\n\r\n";
    const std::string te = Post("Transfer-Encoding: chunked\r\n");
    // One chunk of this size fits. Followed by one a byte longer, the sum is kMaxBodyBytes + 1, so
    // only a running total can refuse it.
    const std::string half = Repeat("x", kMaxBodyBytes / 2);
    // Limits are tried at their edges. Each tiny chunk takes 6 bytes to carry 1, so
    // kMaxChunkedBytes / 6 + 1 of them pass the framing limit whatever the division drops. With
    // Host counted, kMaxHeaderLines - 1 further lines are the most allowed. Sizes over the limit
    // are refused from the announcement alone, before any of that body arrives.
    return {
        {"no body", get, Verdict::kComplete, get.size()},
        {"a second request behind the first", get + get, Verdict::kComplete, get.size()},
        {"POST without a length has an empty body", Post(""), Verdict::kComplete, Post("").size()},
        {"sized body", sized + "GET", Verdict::kComplete, sized.size()},
        {"sized body still arriving", sized.substr(0, sized.size() - 1), Verdict::kIncomplete, 0},
        {"chunked body", chunked + "GET", Verdict::kComplete, chunked.size()},
        {"line without CR is skipped", Head("GET / HTTP/1.1", "X-Odd: 1\n"), Verdict::kComplete,
         Head("GET / HTTP/1.1", "X-Odd: 1\n").size()},
        {"body over the limit by its length", Post("Content-Length: 65537\r\n"), Verdict::kRefused,
         413},
        {"chunk over the limit by its size line", te + Hex(kMaxBodyBytes + 1) + "\r\n",
         Verdict::kRefused, 413},
        {"chunks adding up past the limit",
         te + Hex(half.size()) + "\r\n" + half + "\r\n" + Hex(half.size() + 1) + "\r\n",
         Verdict::kRefused, 413},
        {"tiny chunks past the framing limit", te + Repeat("1\r\nx\r\n", kMaxChunkedBytes / 6 + 1),
         Verdict::kRefused, 413},
        {"chunk size that is not hexadecimal", te + "zz\r\n", Verdict::kRefused, 400},
        {"chunk size with a 0x prefix", te + "0x2\r\n", Verdict::kRefused, 400},
        {"chunk size line without an end", te + "4" + Repeat(" ", 2000), Verdict::kRefused, 400},
        {"chunk data longer than its size", te + "2\r\nabc\r\n", Verdict::kRefused, 400},
        {"trailer after the last chunk", te + "0\r\nX-Sum: 1\r\n\r\n", Verdict::kRefused, 400},
        {"length that is not a number", Post("Content-Length: 2x\r\n"), Verdict::kRefused, 400},
        {"two lengths", Post("Content-Length: 2\r\nContent-Length: 2\r\n"), Verdict::kRefused, 400},
        {"length and chunked", Post("Content-Length: 2\r\nTransfer-Encoding: chunked\r\n"),
         Verdict::kRefused, 400},
        {"packed transfer", Post("Transfer-Encoding: gzip, chunked\r\n"), Verdict::kRefused, 501},
        {"packed content", Post("Content-Encoding: gzip\r\nContent-Length: 2\r\n") + "xx",
         Verdict::kRefused, 415},
        {"request line too long", "GET /" + Repeat("a", kMaxHeadBytes), Verdict::kRefused, 414},
        {"head too long", Head("GET / HTTP/1.1", "X-Big: " + Repeat("a", kMaxHeadBytes) + "\r\n"),
         Verdict::kRefused, 431},
        {"too many header lines", Head("GET / HTTP/1.1", Repeat("X-A: 1\r\n", kMaxHeaderLines)),
         Verdict::kRefused, 431},
        {"as many header lines as allowed",
         Head("GET / HTTP/1.1", Repeat("X-A: 1\r\n", kMaxHeaderLines - 1)), Verdict::kComplete,
         Head("GET / HTTP/1.1", Repeat("X-A: 1\r\n", kMaxHeaderLines - 1)).size()},
    };
}

TEST(RequestFraming, FindsTheEndOrTheRefusalWholeAndByteByByte) {
    for (const FramingCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        RequestFramer whole;
        const Verdict verdict = whole.Scan(c.bytes);
        ASSERT_EQ(c.verdict, verdict);
        if (verdict == Verdict::kComplete) {
            EXPECT_EQ(c.length_or_status, whole.Length());
        }
        if (verdict == Verdict::kRefused) {
            EXPECT_EQ(c.length_or_status, whole.RefusalStatus());
        }

        // Arriving a byte at a time, the request is framed at the same byte, and no later.
        RequestFramer trickle;
        std::size_t seen = 0;
        // The prefix holds seen + 1 bytes, and seen grows only while the verdict is incomplete. On
        // leaving the loop early, seen + 1 is therefore the length at which the framer decided.
        while (seen < c.bytes.size() && trickle.Scan(std::string_view(c.bytes).substr(
                                            0, seen + 1)) == Verdict::kIncomplete) {
            ++seen;
        }
        // A framer that has decided must repeat its verdict when scanned again with more bytes. An
        // incomplete case gets here with all its bytes already scanned.
        EXPECT_EQ(verdict, trickle.Scan(c.bytes));
        if (verdict == Verdict::kComplete) {
            EXPECT_EQ(whole.Length(), seen + 1);
        }
        if (verdict == Verdict::kRefused) {
            EXPECT_EQ(whole.RefusalStatus(), trickle.RefusalStatus());
        }
    }
}

TEST(RequestFraming, KeepsTheRequestLineAndTheExpectationOfAContinue) {
    const std::string head = Post("Expect: 100-continue\r\nContent-Length: 2\r\n");
    RequestFramer framer;
    // The head is whole but two body bytes are missing, so the verdict stays incomplete while the
    // head can already be read.
    EXPECT_EQ(Verdict::kIncomplete, framer.Scan(head));
    EXPECT_TRUE(framer.HeadComplete());
    EXPECT_EQ("POST", framer.Method());
    EXPECT_EQ("/v1/account/login", framer.Target());
    // The position covers the whole header line with its CRLF, so a caller can cut exactly that
    // line out of the bytes.
    ASSERT_TRUE(framer.ExpectContinue().has_value());
    EXPECT_EQ("Expect: 100-continue\r\n",
              head.substr(framer.ExpectContinue()->offset, framer.ExpectContinue()->length));
    // The head is passed again together with the body, since Scan takes the bytes from the start
    // and not just the new ones.
    EXPECT_EQ(Verdict::kComplete, framer.Scan(head + "{}"));

    // The bad length is refused before an empty line ends the head, and the target must still be
    // readable then.
    RequestFramer refused;
    EXPECT_EQ(Verdict::kRefused,
              refused.Scan("GET /v1/account/reset/T0KEN HTTP/1.1\r\nContent-Length: x\r\n"));
    EXPECT_EQ("/v1/account/reset/T0KEN", refused.Target());
}

}  // namespace
}  // namespace tuvo::server
