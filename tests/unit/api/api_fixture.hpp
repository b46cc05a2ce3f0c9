#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/config/settings.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/text/style.hpp"
#include "support/fakes.hpp"

namespace tuvo::testing {

// What the request runner leaves on the console around a quick request: the first frame of the
// progress indicator, then a carriage return and 42 blanks.
inline const std::string magic = "Performing magic (*---------) \r" + std::string(42, ' ');

// One operation against canned replies, with the company "acme" and a key pair configured.
class ApiTest : public ::testing::Test {
  protected:
    ApiTest() {
        config_.Override("company", "acme");
        config_.Override("key", "AK1");
        config_.Override("secret", "s3cret");
        SetColorEnabled(false);  // as main does first thing
    }
    ~ApiTest() override { SetColorEnabled(true); }

    // Runs an operation that must end the process; gives what it printed.
    template <class Operation>
    std::string Dies(Operation operation) {
        try {
            operation();
            ADD_FAILURE() << "the operation returned instead of ending the process";
        } catch (const ExitRequest& exit) {
            EXPECT_EQ(exit.status, 0);
        }
        return output_.Out();
    }

    // The request body as it went on the wire; "<none>" for a request without one.
    std::string SentBody(std::size_t index = 0) const {
        auto requests = transport_.Requests();
        if (index >= requests.size()) return "<no request>";
        return requests[index].body.value_or("<none>");
    }

    CapturedOutput output_;
    FakeTransport transport_;
    Settings config_;
    FixedClock clock_;

  private:
    ScopedOverride<HttpTransport> transportSeam_{transport_};
    ScopedOverride<Settings> settingsSeam_{config_};
    ScopedOverride<Clock> clockSeam_{clock_};
};

}  // namespace tuvo::testing
