// The reply conversions of every API operation: any reply (status and body) gives a record, a
// failure handed back, or a clean end of the process through ErrorDie (an ExitRequest). Any other
// exception, crash or sanitizer report is a fault.
//
// Input: one byte picks the operation, one byte the reply status, the rest is the reply body.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "api/account.hpp"
#include "api/keys.hpp"
#include "api/project_settings.hpp"
#include "api/projects.hpp"
#include "api/signup.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/net/http_transport.hpp"
#include "platform/settings/settings.hpp"
#include "platform/text/style.hpp"

namespace {

using namespace tuvo;

// Gives every request the same reply; no status at all stands for a failed connection.
class CannedTransport final : public HttpTransport {
  public:
    CannedTransport(int status, std::string body) : status_(status), body_(std::move(body)) {}
    std::optional<HttpResponse> Send(const HttpRequest&) override {
        if (status_ == 0) return std::nullopt;
        return HttpResponse{status_, body_};
    }

  private:
    int status_;
    std::string body_;
};

const std::function<void()> kOperations[] = {
    [] { Account_Login("acme", "password"); },
    [] { Account_Password_Reset("acme"); },
    [] { Account_Status(); },
    [] { Key_Create("laptop"); },
    [] { Key_List(); },
    [] { Key_Delete("AK1"); },
    [] { Project_Create("demo"); },
    [] { Project_List(); },
    [] { Project_Delete("demo"); },
    [] { Project_Settings_Describe(); },
    [] { Project_Settings_Get("demo"); },
    [] {
        Project_Settings_Set("demo", {{"colour", "blue"}});
    },
    [] { Signup_Code_Check("code"); },
    [] { Signup("code", "acme", "password"); },
};

constexpr int kStatuses[] = {200, 200, 200, 200, 400, 401, 403, 404, 409, 500, 0};

// Everything the operations need from outside, fixed for the whole run.
struct Environment {
    Environment() {
        SetColorEnabled(false);
        store.Override("company", "acme");
        store.Override("token", "token");
    }
    Settings store;
    ScopedOverride<Settings> settingsSeam{store};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Environment environment;
    FuzzedDataProvider input(data, size);
    const auto& operation = input.PickValueInArray(kOperations);
    const int status = input.PickValueInArray(kStatuses);
    CannedTransport transport(status, input.ConsumeRemainingBytesAsString());
    ScopedOverride<HttpTransport> transportSeam(transport);
    CapturedOutput output;
    try {
        operation();
    } catch (const ExitRequest& exit) {
        if (exit.status != 0) std::abort();
    }
    return 0;
}
