#include "platform/net/json_check.hpp"

#include <nlohmann/json.hpp>

namespace tuvo {
namespace {

using nlohmann::json;

// Events of the library's parser that build nothing and only count how deep the text nests.
class DepthCheck {
  public:
    explicit DepthCheck(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool key(json::string_t&) { return true; }
    bool start_object(std::size_t) { return Open(); }
    bool start_array(std::size_t) { return Open(); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

  private:
    bool Open() { return ++depth_ <= maxDepth_; }
    bool Close() {
        --depth_;
        return true;
    }

    int maxDepth_;
    int depth_ = 0;
};

}  // namespace

bool IsOneJsonValue(std::string_view text, int maxDepth) {
    DepthCheck check(maxDepth);
    return json::sax_parse(text, &check);
}

}  // namespace tuvo
