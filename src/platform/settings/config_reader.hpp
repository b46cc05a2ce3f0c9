#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tuvo {

// The extensions a configuration file may have, in search order.
inline constexpr std::string_view kConfigExtensions[] = {"json",       "toml",  "yaml", "yml",
                                                         "properties", "props", "prop", "hcl"};

// The first file named base + "." + extension (in the order above) that exists in the directory;
// a directory or anything else that is not a regular file is passed over.
std::optional<std::string> FindConfigFile(const std::string& directory, std::string_view base);

// Parses a configuration text in the format its extension names (exact, lower case) and gives
// its top-level members with names folded to lower case and values as text (numbers and booleans
// in their text form; null, lists and mappings as empty text). nullopt when the extension is not
// one of the eight or the text does not parse.
std::optional<std::map<std::string, std::string>> ParseConfigText(std::string_view text,
                                                                  std::string_view extension);

// Reads and parses the regular file at path by its extension; nullopt on any failure, and at once
// for anything that is not a regular file (a directory, FIFO, socket or device).
std::optional<std::map<std::string, std::string>> ReadConfigFile(const std::string& path);

}  // namespace tuvo
