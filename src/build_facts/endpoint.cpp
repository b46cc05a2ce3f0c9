/*
 * Defines the endpoint's scheme and server from two build-time macros.
 */
#include "build_facts/endpoint.hpp"

namespace tuvo {

const std::string_view endpoint_scheme = TUVO_ENDPOINT_SCHEME;
const std::string_view endpoint_server = TUVO_ENDPOINT_SERVER;

}  // namespace tuvo
