#pragma once

// Test doubles for the program's seams. Each one is put in place with ScopedOverride and fails the
// running test loudly when the code under test does something the test did not expect.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.hpp"
#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/net/http_transport.hpp"
#include "platform/term/console.hpp"
#include "platform/term/prompt.hpp"

namespace tuvo::testing {

// A clock that stands still until the test moves it.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(std::int64_t epochSeconds = 1700000000)
        : now_(std::chrono::system_clock::time_point(std::chrono::seconds(epochSeconds))) {}
    std::chrono::system_clock::time_point Now() override { return now_; }
    void Advance(std::chrono::nanoseconds by) {
        now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
    }

  private:
    std::chrono::system_clock::time_point now_;
};

class FixedConsole final : public Console {
  public:
    explicit FixedConsole(int width) : width_(width) {}
    int Width() override { return width_; }

  private:
    int width_;
};

// Canned replies matched in order, each used once. A request that does not match the next stub,
// or a stub never used, fails the test. Every request that arrived is kept for inspection.
class FakeTransport final : public HttpTransport {
  public:
    ~FakeTransport() override {
        for (const Stub& stub : stubs_) {
            ADD_FAILURE() << "expected request never made: " << stub.method << " " << stub.target;
        }
    }

    // `target` is the request target after the API base, e.g. "/v1/acme/keys".
    void Reply(std::string method, std::string target, int status, std::string body) {
        stubs_.push_back({std::move(method), std::move(target), status, std::move(body), false});
    }
    void FailToConnect(std::string method, std::string target) {
        stubs_.push_back({std::move(method), std::move(target), 0, "", true});
    }

    std::optional<HttpResponse> Send(const HttpRequest& request) override {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (stubs_.empty()) {
            ADD_FAILURE() << "unexpected request: " << MethodName(request.method) << " "
                          << request.target;
            return std::nullopt;
        }
        Stub stub = stubs_.front();
        stubs_.pop_front();
        EXPECT_EQ(stub.method + " " + stub.target,
                  std::string(MethodName(request.method)) + " " + request.target);
        if (stub.connectionFails) return std::nullopt;
        return HttpResponse{stub.status, stub.body};
    }

    std::vector<HttpRequest> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    static std::string Header(const HttpRequest& request, const std::string& name) {
        for (const auto& [key, value] : request.headers) {
            if (key == name) return value;
        }
        return "";
    }

  private:
    struct Stub {
        std::string method;
        std::string target;
        int status;
        std::string body;
        bool connectionFails;
    };
    mutable std::mutex mutex_;
    std::deque<Stub> stubs_;
    std::vector<HttpRequest> requests_;
};

// Answers prompts by their exact text, in order, as a user piping answers would: the prompt text
// (or the question and "?(y/n)") is written to out(), the answer is not echoed. An unexpected
// prompt fails the test and ends that prompt with an error.
class FakePrompter final : public Prompter {
  public:
    ~FakePrompter() override {
        for (const Scripted& step : script_) {
            ADD_FAILURE() << "expected prompt never shown: \"" << step.prompt << "\"";
        }
    }

    void Answer(std::string prompt, std::string answer) {
        script_.push_back({std::move(prompt), std::move(answer), ""});
    }
    void Fail(std::string prompt, std::string error = "Interrupted (CTRL+C)") {
        script_.push_back({std::move(prompt), "", std::move(error)});
    }

    PromptAnswer Line(std::string_view prompt, bool) override { return Next(prompt, prompt); }
    PromptAnswer Password(std::string_view prompt) override { return Next(prompt, prompt); }
    YesNoAnswer YesNo(std::string_view question) override {
        PromptAnswer answer = Next(question, std::string(question) + "?(y/n)");
        if (!answer.ok()) return {false, answer.error};
        std::string lower;
        for (char c : *answer.value)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return {lower == "y" || lower == "yes", ""};
    }

  private:
    struct Scripted {
        std::string prompt;
        std::string answer;
        std::string error;
    };

    PromptAnswer Next(std::string_view prompt, std::string_view shown) {
        out() << shown;
        if (script_.empty()) {
            ADD_FAILURE() << "unexpected prompt: \"" << prompt << "\"";
            return {std::nullopt, "unexpected prompt"};
        }
        Scripted step = script_.front();
        script_.pop_front();
        EXPECT_EQ(step.prompt, prompt);
        if (!step.error.empty()) return {std::nullopt, step.error};
        return {step.answer, ""};
    }

    std::deque<Scripted> script_;
};

}  // namespace tuvo::testing
