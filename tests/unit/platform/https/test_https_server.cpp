#include "platform/https/test_https_server.hpp"

#include <chrono>
#include <stdexcept>

namespace tuvo::testing {

TestHttpsServer::TestHttpsServer(const ServerIdentity& identity)
    : server_(identity.certificate.get(), identity.key.get()) {
    if (!server_.is_valid()) throw std::runtime_error("test server: bad certificate");
    Reply(200, "{}");
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response);
    };
    server_.Get(".*", serve).Post(".*", serve).Put(".*", serve).Delete(".*", serve);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ < 0) throw std::runtime_error("test server: cannot bind");
    // The socket listens from here on; connections wait in its backlog until the loop accepts.
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpsServer::~TestHttpsServer() {
    server_.stop();
    listener_.join();
}

void TestHttpsServer::Reply(int status, std::string body) {
    Handle([status, body = std::move(body)](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/json");
    });
}

void TestHttpsServer::Handle(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<ReceivedRequest> TestHttpsServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void TestHttpsServer::Serve(const httplib::Request& request, httplib::Response& response) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        const char* serverName = SSL_get_servername(request.ssl, TLSEXT_NAMETYPE_host_name);
        received_.push_back({request.method, request.target, request.headers, request.body,
                             serverName ? serverName : ""});
        handler = handler_;
    }
    handler(request, response);
}

}  // namespace tuvo::testing
