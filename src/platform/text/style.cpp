#include "platform/text/style.hpp"

#include <atomic>

namespace tuvo {
namespace {

// Read by the progress indicator's thread as well as the main one.
std::atomic<bool> colorEnabled{true};

}  // namespace

void SetColorEnabled(bool enabled) {
    colorEnabled.store(enabled, std::memory_order_relaxed);
}

std::string Styled(std::string_view text, std::initializer_list<int> codes) {
    if (!colorEnabled.load(std::memory_order_relaxed) || codes.size() == 0) {
        return std::string(text);
    }
    std::string styled = "\x1b[";
    const char* separator = "";
    for (int code : codes) {
        styled += separator;
        styled += std::to_string(code);
        separator = ";";
    }
    styled += 'm';
    styled += text;
    styled += "\x1b[0m";
    return styled;
}

}  // namespace tuvo
