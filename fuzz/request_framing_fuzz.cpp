// The service's request framing: a request is framed the same whether its bytes arrive at once or
// in two parts; a complete request lies within the bytes, a refusal has one of the framing
// statuses, and bytes still waiting for their end stay within the limits.

#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "server/front/request_framing.hpp"

namespace {

using tuvo::server::RequestFramer;

// A head, a chunked body at its limit, and the one chunk and chunk-size line being read.
constexpr std::size_t kMostHeld = tuvo::server::kMaxHeadBytes + tuvo::server::kMaxChunkedBytes +
                                  tuvo::server::kMaxBodyBytes + 2048;

bool IsFramingStatus(int status) {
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

    RequestFramer whole;
    const RequestFramer::Verdict verdict = whole.Scan(bytes);
    RequestFramer parts;
    parts.Scan(bytes.substr(0, split));
    FUZZ_CHECK(parts.Scan(bytes) == verdict);

    switch (verdict) {
        case RequestFramer::Verdict::kComplete:
            FUZZ_CHECK(whole.Length() > 0 && whole.Length() <= bytes.size());
            FUZZ_CHECK(parts.Length() == whole.Length());
            break;
        case RequestFramer::Verdict::kRefused:
            FUZZ_CHECK(IsFramingStatus(whole.RefusalStatus()));
            FUZZ_CHECK(parts.RefusalStatus() == whole.RefusalStatus());
            break;
        case RequestFramer::Verdict::kIncomplete:
            FUZZ_CHECK(bytes.size() <= kMostHeld);
            break;
    }
    return 0;
}
