/*
 * Matches a request's method and path to a route, and turns a path into text for the log. Both
 * start in SegmentsBelowRoot, which drops the query and cuts the rest at slashes; Match then tries
 * the routes in order with FitSegments, while LoggablePath looks for a route with secret values
 * and otherwise redacts by keyword. The compiled routes hold views, so the root and pattern texts
 * must outlive the Router.
 */
#include "server/api/router.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "server/store/log.hpp"
#include "server/store/names.hpp"

namespace tuvo::server {

namespace {

// Keeps empty segments, so a doubled or trailing slash changes their number: "/a/" gives "a" and
// "", and an empty path gives one empty segment.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    if (path.starts_with('/')) path.remove_prefix(1);
    while (true) {
        const auto slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return segments;
        path.remove_prefix(slash + 1);
    }
}

std::string_view PathOf(std::string_view target) {
    return target.substr(0, target.find('?'));
}

bool IsParam(std::string_view segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A path that matches no route may still carry a reset token or a verification code, sent to
// a path a little off (a doubled slash, an escaped letter, another case): whatever follows a
// segment that reads as one of these words is left out of the log.
std::string WithoutSecrets(std::string_view path) {
    constexpr std::string_view kSecretsFollow[] = {"reset", "signup_code"};
    const auto isSecretMarker = [&](std::string_view segment) {
        std::string decoded;
        const std::string_view word = PercentDecode(segment, decoded) ? decoded : segment;
        const std::string lower = AsciiLower(word);
        return std::find(std::begin(kSecretsFollow), std::end(kSecretsFollow), lower) !=
               std::end(kSecretsFollow);
    };
    for (std::size_t start = 0, slash; (slash = path.find('/', start)) != std::string_view::npos;
         start = slash + 1) {
        // Something must follow the slash, so a path ending in "/reset/" stays whole, while
        // "/v1/account/RESET/abc" becomes "/v1/account/RESET/{redacted}".
        if (slash + 1 < path.size() && isSecretMarker(path.substr(start, slash - start))) {
            return std::string(path.substr(0, slash + 1)) + "{redacted}";
        }
    }
    return std::string(path);
}

}  // namespace

const std::string& RouteParams::Get(std::string_view name) const {
    for (const auto& [key, value] : values_) {
        if (key == name) return value;
    }
    throw std::logic_error("route has no parameter " + std::string(name));
}

bool PercentDecode(std::string_view text, std::string& decoded) {
    decoded.clear();
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must be there: "%4" has size 2, so 0 + 2 >= 2 rejects it, while "%41" passes
        // and gives 4 * 16 + 1 = 65, an "A".
        if (i + 2 >= text.size()) return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Keeps the order of the patterns, as Match returns a position in routes_ as the index of the
// pattern.
Router::Router(std::string_view root, std::span<const RoutePattern> patterns) : root_(root) {
    for (const RoutePattern& route : patterns) {
        routes_.push_back(
            {route.method, SplitPath(route.pattern), route.log_pattern_only, route.pattern});
    }
}

Router::Fit Router::FitSegments(const Compiled& route,
                                const std::vector<std::string_view>& segments,
                                RouteParams& params) {
    if (route.segments.size() != segments.size()) return Fit::kNo;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string_view expected = route.segments[i];
        if (!IsParam(expected)) {
            // Fixed segments are compared undecoded, so "%6Beys" does not match "keys".
            if (expected != segments[i]) return Fit::kNo;
            continue;
        }
        std::string value;
        if (!PercentDecode(segments[i], value)) return Fit::kBadEscape;
        // An empty value is no match: "/{company}/keys/{key}" does not fit "/acme/keys/".
        if (value.empty()) return Fit::kNo;
        params.Add(expected.substr(1, expected.size() - 2), std::move(value));
    }
    return Fit::kYes;
}

std::optional<std::vector<std::string_view>> Router::SegmentsBelowRoot(
    std::string_view target) const {
    const std::string_view path = PathOf(target);
    // The size test must come before the index, which would be past the end for the bare root; the
    // slash test keeps "/v1x" from passing as being under "/v1".
    if (!path.starts_with(root_) || path.size() == root_.size() || path[root_.size()] != '/') {
        return std::nullopt;
    }
    return SplitPath(path.substr(root_.size()));
}

RouteMatch Router::Match(std::string_view method, std::string_view target) const {
    const auto segments = SegmentsBelowRoot(target);
    if (!segments) return {};
    RouteMatch match;
    for (std::size_t index = 0; index < routes_.size(); ++index) {
        // Fresh for each route, since FitSegments may add values before a later segment fails to
        // fit.
        RouteParams params;
        const Fit fit = FitSegments(routes_[index], *segments, params);
        if (fit == Fit::kBadEscape) return {RouteOutcome::kBadPath, 0, {}};
        if (fit == Fit::kNo) continue;
        if (routes_[index].method != method) {
            // Only noted, as a later route may have the same path with the right method: a GET of
            // "/acme/keys" passes the POST route first and is then found.
            match.outcome = RouteOutcome::kMethodNotAllowed;
            continue;
        }
        return {RouteOutcome::kFound, index, std::move(params)};
    }
    return match;
}

// True when the path has the route's fixed segments up to its first parameter and a segment
// in that place, whatever follows: a path under the route.
bool Router::IsUnder(const Compiled& route, const std::vector<std::string_view>& segments) {
    for (std::size_t i = 0; i < route.segments.size(); ++i) {
        // For "/account/reset/{token}" the parameter is at 2: "/account/reset/x/y" has 4 segments
        // and is under the route, "/account/reset" has 2 and is not.
        if (IsParam(route.segments[i])) return i < segments.size();
        if (i >= segments.size() || route.segments[i] != segments[i]) return false;
    }
    return false;
}

std::string Router::LoggablePath(std::string_view target) const {
    if (const auto segments = SegmentsBelowRoot(target)) {
        for (const Compiled& route : routes_) {
            if (route.log_pattern_only && IsUnder(route, *segments)) {
                return std::string(root_) + std::string(route.pattern);
            }
        }
    }
    return Printable(WithoutSecrets(PathOf(target)));
}

}  // namespace tuvo::server
