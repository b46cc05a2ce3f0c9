#include "platform/core/decimal.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tuvo {

#if defined(__cpp_lib_to_chars)

std::from_chars_result ParseDouble(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

#else

// The C++ library has no floating-point std::from_chars (libc++ before 17): the C library's
// strtod, correctly rounded, reads the part of the text that from_chars would accept.
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipDigits(const char* p, const char* last) {
    while (p != last && IsDigit(*p)) ++p;
    return p;
}

bool StartsWithWord(const char* p, const char* last, std::string_view word) {
    if (static_cast<std::size_t>(last - p) < word.size()) return false;
    for (char letter : word) {
        if ((*p++ | 0x20) != letter) return false;
    }
    return true;
}

// The end of the longest number that from_chars accepts at `p` (after the sign), or `p`.
const char* NumberEnd(const char* p, const char* last) {
    for (std::string_view word : {"infinity", "inf", "nan"}) {
        if (StartsWithWord(p, last, word)) return p + word.size();
    }
    const char* digits = p;
    p = SkipDigits(p, last);
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = p + 1;
        const char* end = SkipDigits(fraction, last);
        if (any || end != fraction) p = end;
        any = any || end != fraction;
    }
    if (!any) return digits;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* exponent = p + 1;
        if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
        const char* end = SkipDigits(exponent, last);
        if (end != exponent) p = end;
    }
    return p;
}

}  // namespace

std::from_chars_result ParseDouble(const char* first, const char* last, double& value) {
    const char* number = first != last && *first == '-' ? first + 1 : first;
    const char* end = NumberEnd(number, last);
    if (end == number) return {first, std::errc::invalid_argument};
    const std::string text(first, end);
    errno = 0;
    const double parsed = std::strtod(text.c_str(), nullptr);
    // strtod reports a subnormal result as a range error too; it is still the nearest double.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) {
        return {end, std::errc::result_out_of_range};
    }
    value = parsed;
    return {end, std::errc{}};
}

#endif

}  // namespace tuvo
