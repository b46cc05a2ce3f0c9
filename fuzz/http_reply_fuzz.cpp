// HttpReplyReader: an HTTP/1.1 reply read from the bytes as they arrive.
//
// Input: a first byte that sets the size of the pieces the bytes arrive in (1 to 256), then the
// bytes of the connection.

#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/net/http_framing.hpp"

namespace {

std::optional<tuvo::HttpResponse> Read(std::string_view bytes, std::size_t piece) {
    tuvo::HttpReplyReader reader;
    while (!bytes.empty() && reader.Feed(bytes.substr(0, piece))) {
        bytes.remove_prefix(std::min(piece, bytes.size()));
    }
    return std::move(reader).Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = std::size_t{data[0]} + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<tuvo::HttpResponse> whole = Read(bytes, bytes.size() + 1);
    const std::optional<tuvo::HttpResponse> pieces = Read(bytes, piece);
    // How the bytes are cut into reads never changes the reply.
    FUZZ_CHECK(whole.has_value() == pieces.has_value());
    if (!whole) return 0;
    FUZZ_CHECK(whole->status == pieces->status);
    FUZZ_CHECK(whole->body == pieces->body);
    // A final status, and a body made of bytes that arrived, within the bound.
    FUZZ_CHECK(whole->status >= 200 && whole->status <= 999);
    FUZZ_CHECK(whole->body.size() < bytes.size());
    FUZZ_CHECK(whole->body.size() <= tuvo::kMaxReplyBody);
    return 0;
}
