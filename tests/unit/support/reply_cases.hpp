/*
 * A table of service replies, each paired with the outcome expected from it, for tests that check
 * how replies are read. Only status 200 counts as success, even when its body cannot be parsed;
 * the data then carries an error object. For other statuses the message comes from the body's
 * "error" entry, with fixed texts when that entry is absent or the body is not valid JSON.
 */
#pragma once

#include <string>
#include <vector>

namespace tuvo::testing {

// Replies of the service and what the transport makes of them, for the call "/acme/keys".
// `data` is the serialised Data of a success; a failure has no Data.
struct ReplyCase {
    std::string name;
    int status;
    std::string body;
    // Follows the status alone: 201 and 204 are failures, while 200 with an HTML page is a
    // success.
    bool success;
    // Empty for a success, but also for a failure whose "error" is a number or an object, so it
    // cannot stand in for `success`.
    std::string message;
    std::string data;
};

// The path is also written out in kBadResponse and in several rows below, so a change has to reach
// them all.
inline const std::string kReplyPath = "/acme/keys";
inline const std::string kBadResponse = "Bad API response for /acme/keys";

// A depth of 2 gives "[[]]": well-formed JSON at any depth, so the row with 100000 levels is
// turned down for its nesting, not its syntax.
inline std::string NestedArrays(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

inline const std::vector<ReplyCase>& ReplyCases() {
    static const std::vector<ReplyCase> cases = {
        {"ok", 200, R"({"keys":[{"key":"k1"}]})", true, "", R"({"keys":[{"key":"k1"}]})"},
        {"ok empty body", 200, "", true, "", "{}"},
        {"ok array", 200, "[1,2]", true, "", "[1,2]"},
        {"ok html", 200, "<html>Gateway</html>", true, "",
         R"({"error":"Bad API response for /acme/keys"})"},
        {"ok blanks only", 200, " \n\t", true, "",
         R"({"error":"Bad API response for /acme/keys"})"},
        {"ok nested too deep", 200, NestedArrays(100000), true, "",
         R"({"error":"Bad API response for /acme/keys"})"},
        {"created", 201, "", false, "Unknown error", ""},
        {"no content", 204, "", false, "Unknown error", ""},
        {"server error html", 500, "<html><body>Internal error</body></html>", false, kBadResponse,
         ""},
        {"error text", 401, R"({"error":"invalid_signature"})", false, "invalid_signature", ""},
        {"trial expired", 403, R"({"error":"Trial expired"})", false, "Trial expired", ""},
        {"error number", 400, R"({"error":3})", false, "", ""},
        {"error object", 400, R"({"error":{"code":3}})", false, "", ""},
        {"error null", 400, R"({"error":null})", false, "Unknown error", ""},
        {"error missing", 400, R"({"message":"x"})", false, "Unknown error", ""},
        {"array of errors", 400, R"([{"error":"a"},{"error":"b"}])", false, "", ""},
        {"array without errors", 400, R"([{"message":"a"}])", false, "Unknown error", ""},
        {"invalid utf-8 reads as U+FFFD", 400, "{\"error\":\"bad \xff byte\"}", false,
         "bad \xEF\xBF\xBD byte", ""},
        {"lone surrogate reads as U+FFFD", 400, R"({"error":"bad \ud800 escape"})", false,
         "bad \xEF\xBF\xBD escape", ""},
        {"ok with invalid utf-8", 200, "{\"keys\":[{\"key\":\"k\xc3\"}]}", true, "",
         "{\"keys\":[{\"key\":\"k\xEF\xBF\xBD\"}]}"},
        {"invalid utf-8 outside a text", 500, "{\"error\":\"x\"}\xff", false, kBadResponse, ""},
        {"trailing text", 500, R"({"error":"x"} and more)", false, kBadResponse, ""},
    };
    return cases;
}

}  // namespace tuvo::testing
