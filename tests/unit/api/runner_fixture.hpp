#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/settings/settings.hpp"
#include "platform/text/style.hpp"
#include "support/fakes.hpp"

namespace tuvo::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The HMAC-SHA256 of "AK0000000001:1700000000" keyed with "s3cret-key", computed independently
// (Python's hmac module), and the headers signing with that key pair at FixedClock's time.
inline const std::string kIndependentSignature =
    "9e09d0e93f12fbc9dd8347e9ae482986674327d25da82f78d8ec4e61705653ef";
inline const HeaderList kSignedHeaders = {{"x-tuvo-key", "AK0000000001"},
                                          {"x-tuvo-timestamp", "1700000000"},
                                          {"x-tuvo-signature", kIndependentSignature}};

// The x-tuvo-* headers of a request, in order.
inline HeaderList CredentialHeaders(const HttpRequest& request) {
    HeaderList credentials;
    for (const auto& header : request.headers) {
        if (header.first.starts_with("x-tuvo-")) credentials.push_back(header);
    }
    return credentials;
}

// What the progress indicator puts on the console: `frames` frames drawn in turn, each erased by
// backspaces before the next.
inline std::string IndicatorFrames(const std::string& prefix, int frames) {
    static const char* const kFrames[] = {
        "(*---------)", "(-*--------)", "(--*-------)", "(---*------)", "(----*-----)",
        "(-----*----)", "(------*---)", "(-------*--)", "(--------*-)", "(---------*)"};
    std::string transcript;
    for (int i = 0; i < frames; ++i) {
        const std::string shown = prefix + kFrames[i % 10] + " ";
        if (i > 0) transcript += std::string(shown.size(), '\b');
        transcript += shown;
    }
    return transcript;
}

// The indicator's frames, then the carriage return and blanks that clear its line.
inline std::string IndicatorTranscript(const std::string& prefix, int frames, int blanks) {
    return IndicatorFrames(prefix, frames) + "\r" + std::string(blanks, ' ');
}

// How many frames a transcript shows.
inline int FramesShown(const std::string& transcript) {
    return static_cast<int>(std::count(transcript.begin(), transcript.end(), '('));
}

// Colour off, output captured, and the transport, clock and settings replaced.
class RunnerTest : public ::testing::Test {
  protected:
    RunnerTest() { SetColorEnabled(false); }

    FakeTransport transport;
    FixedClock clock;
    Settings store;
    CapturedOutput output;

  private:
    ScopedOverride<HttpTransport> useTransport_{transport};
    ScopedOverride<Clock> useClock_{clock};
    ScopedOverride<Settings> useSettings_{store};
};

// Answers as the fake does, but only after a delay.
class SlowTransport final : public HttpTransport {
  public:
    SlowTransport(HttpTransport& inner, std::chrono::milliseconds delay)
        : inner_(inner), delay_(delay) {}
    std::optional<HttpResponse> Send(const HttpRequest& request) override {
        std::this_thread::sleep_for(delay_);
        return inner_.Send(request);
    }

  private:
    HttpTransport& inner_;
    std::chrono::milliseconds delay_;
};

}  // namespace tuvo::testing
