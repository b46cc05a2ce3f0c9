#pragma once

#include <string>

namespace tuvo {

struct SignupRequestStruct {
    std::string Email;
    std::string Name;
    std::string Jwt;
    bool Success = false;
    std::string Message;
};

// Neither prints nor ends the process (unless the request runner ends it for an expired trial).
SignupRequestStruct Signup_Code_Check(const std::string& code);
SignupRequestStruct Signup(const std::string& code, const std::string& company,
                           const std::string& password);

}  // namespace tuvo
