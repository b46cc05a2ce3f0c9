#include "platform/text/case.hpp"

#include <utf8proc.h>

#include "platform/core/utf8.hpp"

namespace tuvo {
namespace {

std::string MapEachCharacter(std::string_view text, utf8proc_int32_t (*mapping)(utf8proc_int32_t)) {
    std::string mapped;
    mapped.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = DecodeUtf8(text, at);
        if (step.valid()) {
            AppendUtf8(mapped, mapping(step.codepoint));
        } else {
            mapped += text[at];
        }
        at += step.size;
    }
    return mapped;
}

}  // namespace

std::string ToUpper(std::string_view text) {
    return MapEachCharacter(text, utf8proc_toupper);
}

std::string ToLower(std::string_view text) {
    return MapEachCharacter(text, utf8proc_tolower);
}

}  // namespace tuvo
