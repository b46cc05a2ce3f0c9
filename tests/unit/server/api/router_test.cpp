/*
 * Builds a Router from the patterns of the API's real routes and checks two things about raw
 * request targets: which route Match finds, with which parameters, and what LoggablePath leaves of
 * them for the log. Describe turns a match into one line of text, so that each test is a table of
 * targets and expected strings. A change to a route used here shows up in these tables.
 */
#include "server/api/router.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/api/service.hpp"

namespace tuvo::server {
namespace {

// The router as the service builds it: the API's own routes below /v1.
class RouterTest : public ::testing::Test {
  protected:
    // Keeps the order of ApiRoutes, because a match names its route by its index in this list.
    static std::vector<RoutePattern> ApiPatterns() {
        std::vector<RoutePattern> patterns;
        for (const Route& route : ApiRoutes()) patterns.push_back(route.pattern);
        return patterns;
    }

    // The outcome on one line; a found route as its method and pattern, then each parameter's
    // decoded value.
    std::string Describe(const RouteMatch& match) const {
        // The index is used only after kFound; the other outcomes return before it is looked up.
        switch (match.outcome) {
            case RouteOutcome::kNotFound:
                return "not found";
            case RouteOutcome::kMethodNotAllowed:
                return "method not allowed";
            case RouteOutcome::kBadPath:
                return "bad path";
            case RouteOutcome::kFound:
                break;
        }
        const RoutePattern& route = patterns_.at(match.index);
        std::string text = std::string(route.method) + " " + std::string(route.pattern);
        // Visits the pattern's parameters from left to right, starting each search just behind the
        // last brace found.
        for (auto open = route.pattern.find('{'); open != std::string_view::npos;
             open = route.pattern.find('{', open + 1)) {
            // The text between the braces: in "/{company}/ping" they stand at 1 and 9, so the name
            // starts at 2 and has 9 - 1 - 1 = 7 characters.
            const auto name =
                route.pattern.substr(open + 1, route.pattern.find('}', open) - open - 1);
            text += " " + std::string(name) + "=" + match.params.Get(name);
        }
        return text;
    }

