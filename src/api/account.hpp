#pragma once

#include <cstdint>
#include <string>

#include "api/request.hpp"

namespace tuvo {

struct AuthStruct {
    bool Success = false;
    std::string Message;
    std::string Jwt;
    std::string Company;
};

struct AccountInfoStruct {
    std::string Company;
    std::string Email;
    std::int64_t SignedUp = 0;
};

struct SubscriptionInfoStruct {
    std::string Type;
    std::int64_t TrialLeft = 0;
    std::int64_t Level = 0;
};

struct LimitsStruct {
    std::int64_t Projects = 0;
    std::int64_t Monthly = 0;
    std::int64_t Rate = 0;
};

struct UsageItemStruct {
    std::int64_t Used = 0;
    std::int64_t RateLimited = 0;
    std::int64_t UseLimited = 0;
};

struct UsageStruct {
    UsageItemStruct Today;
    UsageItemStruct ThisMonth;
};

struct AccountStatusStruct {
    AccountInfoStruct Account;
    SubscriptionInfoStruct Subscription;
    LimitsStruct Limits;
    UsageStruct Usage;
    std::int64_t ProjectCount = 0;
};

// Never ends the process: failures come back in Success and Message.
AuthStruct Account_Login(const std::string& company, const std::string& password);
// The ApiResult of the reset request, unchanged.
ApiResult Account_Password_Reset(const std::string& company);
// Ends the process through ErrorDie when the call fails or the reply lacks a required member.
AccountStatusStruct Account_Status();

}  // namespace tuvo
