#pragma once

#include <string_view>

namespace tuvo {

// Fixed when the program is built (CMake cache variables TUVO_ENDPOINT_SCHEME and
// TUVO_ENDPOINT_SERVER); nothing at run time changes them.
extern const std::string_view endpoint_scheme;
extern const std::string_view endpoint_server;

// Web addresses named in messages.
inline constexpr std::string_view signup_site_url = "https://tuvo.io/signup";
inline constexpr std::string_view help_site_url = "https://tuvo.io/help";
inline constexpr std::string_view account_app_url = "https://app.tuvo.io";
inline constexpr std::string_view home_site_url = "https://tuvo.io/";
inline constexpr std::string_view account_settings_url = "https://app.tuvo.io/settings";
inline constexpr std::string_view client_docs_url = "https://tuvo.io/docs/client";

}  // namespace tuvo