    // Has to be declared before router_, which is built from it; members are initialised in that
    // order.
    const std::vector<RoutePattern> patterns_ = ApiPatterns();
    const Router router_{"/v1", patterns_};
};

// The path is split at "/" before its segments are decoded. That is why "a%2Fb" stays one company,
// while "/v1/acme%2Fping" has a single segment and finds no route. In "%2561cme" the "%25" becomes
// "%" and the result "%61cme" isn't decoded again.
TEST_F(RouterTest, FindsTheRouteAndDecodesEachSegmentOnce) {
    const struct {
        const char* method;
        const char* target;
        std::string expected;
    } cases[] = {
        {"GET", "/v1/settings_describe", "GET /settings_describe"},
        {"POST", "/v1/account/login", "POST /account/login"},
        {"GET", "/v1/acme/ping", "GET /{company}/ping company=acme"},
        {"GET", "/v1/acme/keys", "GET /{company}/keys company=acme"},
        {"POST", "/v1/acme/keys", "POST /{company}/keys company=acme"},
        {"DELETE", "/v1/acme/keys/AK1", "DELETE /{company}/keys/{key} company=acme key=AK1"},
        {"PUT", "/v1/acme/projects/web/settings",
         "PUT /{company}/projects/{project}/settings company=acme project=web"},
        {"POST", "/v1/account/reset/T0KEN", "POST /account/reset/{token} token=T0KEN"},
        {"GET", "/v1/account/signup_code/C0DE", "GET /account/signup_code/{code} code=C0DE"},
        // The query is not part of the path, escapes in it included.
        {"GET", "/v1/acme/ping?x=1&y=%zz", "GET /{company}/ping company=acme"},
        // An encoded "/" stays inside its segment.
        {"GET", "/v1/a%2Fb/ping", "GET /{company}/ping company=a/b"},
        {"DELETE", "/v1/acme/keys/..%2F..%2fx",
         "DELETE /{company}/keys/{key} company=acme key=../../x"},
        {"GET", "/v1/acme%2Fping", "not found"},
        // Decoded once, in either letter case, "+" as itself.
        {"GET", "/v1/%2561cme/ping", "GET /{company}/ping company=%61cme"},
        {"GET", "/v1/%61%63%6D%65/ping", "GET /{company}/ping company=acme"},
        {"POST", "/v1/acme/projects/my%20app",
         "POST /{company}/projects/{project} company=acme project=my app"},
        {"GET", "/v1/a+b/ping", "GET /{company}/ping company=a+b"},
        {"GET", "/v1/caf%C3%A9/ping", "GET /{company}/ping company=caf\xC3\xA9"},
    };
    for (const auto& [method, target, expected] : cases) {
        EXPECT_EQ(expected, Describe(router_.Match(method, target))) << method << " " << target;
    }
}

// A "%" without two hex digits after it makes the path bad. A path no route has is not found, and
// the method matters only once the path fits. Parameters don't match empty segments, so a doubled
// or trailing "/" isn't found. The prefix has to end at a "/", which rules out "/v1acme", and
// methods are compared with regard to letter case.
TEST_F(RouterTest, TellsAMalformedEscapeFromAnUnknownPathFromAWrongMethod) {
    const struct {
        const char* method;
        const char* target;
        const char* expected;
    } cases[] = {
        {"GET", "/v1/acme%/ping", "bad path"},
        {"GET", "/v1/acme%4/ping", "bad path"},
        {"GET", "/v1/acme%4g/ping", "bad path"},
        {"GET", "/v1/%g1/ping", "bad path"},
        {"DELETE", "/v1/acme/keys/%", "bad path"},
        {"DELETE", "/v1/acme/keys/AK%%31", "bad path"},
        {"GET", "/v1/acme/unknown", "not found"},
        {"GET", "/v1/acme/keys/AK1/more", "not found"},
        {"GET", "/v1/acme/ping/", "not found"},
        {"GET", "/v1//ping", "not found"},
        {"DELETE", "/v1/acme/keys/", "not found"},
        {"GET", "/v1", "not found"},
        {"GET", "/v1/", "not found"},
        {"GET", "/v1acme/ping", "not found"},
        {"GET", "/v2/acme/ping", "not found"},
        {"GET", "/acme/ping", "not found"},
        {"GET", "", "not found"},
        {"DELETE", "/v1/acme/ping", "method not allowed"},
        {"GET", "/v1/account/login", "method not allowed"},
        {"PATCH", "/v1/acme/keys", "method not allowed"},
        {"POST", "/v1/acme/projects/web/settings", "method not allowed"},
        {"get", "/v1/acme/ping", "method not allowed"},
    };
    for (const auto& [method, target, expected] : cases) {
        EXPECT_EQ(expected, Describe(router_.Match(method, target))) << method << " " << target;
    }
}

// The query is dropped as a whole. Below a route that takes a token or code, the parameter's name
// replaces the value, even if it is empty, holds a malformed escape or has more segments after it.
// An API key's name such as AK1 is kept.
TEST_F(RouterTest, LogsNoSecretOfThePathOrQuery) {
    // Off the routes, the word is recognised in any letter case and with escapes decoded, though
    // it is logged as it was sent, and all that follows it becomes {redacted}. In
    // "/v1/acme/projects/reset" nothing follows, so nothing is replaced. Control and non-ASCII
    // bytes become one "?" each: the line break gives two, and so does the two-byte "é".
    const struct {
        const char* target;
        const char* expected;
    } cases[] = {
        {"/v1/acme/keys?token=s3cret", "/v1/acme/keys"},
        {"/v1/account/reset/T0KEN", "/v1/account/reset/{token}"},
        {"/v1/account/reset/T0KEN?next=1", "/v1/account/reset/{token}"},
        {"/v1/account/signup_code/C0DE", "/v1/account/signup_code/{code}"},
        {"/v1/account/signup_code/C0%zzDE", "/v1/account/signup_code/{code}"},
        {"/v1/account/reset/", "/v1/account/reset/{token}"},
        {"/v1/account/reset/T0KEN/", "/v1/account/reset/{token}"},
        {"/v1/account/signup_code/C0DE/x", "/v1/account/signup_code/{code}"},
        {"/v1/acme/keys/AK1", "/v1/acme/keys/AK1"},
        // Off the routes, a secret is still left out after the word that announces it.
        {"/v1//account/reset/T0KEN", "/v1//account/reset/{redacted}"},
        {"/v1/account/%72eset/T0KEN", "/v1/account/%72eset/{redacted}"},
        {"/v1/account/RESET/T0KEN?x=1", "/v1/account/RESET/{redacted}"},
        {"/v2/account/signup_code/C0DE", "/v2/account/signup_code/{redacted}"},
        {"/v1//account/signup_code/C0DE/x", "/v1//account/signup_code/{redacted}"},
        {"/v1/acme/projects/reset", "/v1/acme/projects/reset"},
        // One line of printable text whatever the client sent.
        {"/v1/acme/ping\x1b[2J\r\nGET /forged", "/v1/acme/ping?[2J??GET /forged"},
        {"/v1/caf\xC3\xA9/ping",
         "/v1/caf?"
         "?/ping"},
    };
    for (const auto& [target, expected] : cases) {
        EXPECT_EQ(expected, router_.LoggablePath(target)) << target;
    }
}

}  // namespace
}  // namespace tuvo::server
