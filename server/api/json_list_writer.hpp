#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tuvo::server {

// Writes a reply of the form {"<list>":[{...},{...}]} as JSON text, one row at a time, so a
// listing costs its text and nothing more: no tree of values, no copy of the rows. Member names
// are written as given (plain ASCII); texts are escaped, and bytes that are not valid UTF-8 become
// U+FFFD, so any stored text gives valid JSON.
class JsonListWriter {
  public:
    explicit JsonListWriter(std::string_view list);

    // Begins the next row; members follow in the order they are added.
    JsonListWriter& Row();
    JsonListWriter& Text(std::string_view name, std::string_view value);
    JsonListWriter& Number(std::string_view name, std::int64_t value);

    // The whole reply; the writer is spent.
    std::string Finish() &&;

  private:
    void Name(std::string_view name);

    std::string text_;
    bool first_row_ = true;
    bool first_member_ = true;
};

}  // namespace tuvo::server
