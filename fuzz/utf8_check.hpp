#pragma once

// Whether text is valid UTF-8 all through, for the targets whose output must be.

#include <string_view>

#include "platform/core/utf8.hpp"

inline bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const tuvo::Utf8Step step = tuvo::DecodeUtf8(text);
        if (!step.valid()) return false;
        text.remove_prefix(step.size);
    }
    return true;
}
