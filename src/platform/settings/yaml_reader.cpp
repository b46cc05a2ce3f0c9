#include <yaml-cpp/yaml.h>

#include "platform/settings/format_readers.hpp"
#include "platform/settings/yaml_plain_scalar.hpp"

namespace tuvo {
namespace {

// yaml-cpp leaves type resolution to its caller: an unquoted scalar carries the tag "?" and is
// resolved here by the YAML 1.1 rules; quoted, block and explicitly tagged scalars are text.
std::string ValueText(const YAML::Node& node) {
    if (!node.IsScalar()) return "";
    return node.Tag() == "?" ? PlainScalarText(node.Scalar()) : node.Scalar();
}

}  // namespace

// yaml-cpp guards its own recursion and throws on nesting that is too deep.
std::optional<ConfigMembers> ParseYamlMembers(std::string_view text) {
    const YAML::Node root = YAML::Load(std::string(text));
    ConfigMembers members;
    // A document with no content (empty, or only comments) is a configuration with no members.
    if (root.IsNull()) return members;
    if (!root.IsMap()) return std::nullopt;
    for (const auto& member : root) {
        if (member.first.IsScalar())
            SetMember(members, member.first.Scalar(), ValueText(member.second));
    }
    return members;
}

}  // namespace tuvo
