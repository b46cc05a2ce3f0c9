#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/cli/command.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/settings/settings.hpp"
#include "platform/text/style.hpp"
#include "support/fakes.hpp"

namespace tuvo::testing {

// What the request runner leaves on the console around a quick request: the first frame of the
// progress indicator, then a carriage return and 42 blanks.
inline const std::string magic = "Performing magic (*---------) \r" + std::string(42, ' ');

// Every seam replaced: canned replies, scripted answers, the company "acme" with the key pair AK1
// configured, the clock at 2023-11-14 22:13:20 UTC, a console 80 columns wide, colour off and
// output captured.
class SeamsTest : public ::testing::Test {
  protected:
    SeamsTest() {
        config_.Override("company", "acme");
        config_.Override("key", "AK1");
        config_.Override("secret", "s3cret");
        SetColorEnabled(false);  // as main does first thing
    }
    ~SeamsTest() override { SetColorEnabled(true); }

    // Runs the command's handler as the parser would, and gives the whole standard output. Every
    // way out of a command ends the process with status 0.
    std::string Run(const cli::CommandRecord& command, const cli::Args& args) {
        try {
            command.handler(args);
        } catch (const ExitRequest& exit) {
            EXPECT_EQ(exit.status, 0);
        }
        EXPECT_EQ(output_.Err(), "");
        return output_.Out();
    }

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
    FakePrompter prompter_;
    Settings config_;
    FixedClock clock_;
    FixedConsole console_{80};

  private:
    ScopedOverride<HttpTransport> transportSeam_{transport_};
    ScopedOverride<Prompter> prompterSeam_{prompter_};
    ScopedOverride<Settings> settingsSeam_{config_};
    ScopedOverride<Clock> clockSeam_{clock_};
    ScopedOverride<Console> consoleSeam_{console_};
};

}  // namespace tuvo::testing
