// The service's request reading (its head check, then the HTTP parser over the same bytes): a
// request is read the same whether its bytes arrive at once or in two parts; a complete request
// keeps its body within the limit, a refusal has one of the reading statuses, and bytes still
// waiting for their end stay within the limits.

#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "server/front/request_reader.hpp"

namespace {

using tuvo::server::RequestReader;

// A head, and a chunked body with its framing.
constexpr std::size_t kMostHeld = tuvo::server::kMaxHeadBytes + tuvo::server::kMaxChunkedBytes;

bool IsReadingStatus(int status) {
    for (const int known : {400, 413, 414, 415, 431, 501}) {
        if (status == known) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t split = data[0] * size / 256;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    RequestReader whole;
    const RequestReader::Verdict verdict = whole.Add(bytes);
    RequestReader parts;
    parts.Add(bytes.substr(0, split));
    FUZZ_CHECK(parts.Add(bytes.substr(split)) == verdict);

    switch (verdict) {
        case RequestReader::Verdict::kComplete: {
            const auto request = whole.TakeRequest();
            FUZZ_CHECK(request.body.size() <= tuvo::server::kMaxBodyBytes);
            FUZZ_CHECK(parts.TakeRequest().body == request.body);
            break;
        }
        case RequestReader::Verdict::kRefused:
            FUZZ_CHECK(IsReadingStatus(whole.RefusalStatus()));
            FUZZ_CHECK(parts.RefusalStatus() == whole.RefusalStatus());
            break;
        case RequestReader::Verdict::kIncomplete:
            FUZZ_CHECK(bytes.size() <= kMostHeld);
            break;
    }
    return 0;
}
