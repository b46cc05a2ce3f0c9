#pragma once

// Screens that the unit and end-to-end tests share, read from tests/golden (TUVO_GOLDEN when set).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tuvo::testing {

// The golden file's bytes, with each {name} of `fields` replaced by its value.
inline std::string Golden(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& fields = {}) {
    const char* fromEnvironment = std::getenv("TUVO_GOLDEN");
    const std::filesystem::path directory =
        fromEnvironment != nullptr ? std::filesystem::path(fromEnvironment)
                                   : std::filesystem::path(TUVO_TESTS_DIRECTORY) / "golden";
    std::ifstream file(directory / name, std::ios::binary);
    if (!file) ADD_FAILURE() << "no golden file " << (directory / name);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const auto& [field, value] : fields) {
        const std::string placeholder = "{" + field + "}";
        for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;
             at += value.size()) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

}  // namespace tuvo::testing
