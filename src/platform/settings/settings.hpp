#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tuvo {

// The settings store of one run. A look-up by key (folded to lower case) takes the first value
// found in: the in-memory overrides, the environment (KEY for "key", only once switched on, and
// only when set and not empty), the loaded configuration file, else the empty text.
class Settings {
  public:
    std::string Get(std::string_view key) const;
    void Override(std::string_view key, std::string value);
    void EnableEnvironment();
    // Replaces the file members; names are folded to lower case.
    void LoadFileMembers(const std::map<std::string, std::string>& members);

  private:
    std::map<std::string, std::string, std::less<>> overrides_;
    std::map<std::string, std::string, std::less<>> fileMembers_;
    bool environmentEnabled_ = false;
};

// The process-wide store (replaceable in tests with ScopedOverride<Settings>).
Settings& settings();

}  // namespace tuvo
