/*
 * Turns an API call into an HTTP request, sends it and reduces the reply to an ApiResult. Ordinary
 * calls pass through Do, which starts the indicator, prepares the body and credentials, and runs
 * DoRequest on a worker thread while the calling thread animates. From there BuildApiRequest makes
 * the request, the transport sends it and ReduceReply judges the reply, so a missing reply or an
 * error status becomes a failed result and not an exception. TestConnection takes the same worker
 * route, but with credentials given by its caller.
 */
#include "api/request.hpp"

#include <future>
#include <thread>

#include "build_facts/endpoint.hpp"
#include "build_facts/version.hpp"
#include "platform/core/clock.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/https/network_transport.hpp"
#include "platform/net/request_credentials.hpp"
#include "platform/net/url.hpp"
#include "platform/settings/settings.hpp"
#include "platform/term/progress.hpp"
#include "platform/text/printable.hpp"
#include "platform/text/style.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kConnectFailure = "Couldn't connect to the API";

Credentials ConfiguredCredentials() {
    Settings& store = settings();
    std::string token = store.Get("token");
    std::string key = store.Get("key");
    std::string secret = store.Get("secret");
    return {std::move(token), std::move(key), std::move(secret)};
}

// A key takes precedence: when both a key and a token are set, the token is not sent. With
// neither, the request carries no credential headers.
std::vector<std::pair<std::string, std::string>> CredentialHeaders(
    const Credentials& credentials, std::chrono::system_clock::time_point now) {
    if (!credentials.key.empty()) {
        // Whole seconds since the epoch. The header and the signature must use this same string,
        // because a second reading of the clock could give another value and the two would
        // disagree.
        const std::string timestamp = std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
        return {{credential_header::kKey, credentials.key},
                {credential_header::kTimestamp, timestamp},
                {credential_header::kSignature,
                 RequestSignature(credentials.key, timestamp, credentials.secret)}};
    }
    if (!credentials.token.empty()) return {{credential_header::kToken, credentials.token}};
    return {};
}

// A missing or null "error" gives "Unknown error", a text gives itself, and another JSON kind
// gives an empty message.
std::string FailureMessage(const JsonTree& reply) {
    const JsonTree error = reply.Lookup({"error"});
    if (!error.HasValue()) return "Unknown error";
    return error.Text().value_or("");
}

// Runs the work on a worker thread and hands its one result (or its exception) back; meanwhile
// this thread turns the indicator.
template <class Work>
ApiResult RunOnWorker(ProgressIndicator& indicator, Work work) {
    // The promise and the work are locals that the worker uses by reference, so this function must
    // not return before the worker has ended.
    std::promise<ApiResult> handOver;
    std::future<ApiResult> result = handOver.get_future();
    std::thread worker([&handOver, &work] {
        try {
            handOver.set_value(work());
        } catch (...) {
            // An exception that left the thread function would call std::terminate, so it is
            // stored here and rethrown by get() on the calling thread.
            handOver.set_exception(std::current_exception());
        }
    });
    indicator.AnimateUntil(result);
    // Joining must come before get(), which may throw: destroying a std::thread that is still
    // joinable calls std::terminate.
    worker.join();
    return result.get();
}

std::string IndicatorPrefix(std::string_view text) {
    return Styled(text, {style::kBold, style::kBrightCyan});
}

// Overwrites the indicator's line with blanks, leaving the cursor after them.
void BlankIndicatorLine(std::size_t width) {
    // The carriage return goes back to the start of the line, and the flush is needed because no
    // line feed follows.
    out() << '\r' << std::string(width, ' ') << std::flush;
}

}  // namespace

std::string PathSegment(std::string_view text) {
    // A dot is an unreserved character, so plain percent-encoding would leave these two segments
    // as they are. Longer names with dots, such as "a.b", take the normal route.
    if (text == "." || text == "..") return text == "." ? "%2E" : "%2E%2E";
    return PercentEncodeUnreserved(text);
}

ApiBase BuiltInApiBase() {
    return {std::string(endpoint_scheme), std::string(endpoint_server), "/v1"};
}

std::optional<HttpRequest> BuildApiRequest(const ApiBase& base, const std::string& path,
                                           HttpMethod method, const std::string& body,
                                           const Credentials& credentials,
                                           std::chrono::system_clock::time_point now) {
    std::optional<std::string> target = JoinRequestTarget(base.basePath, path);
    // DoRequestAt turns this into the same failure as a request that got no reply.
    if (!target) return std::nullopt;
    HttpRequest request{.method = method,
                        .scheme = base.scheme,
                        .server = base.server,
                        .target = std::move(*target),
                        .headers = CredentialHeaders(credentials, now),
                        .body = std::nullopt};
    request.headers.emplace_back("User-Agent", "tuvo/" + std::string(kProjectVersion));
    // For a method without a body, the text passed in is dropped and no Content-Type is sent.
    if (CarriesBody(method)) {
        request.headers.emplace_back("Content-Type", "application/json");
        // An object without members goes out as an empty body.
        request.body = body == "{}" ? "" : body;
    }
    return request;
}

