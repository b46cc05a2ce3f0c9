// The URL joining rules: a request target is refused or holds only characters a URL may carry,
// every "%" begins a two-digit escape, nothing of the fragment is left, and the encoded path
// segment decodes back to the text it came from through the service's decoding.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "api/request.hpp"
#include "fuzz_check.hpp"
#include "platform/net/url.hpp"
#include "server/api/router.hpp"

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsUnreserved(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void CheckTarget(std::string_view target) {
    constexpr std::string_view kAllowedMarks = "-._~!$&'()*+,;=:@/?%";
    for (std::size_t i = 0; i < target.size(); ++i) {
        const char c = target[i];
        FUZZ_CHECK(IsUnreserved(c) || kAllowedMarks.find(c) != std::string_view::npos);
        if (c == '%') {
            FUZZ_CHECK(i + 2 < target.size() && IsHexDigit(target[i + 1]) &&
                       IsHexDigit(target[i + 2]));
        }
    }
}

// The service's own decoding, and only unreserved characters left unencoded.
std::string Decoded(std::string_view encoded) {
    for (const char c : encoded) FUZZ_CHECK(c == '%' || IsUnreserved(c));
    std::string decoded;
    FUZZ_CHECK(tuvo::server::PercentDecode(encoded, decoded));
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string segment = input.ConsumeRandomLengthString(256);
    const std::string path = input.ConsumeRemainingBytesAsString();

    const auto target = tuvo::JoinRequestTarget("/v1", path);
    if (target) {
        CheckTarget(*target);
        FUZZ_CHECK(target->starts_with("/v1"));
    }

    const std::string encoded = tuvo::PathSegment(segment);
    FUZZ_CHECK(Decoded(encoded) == segment);
    FUZZ_CHECK(encoded != "." && encoded != "..");
    // A segment put between slashes stays one segment of the joined target.
    const auto joined = tuvo::JoinRequestTarget("/v1", "/acme/projects/" + encoded + "/settings");
    FUZZ_CHECK(joined == "/v1/acme/projects/" + encoded + "/settings");
    return 0;
}
