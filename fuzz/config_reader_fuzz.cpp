// One configuration reader (TUVO_CONFIG_FORMAT names it) on arbitrary text: it gives members or
// refuses the text, and never crashes, hangs or throws.

#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/settings/config_members.hpp"
#include "platform/settings/config_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto members = tuvo::ParseConfigText(text, TUVO_CONFIG_FORMAT);
    if (!members) return 0;
    for (const auto& [name, value] : *members) FUZZ_CHECK(tuvo::FoldName(name) == name);
    return 0;
}