ApiResult ReduceReply(std::optional<HttpResponse> reply, std::string_view path) {
    if (!reply) return {false, std::string(kConnectFailure), {}};
    // The tree takes the body over, so a long reply is held once.
    std::optional<JsonTree> tree =
        JsonTree::Parse(reply->body.empty() ? "{}" : std::move(reply->body));
    // An empty body was parsed as "{}", so it does not count as malformed. For text that is not
    // JSON, an object with an "error" member takes its place, and FailureMessage picks that up
    // when the status is not 200.
    if (!tree) {
        tree = JsonTree::NewObject();
        tree->Set("error", "Bad API response for " + std::string(path));
    }
    if (reply->status == 200) return {true, "", *tree};
    // The reply's data is dropped on failure; only its message reaches the caller.
    return {false, FailureMessage(*tree), {}};
}

ApiResult DoRequestAt(const ApiBase& base, const std::string& path, HttpMethod method,
                      const std::string& body, const Credentials& credentials) {
    // The clock is read here and passed in, so BuildApiRequest takes its time from its argument
    // alone.
    const std::optional<HttpRequest> request =
        BuildApiRequest(base, path, method, body, credentials, wallClock().Now());
    if (!request) return ReduceReply(std::nullopt, path);
    return ReduceReply(httpTransport().Send(*request), path);
}

ApiResult DoRequest(const std::string& path, HttpMethod method, const std::string& body,
                    const Credentials& credentials) {
    return DoRequestAt(BuiltInApiBase(), path, method, body, credentials);
}

ApiResult Do(const std::string& path, HttpMethod method, const JsonTree& body, bool authenticated) {
    ProgressIndicator indicator(IndicatorPrefix("Performing magic "));
    indicator.Start();
    const std::string bodyText = body.Serialize();
    // Settings are read on this thread before the worker starts. The worker refers to these
    // locals, which stay alive because RunOnWorker joins before it returns.
    const Credentials credentials = authenticated ? ConfiguredCredentials() : Credentials{};
    ApiResult result =
        RunOnWorker(indicator, [&] { return DoRequest(path, method, bodyText, credentials); });
    // The line is blanked before a message can be printed, since the indicator's text would
    // otherwise remain on it.
    BlankIndicatorLine(indicator_blanks::kRunner);
    // The comparison is exact, so a message that differs even in case goes back to the caller as
    // an ordinary failure.
    if (!result.Success && result.Message == "Trial expired") {
        Error("Your trial has expired. Visit " + std::string(account_app_url) +
              " to upgrade your account.");
        Exit(0);
    }
    return result;
}

ApiResult DoGet(const std::string& path) {
    return Do(path, HttpMethod::Get, JsonTree::NewObject(), true);
}

// Empty credentials mean that no key, signature or token header is sent, even when the settings
// hold them.
ApiResult DoGetAnon(const std::string& path) {
    return Do(path, HttpMethod::Get, JsonTree::NewObject(), false);
}

ApiResult DoDelete(const std::string& path) {
    return Do(path, HttpMethod::Delete, JsonTree::NewObject(), true);
}

ApiResult DoPostBody(const std::string& path, const JsonTree& body) {
    return Do(path, HttpMethod::Post, body, true);
}

ApiResult DoPutBody(const std::string& path, const JsonTree& body) {
    return Do(path, HttpMethod::Put, body, true);
}

bool TestConnection(const std::string& company, const std::string& key, const std::string& secret) {
    const std::string path = "/" + PathSegment(company) + "/ping";
    ProgressIndicator indicator(IndicatorPrefix("Checking API access "));
    indicator.Start();
    const ApiResult result = RunOnWorker(indicator, [&] {
        // The pair comes from the arguments and not from the settings, so keys can be tried before
        // they are stored. The token is left empty, so with an empty key the ping goes out without
        // credentials.
        return DoRequest(path, HttpMethod::Get, "", {"", key, secret});
    });
    BlankIndicatorLine(indicator_blanks::kAccessCheck);
    // The caller gets only true or false, so the reason for a failure has to be printed here.
    out() << '\n' << ConnectionReportText(result) << std::flush;
    return result.Success;
}

std::string ConnectionReportText(const ApiResult& result) {
    if (result.Success) {
        return Styled("API Authentication Success!" + std::string(18, ' '),
                      {style::kBold, style::kBrightCyan}) +
               "\n\nIt looks like you are ready to go!\n";
    }
    // The message comes from the service; like every error shown, it must not drive the terminal.
    return Styled("ERROR: ", {style::kRed}) + Printable(result.Message, LineFeeds::Keep) +
           "\n\n\nCheck your internet connection or reconfigure your API keys\n\n";
}

}  // namespace tuvo
