/*
 * Holds the API's routes in one constant table, tying a method and a pattern below the root to an
 * access kind and a handler, and defines two helpers that work on a Call. Router::Match takes the
 * first route that fits, so the order of the table decides if two patterns ever overlap.
 */
#include "server/api/handlers.hpp"
#include "server/api/service.hpp"
#include "server/store/api_error.hpp"

namespace tuvo::server {

namespace {

using enum Access;

// Verification codes and reset tokens travel in the path: those routes log their pattern.
constexpr Route kRoutes[] = {
    {{"GET", "/settings_describe", false}, kAnonymous, HandleDescribeSettings},
    {{"POST", "/account/login", false}, kAnonymous, HandleLogin},
    {{"POST", "/account/reset", false}, kAnonymous, HandleResetRequest},
    {{"POST", "/account/reset/{token}", true}, kAnonymous, HandleResetComplete},
    {{"GET", "/account/signup_code/{code}", true}, kAnonymous, HandleCheckSignupCode},
    {{"POST", "/account/signup", false}, kAnonymous, HandleSignup},
    {{"GET", "/{company}/ping", false}, kAccount, HandlePing},
    {{"GET", "/{company}/status", false}, kAccount, HandleStatus},
    {{"POST", "/{company}/keys", false}, kAccount, HandleCreateKey},
    {{"GET", "/{company}/keys", false}, kAccount, HandleListKeys},
    {{"DELETE", "/{company}/keys/{key}", false}, kAccount, HandleDeleteKey},
    {{"GET", "/{company}/projects", false}, kAccount, HandleListProjects},
    {{"POST", "/{company}/projects/{project}", false}, kAccount, HandleCreateProject},
    {{"DELETE", "/{company}/projects/{project}", false}, kAccount, HandleDeleteProject},
    {{"GET", "/{company}/projects/{project}/settings", false}, kAccount, HandleGetSettings},
    {{"PUT", "/{company}/projects/{project}/settings", false}, kAccount, HandleChangeSettings},
};

}  // namespace

std::span<const Route> ApiRoutes() {
    return kRoutes;
}

// The type is tested before get_ref, which throws its own error on a mismatch. An empty text
// passes. The result refers into the request's body and must not outlive it.
const std::string& Call::Text(const char* member) const {
    const auto found = body.find(member);
    if (found == body.end() || !found->is_string()) {
        throw ApiError(400, std::string("The request needs \"") + member + "\" as a text");
    }
    return found->get_ref<const std::string&>();
}

std::string HashThroughGate(const Call& call, std::string_view password) {
    // The slot needs a name: it then lives until the function returns or throws, so the hash is
    // made while it is held; an unnamed temporary would be gone before Hash starts.
    const HashingGate::Slot slot(call.service.hashing, call.peer);
    return call.service.passwords.Hash(password);
}

}  // namespace tuvo::server
