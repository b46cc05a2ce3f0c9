#pragma once

#include <stdexcept>
#include <string>

namespace tuvo::server {

// The text of the 503 for a write that found no room on the disk.
inline constexpr const char* kStorageFull = "The service's storage is full; try again later";

// A refusal that becomes the reply {"error": what()} with the given HTTP status.
class ApiError : public std::runtime_error {
  public:
    ApiError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

  private:
    int status_;
};

}  // namespace tuvo::server
