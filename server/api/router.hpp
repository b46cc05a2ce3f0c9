#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvo::server {

// Values of a route's {name} segments, percent-decoded.
class RouteParams {
  public:
    void Add(std::string_view name, std::string value) {
        values_.emplace_back(name, std::move(value));
    }
    // The value of a parameter the route is known to have.
    const std::string& Get(std::string_view name) const;

  private:
    std::vector<std::pair<std::string_view, std::string>> values_;
};

// What the router needs to know of one route.
struct RoutePattern {
    std::string_view method;
    std::string_view pattern;  // below the API root, e.g. "/{company}/keys/{key}"
    bool log_pattern_only;     // the log shows the pattern, as the values are secrets
};

enum class RouteOutcome { kFound, kNotFound, kMethodNotAllowed, kBadPath };

struct RouteMatch {
    RouteOutcome outcome = RouteOutcome::kNotFound;
    std::size_t index = 0;  // of the matching pattern, when found
    RouteParams params;
};

// Matches request targets against patterns. The raw path is cut at "/" before each segment is
// percent-decoded (once), so an encoded "/" stays inside its segment.
class Router {
  public:
    Router(std::string_view root, std::span<const RoutePattern> patterns);

    RouteMatch Match(std::string_view method, std::string_view target) const;
    // The path as the request log shows it: without the query, and with the pattern in
    // place of any path under a route whose values are secrets (whatever the method, and also
    // with a trailing slash or further segments).
    std::string LoggablePath(std::string_view target) const;

  private:
    struct Compiled {
        std::string_view method;
        std::vector<std::string_view> segments;
        bool log_pattern_only;
        std::string_view pattern;
    };
    enum class Fit { kYes, kNo, kBadEscape };

    static bool IsUnder(const Compiled& route, const std::vector<std::string_view>& segments);
    static Fit FitSegments(const Compiled& route, const std::vector<std::string_view>& segments,
                           RouteParams& params);
    std::optional<std::vector<std::string_view>> SegmentsBelowRoot(std::string_view target) const;

    std::string_view root_;
    std::vector<Compiled> routes_;
};

// Decodes %XX escapes; false when an escape is malformed. "+" stays "+".
bool PercentDecode(std::string_view text, std::string& decoded);

}  // namespace tuvo::server
