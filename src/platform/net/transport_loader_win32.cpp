#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/net/http_transport.hpp"

namespace tuvo {
namespace {

// tuvo.exe has no HTTPS transport yet: every request ends as one that could not connect, and
// standard error says why.
class UnavailableTransport final : public HttpTransport {
  public:
    std::optional<HttpResponse> Send(const HttpRequest&) override {
        err() << "Cannot reach the API: this build of tuvo.exe has no HTTPS transport\n";
        return std::nullopt;
    }
};

}  // namespace

HttpTransport& httpTransport() {
    static UnavailableTransport real;
    return Current<HttpTransport>(real);
}

}  // namespace tuvo
