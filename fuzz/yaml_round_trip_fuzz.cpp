// The YAML writer as a round trip: a configuration record written as a file and read back with the
// YAML reader gives the same three texts, whatever they hold. Text that is not UTF-8 cannot be
// carried by YAML; the file must still read back.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "config_file/config_file.hpp"
#include "fuzz_check.hpp"
#include "platform/settings/config_reader.hpp"
#include "utf8_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    tuvo::Config config;
    config.Company = input.ConsumeRandomLengthString();
    config.Key = input.ConsumeRandomLengthString();
    config.Secret = input.ConsumeRemainingBytesAsString();

    const std::string yaml = tuvo::SerializeConfig(config);
    const auto members = tuvo::ParseConfigText(yaml, "yaml");
    if (!members) {
        std::fprintf(stderr, "written file does not read back:\n%s\n", yaml.c_str());
        std::abort();
    }
    if (!IsUtf8(config.Company) || !IsUtf8(config.Key) || !IsUtf8(config.Secret)) return 0;

    const std::map<std::string, std::string> expected{
        {"company", config.Company}, {"key", config.Key}, {"secret", config.Secret}};
    if (*members != expected) {
        std::fprintf(stderr, "read back differs; file:\n%s\n", yaml.c_str());
        for (const auto& [name, value] : *members) {
            std::fprintf(stderr, "%s = [%s]\n", name.c_str(), value.c_str());
        }
        std::abort();
    }
    return 0;
}
