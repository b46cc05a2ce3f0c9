#pragma once

// What every wizard test needs: scripted prompts, canned replies, a fresh settings store, the
// captured screen and a throwaway directory for the configuration file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/exit.hpp"
#include "platform/settings/settings.hpp"
#include "platform/text/style.hpp"
#include "setup/wizard.hpp"
#include "support/fakes.hpp"
#include "support/golden.hpp"
#include "support/scratch.hpp"
#include "support/system.hpp"

namespace tuvo::testing {

// Passes every prompt on to the scripted prompter and notes which ones asked for hidden entry.
// A line prompt without the required flag fails the test: the wizard never accepts an empty line.
class HiddenEntryRecorder final : public Prompter {
  public:
    explicit HiddenEntryRecorder(Prompter& scripted) : scripted_(scripted) {}

    PromptAnswer Line(std::string_view prompt, bool required) override {
        EXPECT_TRUE(required) << "optional line prompt: \"" << prompt << "\"";
        return scripted_.Line(prompt, required);
    }
    YesNoAnswer YesNo(std::string_view question) override { return scripted_.YesNo(question); }
    PromptAnswer Password(std::string_view prompt) override {
        hidden.emplace_back(prompt);
        return scripted_.Password(prompt);
    }

    std::vector<std::string> hidden;

  private:
    Prompter& scripted_;
};

class WizardTest : public ::testing::Test {
  protected:
    WizardTest() {
        SetColorEnabled(false);  // as main does before anything is printed
        path = dir_ / ".tuvo-io.yaml";
    }

    // Runs the body; gives the exit status it asked for, or nullopt when it returned.
    template <class Body>
    std::optional<int> Run(Body body) {
        try {
            body();
            return std::nullopt;
        } catch (const ExitRequest& request) {
            return request.status;
        }
    }

    std::optional<int> RunSetup() {
        return Run([&] { tuvo::Setup(path); });
    }

    // Standard output with the progress animation brought to one form: whatever frames were
    // drawn before the request ended, the screen shows the first one. How many frames a request
    // shows depends on how long it takes, which a test does not control.
    std::string Screen() const { return WithOneFrame(output.Out()); }
    static std::string WithOneFrame(const std::string& text) {
        static const std::regex animation(
            "(Performing magic |Checking API access )\\([-*]{10}\\) "
            "(?:\\x08+(?:(?:Performing magic |Checking API access )\\([-*]{10}\\) )?)*");
        return std::regex_replace(text, animation, "$1(*---------) ");
    }

    bool FileExists() const { return std::filesystem::exists(path); }

    std::string FileText() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Whether the file is the wizard's own: readable by its owner alone.
    bool OwnerOnly() const { return IsOwnerOnly(path); }

    void WriteFile(const std::string& text, unsigned mode) const {
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::permissions(path, std::filesystem::perms(mode));
    }

    const std::string& Dir() const { return dir_.Path(); }

    FakePrompter script;
    HiddenEntryRecorder prompts{script};
    FakeTransport transport;
    Settings store;
    CapturedOutput output;
    std::string path;

  private:
    ScratchDirectory dir_;
    ScopedOverride<Prompter> usePrompts_{prompts};
    ScopedOverride<HttpTransport> useTransport_{transport};
    ScopedOverride<Settings> useStore_{store};
};

// Screens of the wizard, byte for byte.
namespace screen {

inline const std::string banner = Golden("banner.txt");

inline std::string Start(const std::string& path) {
    return banner +
           "\n======================= SETUP WIZARD =======================\n\n"
           "No Tuvo IO config exists at:\n" +
           path + "\n\nAre you creating a new account?(y/n)";
}

inline const std::string overwrite =
    banner +
    "\n======================= SETUP WIZARD =======================\n\n"
    "A configuration file already exists continuing \n"
    "will overwrite your existing configuration.\n\n"
    "Do you wish to continue? ?(y/n)";

inline const std::string menu =
    "\n"
    "\n================ PICK A LOGIN/CONFIG OPTION ================\n\n"
    "\n"
    " 1) Enter API keys\n"
    " 2) Enter login/password and create new a new set of API keys\n"
    " 3) Send a password reset link so I can try (2)\n"
    "\n";

inline const std::string invalidChoice =
    "\nUh, that's not a valid option. You have to enter 1 2 or 3 only\n\n";

inline const std::string inputApiKeys =
    "\n====================== INPUT API KEYS ======================\n\n"
    "So you have your API keys. Awesome! We just need you to share\n"
    "them and we will set up your account\n\n";

inline const std::string accountLogin =
    "\n====================== ACCOUNT LOGIN =======================\n\n"
    "Enter your company name/email and password and we'll create new\n"
    "API keys for the CLI.\n\n";

inline const std::string passwordReset =
    "\n=============== REQUEST PASSWORD RESET LINK ================\n\n"
    "If for whatever reason you can't seem to figure out your password\n"
    "we'll be happy to email you a link that you can use to reset your\n"
    "password. Just enter your email or company name below, check your\n"
    "email, click the link and follow the instructions.\n\n";

// One request through the runner: its first frame, then the line blanked.
inline const std::string request = "Performing magic (*---------) \r" + std::string(42, ' ');

inline const std::string accessCheck =
    "Checking API access (*---------) \r" + std::string(36, ' ') + "\n";

inline std::string Wrote(const std::string& path) {
    return "\nWrote configuration to: " + path + "\n\n";
}

}  // namespace screen
}  // namespace tuvo::testing
