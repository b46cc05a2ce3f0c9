#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/request.hpp"
#include "platform/https/test_authority.hpp"

namespace tuvo::testing {

// One request as it arrived on the wire.
struct ReceivedRequest {
    std::string method;
    std::string target;
    httplib::Headers headers;
    std::string body;
    std::string serverName;  // the host name the client sent in the TLS handshake (SNI)

    bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
    std::string Header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? "" : found->second;
    }
};

// An HTTPS server on 127.0.0.1 and an ephemeral port, in the test process, that records every
// request and answers with the reply the test set (200 "{}" until then).
class TestHttpsServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit TestHttpsServer(const ServerIdentity& identity);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    void Reply(int status, std::string body);
    void Handle(Handler handler);

    std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
    ApiBase Base() const { return {"https", Server(), "/v1"}; }
    std::vector<ReceivedRequest> Received() const;

  private:
    void Serve(const httplib::Request& request, httplib::Response& response);

    httplib::SSLServer server_;
    int port_ = -1;
    std::thread listener_;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<ReceivedRequest> received_;
};

}  // namespace tuvo::testing
