#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tuvo::server {

struct Mail {
    std::string kind;  // short word for the file name: "verification", "password-reset"
    std::string to_name;
    std::string to_email;
    std::string subject;
    std::string body;
};

// Stands in for the mail system: each message becomes one text file (readable by its owner
// only, as it carries codes and links) in the outbox directory, and one log line without
// its contents. Without a directory the message is only logged as not kept.
class Outbox {
  public:
    explicit Outbox(std::optional<std::filesystem::path> directory)
        : directory_(std::move(directory)) {}

    void Send(const Mail& mail) const;

  private:
    std::optional<std::filesystem::path> directory_;
};

// Writes every message of the directory to `out`, oldest first.
void PrintOutbox(const std::filesystem::path& directory, std::FILE* out);

}  // namespace tuvo::server
