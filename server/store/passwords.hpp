#pragma once

#include <string>
#include <string_view>

namespace tuvo::server {

inline constexpr int kDefaultPbkdf2Iterations = 600'000;
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::string_view kPasswordRule = "Passwords need at least 8 characters";

inline bool IsAcceptablePassword(std::string_view password) {
    return password.size() >= kMinPasswordLength;
}

// Salted PBKDF2-HMAC-SHA256. The stored form names its iteration count, so hashes made with
// an earlier setting keep verifying after the setting changes.
class PasswordHasher {
  public:
    explicit PasswordHasher(int iterations) : iterations_(iterations) {}

    std::string Hash(std::string_view password) const;
    bool Verify(std::string_view password, std::string_view stored) const;
    // Spends the time of one verification, so that an unknown login takes as long as a
    // wrong password.
    void VerifyNothing(std::string_view password) const;

  private:
    int iterations_;
};

}  // namespace tuvo::server
