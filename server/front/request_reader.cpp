/*
 * Turns the bytes read from a connection into whole requests. Bytes enter through Space and
 * Commit, or Add, and Read passes them to head_ until the head is complete, then to the Beast
 * parser, which removes what it consumes from the front of in_. After kComplete, TakeRequest hands
 * the request over and readies the reader for the next, whose first bytes may already be in in_.
 */
#include "server/front/request_reader.hpp"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstring>
#include <iterator>
#include <optional>

namespace tuvo::server {

namespace http = boost::beast::http;

struct RequestReader::Parser {
    Parser() { Reset(); }
    void Reset() {
        // A Beast parser handles a single message, so each request gets a new one, and its
        // settings must be made again. Eager parsing lets one put go on from the head into the
        // body.
        parser.emplace();
        parser->eager(true);
        parser->header_limit(kMaxHeadBytes);
        parser->body_limit(kMaxBodyBytes);
    }
    std::optional<http::request_parser<http::string_body>> parser;
};

namespace {

std::string Text(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

int StatusOf(const boost::beast::error_code& error) {
    if (error == http::error::body_limit) return 413;
    if (error == http::error::header_limit) return 431;
    return 400;
}

}  // namespace

RequestReader::RequestReader() : parser_(std::make_unique<Parser>()) {}
// Defaulted here, where Parser is a complete type, as unique_ptr needs in order to delete it.
RequestReader::~RequestReader() = default;

std::span<char> RequestReader::Space(std::size_t size) {
    // Grown only when short: a resize writes every byte of the new room.
    if (in_.size() < filled_ + size) in_.resize(filled_ + size);
    // Only filled_ tells how much of in_ is real data. The span holds until the next call of
    // Space, whose resize may move the buffer.
    return {in_.data() + filled_, size};
}

RequestReader::Verdict RequestReader::Commit(std::size_t size) {
    filled_ += size;
    return Read();
}

// The bytes must not lie in in_ itself, because Space may reallocate it before they are copied.
RequestReader::Verdict RequestReader::Add(std::string_view bytes) {
    std::memcpy(Space(bytes.size()).data(), bytes.data(), bytes.size());
    return Commit(bytes.size());
}

RequestReader::Verdict RequestReader::Refuse(int status) {
    status_ = status;
    return verdict_ = Verdict::kRefused;
}

// The head is checked whole before the parser sees it, so the parser takes it in one piece; the
// body goes to the parser as it comes.
RequestReader::Verdict RequestReader::Read() {
    if (verdict_ != Verdict::kIncomplete) return verdict_;
    if (!parsing_ && !blank_line_skipped_ && Filled().starts_with("\r\n")) {
        // One empty line before a request line is ignored (some clients send one after a body).
        std::memmove(in_.data(), in_.data() + 2, filled_ - 2);
        filled_ -= 2;
        blank_line_skipped_ = true;
        // An earlier call may have shown the CR alone to head_, so the check starts afresh on the
        // shifted bytes.
        head_ = HeadCheck();
    }
    if (!parsing_) {
        switch (head_.Scan(Filled())) {
            case HeadCheck::Verdict::kRefused:
                return Refuse(head_.RefusalStatus());
            case HeadCheck::Verdict::kIncomplete:
                return verdict_;
            case HeadCheck::Verdict::kComplete:
                parsing_ = true;
                break;
        }
    }
    auto& parser = *parser_->parser;
    while (!parser.is_done() && filled_ > 0) {
        boost::beast::error_code error;
        const std::size_t used = parser.put(boost::asio::buffer(in_.data(), filled_), error);
        std::memmove(in_.data(), in_.data() + used, filled_ - used);
        filled_ -= used;
        framed_ += used;
        if (error == http::error::need_more) break;
        if (error) return Refuse(StatusOf(error));
        // Without progress or an error, another put of the same bytes would loop for ever.
        if (used == 0) break;
    }
    if (!parser.is_done()) {
        // The parser has also consumed the head, so its length comes off: 300 bytes consumed, 20
        // waiting and a head of 200 make 120 of body, chunk framing included.
        const std::size_t body_bytes = framed_ + filled_ - head_.Length();
        return body_bytes > kMaxChunkedBytes ? Refuse(413) : verdict_;
    }
    // Trailer fields would join the header after the checks: none are taken.
    const auto& fields = parser.get().base();
    if (static_cast<std::size_t>(std::distance(fields.begin(), fields.end())) !=
        head_.HeaderLines()) {
        return Refuse(400);
    }
    return verdict_ = Verdict::kComplete;
}

HttpRequest RequestReader::TakeRequest() {
    auto& parser = *parser_->parser;
    HttpRequest request;
    // Must be read before release, which moves the message out of the parser.
    request.keep_alive = parser.keep_alive();
    http::request<http::string_body> message = parser.release();
    request.method = Text(message.method_string());
    request.target = Text(message.target());
    for (const auto& field : message.base()) {
        request.headers.emplace_back(Text(field.name_string()), Text(field.value()));
    }
    request.body = std::move(message.body());
    // filled_ and in_ are left alone, as they may hold the start of the next request; nothing here
    // parses it, so Read has to run again.
    parser_->Reset();
    head_ = HeadCheck();
    parsing_ = false;
    blank_line_skipped_ = false;
    framed_ = 0;
    verdict_ = Verdict::kIncomplete;
    return request;
}

}  // namespace tuvo::server
