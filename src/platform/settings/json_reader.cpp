#include <nlohmann/json.hpp>

#include "platform/settings/format_readers.hpp"

namespace tuvo {
namespace {

// Collects the members of a top-level object as the parser reports them, without building a tree:
// nested values only move the depth counter, so any nesting costs constant memory per level.
class TopLevelMembers final : public nlohmann::json_sax<nlohmann::json> {
  public:
    ConfigMembers members;
    bool topLevelIsObject = false;

    bool null() override { return Scalar(""); }
    bool boolean(bool value) override { return Scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return Scalar(IntegerText(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Scalar(std::to_string(value)); }
    bool number_float(number_float_t value, const string_t& written) override {
        // An integer too large for 64 bits arrives here; keep its digits rather than round them.
        const bool integer = written.find_first_of(".eE") == string_t::npos;
        return Scalar(integer ? written : FloatText(value));
    }
    bool string(string_t& value) override { return Scalar(std::move(value)); }
    bool binary(binary_t&) override { return Scalar(""); }

    bool start_object(std::size_t) override {
        if (depth_ == 0) topLevelIsObject = true;
        return Open();
    }
    bool start_array(std::size_t) override { return depth_ > 0 && Open(); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override {
        if (depth_ == 1) key_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // A list or an object as a member's value reads as empty text.
    bool Open() {
        if (depth_ == 1) SetMember(members, key_, "");
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }
    bool Scalar(std::string text) {
        if (depth_ == 0) return false;
        if (depth_ == 1) SetMember(members, key_, std::move(text));
        return true;
    }

    std::size_t depth_ = 0;
    std::string key_;
};

}  // namespace

std::optional<ConfigMembers> ParseJsonMembers(std::string_view text) {
    TopLevelMembers handler;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &handler) ||
        !handler.topLevelIsObject) {
        return std::nullopt;
    }
    return std::move(handler.members);
}

}  // namespace tuvo
