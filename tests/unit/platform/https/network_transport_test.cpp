/*
 * Runs the real NetworkTransport against servers on the loopback interface and checks both what
 * arrives on the wire and what the caller gets back. The fixture issues a certificate from its own
 * authority, starts an HTTPS server with it and builds a transport that trusts that authority's
 * file. Call installs the transport and goes through DoRequestAt, while tests that need the
 * unreduced reply call Send directly. Servers answer as set by Reply or Handle and record requests
 * for Received. The memory test puts its client in a forked child, and the last test drives
 * DoDelete through a transport that redirects it to the test server.
 */
#include "platform/https/network_transport.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "api/request.hpp"
#include "api/runner_fixture.hpp"
#include "platform/https/test_authority.hpp"
#include "platform/https/test_https_server.hpp"
#include "platform/net/http_framing.hpp"
#include "support/reply_cases.hpp"

namespace tuvo {
namespace {

using testing::ReceivedRequest;

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    // The address is left with port 0, so bind makes the kernel pick a free port and getsockname
    // reads its number back. The socket never listens and is closed again, which leaves the port
    // unreserved: the number is meant for use soon after.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// The most memory this process has held at once.
std::size_t PeakResidentBytes() {
    // Linux counts ru_maxrss in units of 1024 bytes, hence the factor. The value is a high-water
    // mark that doesn't fall when memory is freed, so the growth during a step is the difference
    // between two readings.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
        // The old value is copied before setenv, since the pointer from getenv need not stay valid
        // once the variable changes.
        if (const char* old = std::getenv(name_.c_str())) previous_ = old;
        setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (previous_) {
            setenv(name_.c_str(), previous_->c_str(), 1);
        } else {
            // A variable that was not set before is removed, because leaving it as an empty string
            // would be a different state.
            unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    // Empty when the variable did not exist, as opposed to holding an empty string when it existed
    // without a value.
    std::optional<std::string> previous_;
};

// A test authority, a server certificate it signed for localhost and 127.0.0.1, a server using
// it, and the real transport trusting that authority alone.
class NetworkTransportTest : public ::testing::Test {
  protected:
    // The body runs after the members are built, so transport already has the path when the file
    // is written. The fixture therefore counts on the transport reading the file no earlier than
    // its first request.
    NetworkTransportTest() { authority.WritePem(AuthorityFile()); }

    std::string AuthorityFile() const { return (dir.path() / "authority.pem").string(); }

    ApiResult Call(const std::string& path, HttpMethod method, const std::string& body,
                   const Credentials& credentials = {}) {
        // The override lasts for this one call, so tests that use DoRequestAt themselves have to
        // install a transport first.
        ScopedOverride<HttpTransport> useTransport(transport);
        return DoRequestAt(server.Base(), path, method, body, credentials);
    }

    // Records a failure unless exactly one request arrived, but returns an empty request when
    // there was none, so the caller's checks can go on without reading from an empty list.
    ReceivedRequest OnlyRequest() const {
        const std::vector<ReceivedRequest> received = server.Received();
        EXPECT_EQ(1u, received.size());
        return received.empty() ? ReceivedRequest{} : received.back();
    }

    // The order of these members matters: authority issues identity, server is started with
    // identity, and transport calls AuthorityFile, which needs dir. They are destroyed in reverse,
    // so the server goes before the identity and the directory it depends on.
    testing::TempDir dir;
    testing::TestAuthority authority{"tuvo test authority"};
    testing::ServerIdentity identity = authority.Issue("DNS:localhost,IP:127.0.0.1");
    testing::TestHttpsServer server{identity};
    NetworkTransport transport{TrustLocations{.file = AuthorityFile(), .dirs = ""}};
    testing::FixedClock clock;
    ScopedOverride<Clock> useClock{clock};
};

TEST_F(NetworkTransportTest, EveryReplyKindArrivesAndIsReduced) {
    // Each case replaces the server's previous answer and sends a new request. Data is compared in
    // its serialized form and only for successes; a failure is judged by its flag and message.
    for (const testing::ReplyCase& reply : testing::ReplyCases()) {
        server.Reply(reply.status, reply.body);
        const ApiResult result = Call(testing::kReplyPath, HttpMethod::Get, "{}");
        EXPECT_EQ(reply.success, result.Success) << reply.name;
        EXPECT_EQ(reply.message, result.Message) << reply.name;
        if (reply.success) {
            EXPECT_EQ(reply.data, result.Data.Serialize()) << reply.name;
        }
    }
}

TEST_F(NetworkTransportTest, SendsExactlyTheRequestOnTheWire) {
    // The fields from path to key are the request as the caller states it, and those from target
    // on are what the server must see.
    const struct {
        const char* name;
        std::string path;
        HttpMethod method;
        std::string body;
        std::string token;
        std::string key;
        // The expected target has `/v1` in front of the path. `/acme/my project?page=2#top` must
        // arrive as `/v1/acme/my%20project?page=2`: the blank is escaped, the query kept and the
        // fragment dropped.
        std::string target;
        // An empty optional demands that the header is absent. GET and DELETE with `{}` send
        // neither a type nor a length, whereas POST with `{}` sends the type, an empty body and
        // the length "0". The PUT keeps its members, and its 30 bytes are sent unchanged.
        std::optional<std::string> contentType;
        std::string bodyOnWire;
        std::optional<std::string> contentLength;
        // The complete set of x-tuvo- headers. The first case passes both a token and a key, yet
        // expects the same list as the DELETE that has no token, so a token sent beside the
        // signature would fail it.
        testing::HeaderList credentials;
    } cases[] = {
        {"signed, token withheld", "/acme/keys", HttpMethod::Get, "{}", "tok", "AK0000000001",
         "/v1/acme/keys", std::nullopt, "", std::nullopt, testing::kSignedHeaders},
        {"token",
         "/acme/keys",
         HttpMethod::Get,
         "{}",
         "tok",
         "",
         "/v1/acme/keys",
         std::nullopt,
         "",
         std::nullopt,
         {{"x-tuvo-token", "tok"}}},
        {"anonymous",
         "/settings_describe",
         HttpMethod::Get,
         "{}",
         "",
         "",
         "/v1/settings_describe",
         std::nullopt,
         "",
         std::nullopt,
         {}},
        {"delete with the runner's empty object", "/acme/keys/AK2", HttpMethod::Delete, "{}", "",
         "AK0000000001", "/v1/acme/keys/AK2", std::nullopt, "", std::nullopt,
         testing::kSignedHeaders},
        {"post of an empty object", "/acme/projects/p1", HttpMethod::Post, "{}", "", "AK0000000001",
         "/v1/acme/projects/p1", "application/json", "", "0", testing::kSignedHeaders},
        {"put with members",
         "/acme/projects/p1/settings",
         HttpMethod::Put,
         R"({"settings":{"public":"true"}})",
         "tok",
         "",
         "/v1/acme/projects/p1/settings",
         "application/json",
         R"({"settings":{"public":"true"}})",
         "30",
         {{"x-tuvo-token", "tok"}}},
        {"blank, query and fragment",
         "/acme/my project?page=2#top",
         HttpMethod::Get,
         "{}",
         "",
         "",
         "/v1/acme/my%20project?page=2",
         std::nullopt,
         "",
         std::nullopt,
         {}},
    };
    // A proxy named by the environment must not be used.
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
    // Nothing listens at that address, so a transport that followed one of these variables could
    // not get its request through and the Success check would fail. The previous values return
    // when the test ends.
    ScopedEnvironment httpsProxy("https_proxy", deadProxy),
        httpsProxyUpper("HTTPS_PROXY", deadProxy), allProxy("ALL_PROXY", deadProxy);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& call = cases[i];
        // The secret is passed in each case, even where the key is empty; there the expected
        // headers show that nothing is signed.
        EXPECT_TRUE(
            Call(call.path, call.method, call.body, {call.token, call.key, "s3cret-key"}).Success)
            << call.name;
        const std::vector<ReceivedRequest> received = server.Received();
        // Received keeps the requests of the whole test, so the count must be 1 after the first
        // case, 2 after the second, and so on. A lost or repeated request stops the test here,
        // before back() is taken for the wrong case.
        ASSERT_EQ(i + 1, received.size()) << call.name;
        const ReceivedRequest& wire = received.back();
        EXPECT_EQ(MethodName(call.method), wire.method) << call.name;
        EXPECT_EQ(call.target, wire.target) << call.name;
        EXPECT_EQ(call.bodyOnWire, wire.body) << call.name;
        EXPECT_EQ(call.contentType.has_value(), wire.HasHeader("Content-Type")) << call.name;
        if (call.contentType) {
            EXPECT_EQ(*call.contentType, wire.Header("Content-Type"));
        }
        EXPECT_EQ(call.contentLength.has_value(), wire.HasHeader("Content-Length")) << call.name;
        if (call.contentLength) {
            EXPECT_EQ(*call.contentLength, wire.Header("Content-Length"));
        }

        // Both lists are sorted because the order of headers is not part of the check. The prefix
        // comparison is case-sensitive, so a name recorded in another case would be missing from
        // the list.
        testing::HeaderList credentials;
        for (const auto& [name, value] : wire.headers) {
            if (name.starts_with("x-tuvo-")) credentials.emplace_back(name, value);
        }
        std::sort(credentials.begin(), credentials.end());
        testing::HeaderList expected = call.credentials;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, credentials) << call.name;

        EXPECT_EQ("close", wire.Header("Connection")) << call.name;
        EXPECT_EQ(server.Server(), wire.Header("Host")) << call.name;
    }
}

TEST_F(NetworkTransportTest, NamesTheHostInTheHandshake) {
    ScopedOverride<HttpTransport> useTransport(transport);
    const std::string port = server.Server().substr(server.Server().find(':'));
    const ApiResult result =
        DoRequestAt({"https", "localhost" + port, "/v1"}, "/acme/ping", HttpMethod::Get, "", {});
    EXPECT_TRUE(result.Success) << result.Message;
    EXPECT_EQ("localhost", OnlyRequest().serverName);
}

TEST_F(NetworkTransportTest, ServersThatCannotBeVerifiedOrReachedAreConnectionFailures) {
    // This certificate carries the same names as the fixture's, so the unknown issuer is the only
    // reason left to refuse it.
    testing::TestAuthority stranger("unknown authority");
    testing::ServerIdentity strangerIdentity = stranger.Issue("DNS:localhost,IP:127.0.0.1");
    testing::TestHttpsServer untrusted(strangerIdentity);

    // The opposite case: the issuer is trusted, but the certificate doesn't cover the address in
    // Base().
    testing::ServerIdentity otherHostIdentity = authority.Issue("DNS:elsewhere.test");
    testing::TestHttpsServer otherHost(otherHostIdentity);

    ScopedOverride<HttpTransport> useTransport(transport);
    const struct {
        const char* name;
        ApiBase base;
    } cases[] = {
        {"untrusted authority", untrusted.Base()},
        {"certificate for another host", otherHost.Base()},
        {"nothing listening", {"https", "127.0.0.1:" + std::to_string(ClosedPort()), "/v1"}},
        {"name that does not resolve", {"https", "no-such-host.invalid", "/v1"}},
        {"bad port", {"https", "127.0.0.1:http", "/v1"}},
        {"unknown scheme", {"gopher", server.Server(), "/v1"}},
    };
    // Whatever goes wrong, in the address, the connection or the certificate, the caller must see
    // the same message.
    for (const auto& [name, base] : cases) {
        const ApiResult result = DoRequestAt(base, "/acme/ping", HttpMethod::Get, "", {});
        EXPECT_FALSE(result.Success) << name;
        EXPECT_EQ("Couldn't connect to the API", result.Message) << name;
    }
    // No request may have arrived anywhere. For the two certificate cases this shows that the
    // connection is given up before the request is sent, and for the unknown scheme that the
    // transport doesn't fall back to another protocol with the same server.
    EXPECT_TRUE(untrusted.Received().empty());
    EXPECT_TRUE(otherHost.Received().empty());
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(NetworkTransportTest, FindsAuthoritiesInAHashedDirectoryAndABundleFile) {
    const std::filesystem::path hashed = dir.path() / "hashed";
    const std::filesystem::path otherFile = dir.path() / "other.pem";
    std::filesystem::create_directory(hashed);
    // The certificate is stored under the name from HashedName, as a hashed directory is searched
    // by file name. other.pem holds a different authority, so that file can't be what makes a case
    // connect.
    authority.WritePem(hashed / authority.HashedName());
    testing::TestAuthority("another authority").WritePem(otherFile);
    const std::filesystem::path empty = dir.path() / "empty";
    std::filesystem::create_directory(empty);

    // The dirs field takes several directories separated by colons, and an empty one before the
    // right one must not end the search. File and directories add up: it is enough that one of
    // them holds the authority, and only the last case, where neither does, must fail.
    const struct {
        const char* name;
        TrustLocations trust;
        bool connects;
    } cases[] = {
        {"hashed directory", {"", hashed.string()}, true},
        {"second of two directories", {"", empty.string() + ":" + hashed.string()}, true},
        {"bundle file and a directory without it", {AuthorityFile(), empty.string()}, true},
        {"other bundle file and the directory", {otherFile.string(), hashed.string()}, true},
        {"neither holds it", {otherFile.string(), empty.string()}, false},
    };
    for (const auto& [name, trust, connects] : cases) {
        // A new transport for each case, so that no authority loaded for an earlier case can carry
        // over to the next one.
        NetworkTransport trusting(trust);
        ScopedOverride<HttpTransport> useTransport(trusting);
        EXPECT_EQ(connects,
                  DoRequestAt(server.Base(), "/acme/ping", HttpMethod::Get, "", {}).Success)
            << name;
    }
}

TEST_F(NetworkTransportTest, BodyCutOffMidReadKeepsTheStatusAndWhatWasRead) {
    server.Handle([](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        // Announces 1000 bytes but delivers only the 19 of the JSON text, so the client meets the
        // end of the connection before the promised length.
        response.set_content_provider(1000, "application/json",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          const std::string part = R"({"error":"partial"})";
                                          sink.write(part.data(), part.size());
                                          return false;  // the connection drops here
                                      });
    });
    const std::optional<HttpResponse> reply = transport.Send(
        {HttpMethod::Get, "https", server.Server(), "/v1/acme/keys", {}, std::nullopt});
    // A reply that breaks off after the headers still counts as a reply: the status and the bytes
    // read so far are returned rather than nullopt.
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(500, reply->status);
    EXPECT_EQ(R"({"error":"partial"})", reply->body);
    // A second request, this time through the reduction. The part that arrived happens to be
    // complete JSON, so its error text becomes the message.
    EXPECT_EQ("partial", Call("/acme/keys", HttpMethod::Get, "{}").Message);
}

TEST_F(NetworkTransportTest, FiftyMegabyteReplyIsReadWhole) {
    // 50 MiB of filler plus 13 bytes of tags. The page has to stay within kMaxReplyBody, as a
    // longer body makes Send return no reply.
    const std::string page = "<html>" + std::string(50 * 1024 * 1024, 'x') + "</html>";
    server.Reply(502, page);
    const std::optional<HttpResponse> reply = transport.Send(
        {HttpMethod::Get, "https", server.Server(), "/v1/acme/keys", {}, std::nullopt});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(502, reply->status);
    // Compared with `==` inside EXPECT_TRUE, so a mismatch prints the size and not two strings of
    // 50 MB.
    EXPECT_TRUE(reply->body == page) << "body of " << reply->body.size() << " bytes";
    // Reduces the reply already in hand, which saves sending the large page a second time.
    EXPECT_EQ(testing::kBadResponse, ReduceReply(reply, testing::kReplyPath).Message);
}

TEST_F(NetworkTransportTest, HttpSchemeSpeaksPlainHttp) {
    httplib::Server plain;
    plain.Get("/v1/settings_describe", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"plain":true})", "application/json");
    });
    // Binding on this thread makes the port number known before the listener starts. The loop
    // below then waits until the server runs, so that both the request and stop() find it running.
    const int port = plain.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { plain.listen_after_bind(); });
    while (!plain.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::optional<HttpResponse> reply = transport.Send({HttpMethod::Get,
                                                              "http",
                                                              "127.0.0.1:" + std::to_string(port),
                                                              "/v1/settings_describe",
                                                              {},
                                                              std::nullopt});
    // The listener thread returns only after stop(), and a std::thread must be joined before it is
    // destroyed. Both steps therefore come before the ASSERT, which may leave the test early.
    plain.stop();
    listener.join();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(200, reply->status);
    EXPECT_EQ(R"({"plain":true})", reply->body);
}

// One request made from a child process, and how much the child's peak memory grew meanwhile. A
// child holds only the thread that forked it, so that growth is the client's alone, without the
// test server's (whose freed buffers a sanitizer build also keeps in quarantine for a while).
struct ChildRequest {
    // The struct crosses the pipe as raw bytes, so its members must stay trivially copyable: a
    // string or a pointer would mean nothing in the other process.
    bool replied = false;
    std::size_t peakGrowth = 0;
};

// The child is forked when the object is made, which must be before any server thread starts:
// a fork copies the locks other threads hold at that moment, and the child would hang on one
// (the sanitizer's allocator's, say). It then waits for the server's address and the authority to
// trust, sends one request, and reports.
class ChildClient {
  public:
    ChildClient() {
        // orders_ carries text to the child and report_ carries the result back; index 0 is the
        // reading end and 1 the writing end. If a pipe can't be made, child_ stays -1 and the
        // destructor waits for nobody.
        if (pipe(orders_) != 0 || pipe(report_) != 0) return;
        child_ = fork();
        // The child never leaves this constructor. _exit ends it without running the exit handlers
        // or flushing the output buffers it inherited from the test program, which would otherwise
        // print pending output twice.
        if (child_ == 0) _exit(Serve() ? 0 : 1);
        // The parent closes the ends it doesn't use. A reader sees the end of a pipe only when its
        // last writing end is closed, so keeping report_[1] open here would leave Send waiting
        // forever if the child died without reporting.
        close(orders_[0]);
        close(report_[1]);
    }

    ~ChildClient() {
        // Closed before waitpid, so that a child still waiting for its orders sees the end of
        // input and can go on to exit. waitpid then collects the child, which would otherwise
        // remain as a zombie.
        close(orders_[1]);
        close(report_[0]);
        int status = 0;
        if (child_ > 0) waitpid(child_, &status, 0);
    }

    ChildRequest Send(const std::string& server, const std::string& authorityFile) {
        // Both lines end with a line feed, because the child takes the second one as the sign that
        // the orders are complete. Neither value may contain a line feed itself.
        const std::string orders = server + '\n' + authorityFile + '\n';
        EXPECT_EQ(static_cast<ssize_t>(orders.size()),
                  write(orders_[1], orders.data(), orders.size()));
        ChildRequest outcome;
        // The length has to be checked: if the child died, outcome would keep its defaults, no
        // reply and no growth, which are just what the caller hopes to see.
        EXPECT_EQ(static_cast<ssize_t>(sizeof outcome), read(report_[0], &outcome, sizeof outcome))
            << "the child reported nothing";
        return outcome;
    }

  private:
    bool Serve() {
        close(orders_[1]);
        close(report_[0]);
        std::string orders;
        char buffer[4096];
        // A pipe has no message boundaries, so the orders may come in pieces; reading stops at the
        // second line end, at the end of input or on an error. Waiting for the end of input alone
        // would block both sides, as the parent keeps its writing end open while it waits for the
        // report.
        for (ssize_t length; std::count(orders.begin(), orders.end(), '\n') < 2 &&
                             (length = read(orders_[0], buffer, sizeof buffer)) > 0;) {
            orders.append(buffer, static_cast<std::size_t>(length));
        }
        const std::size_t lineEnd = orders.find('\n');
        const std::string server = orders.substr(0, lineEnd);
        // The 2 stands for both line ends. For `h:1` and `a.pem` the orders are 10 bytes long with
        // the first line end at 3, so the name starts at 4 and has 10 - 3 - 2 = 5 characters.
        const std::string authorityFile = orders.substr(lineEnd + 1, orders.size() - lineEnd - 2);
        NetworkTransport transport{TrustLocations{.file = authorityFile, .dirs = ""}};
        // Taken after the set-up and right before the request, so that the peak reached until then
        // is subtracted from the result.
        const std::size_t peakBefore = PeakResidentBytes();
        const bool replied =
            transport.Send({HttpMethod::Get, "https", server, "/v1/acme/keys", {}, std::nullopt})
                .has_value();
        const ChildRequest outcome{replied, PeakResidentBytes() - peakBefore};
        return write(report_[1], &outcome, sizeof outcome) == sizeof outcome;
    }

    int orders_[2] = {-1, -1};
    int report_[2] = {-1, -1};
    pid_t child_ = -1;
};

// Not a NetworkTransportTest: its server would start before the child could be forked.
TEST(NetworkTransportBoundTest, EndlessBodyFailsAtTheBoundWithoutGrowingPastIt) {
    ChildClient client;
    testing::TempDir dir;
    const testing::TestAuthority authority{"tuvo test authority"};
    const std::filesystem::path authorityFile = dir.path() / "authority.pem";
    authority.WritePem(authorityFile);
    testing::TestHttpsServer server{authority.Issue("DNS:localhost,IP:127.0.0.1")};
    // Endless as far as the client goes: the stream stops only far past the bound, so that a
    // client without one fails here instead of taking all the machine's memory.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    server.Handle([](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/json",
                                              [](std::size_t offset, httplib::DataSink& sink) {
                                                  // Static, so that one block serves the repeated
                                                  // calls of the provider, which is called again with
                                                  // the offset reached so far. sink.write returns
                                                  // false once the client has gone, and that ends the
                                                  // stream early.
                                                  static const std::string block(kBlock, 'x');
                                                  if (offset >= 4 * kMaxReplyBody) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  return sink.write(block.data(), block.size());
                                              });
    });
    const ChildRequest outcome = client.Send(server.Server(), authorityFile.string());
    // Unlike a body that is cut off by the connection, one that passes the bound yields no reply
    // at all, not the part read so far.
    EXPECT_FALSE(outcome.replied) << "a body past the bound was kept";
    // The bound's worth of body, and slack for starting TLS, the allocator and a sanitizer's shadow
    // memory (an eighth of what is allocated); a body grown by doubling would need twice the bound.
    EXPECT_LT(outcome.peakGrowth, kMaxReplyBody + kMaxReplyBody / 2);
}

// The runner over the wire: a signed DELETE without a body, and the indicator turning while the
// service takes 700 ms to answer.
class RunnerOverTheWire : public NetworkTransportTest {
  protected:
    // Sends every request to the test server, whatever endpoint the build names.
    class ToTestServer final : public HttpTransport {
      public:
        // Holds only a reference to the inner transport, which must therefore outlive this object.
        ToTestServer(HttpTransport& inner, std::string server)
            : inner_(inner), server_(std::move(server)) {}
        std::optional<HttpResponse> Send(const HttpRequest& request) override {
            // The request comes in as const, so a copy is changed. Only the server is replaced;
            // the scheme, path and everything else reach the wire as the runner made them.
            HttpRequest redirected = request;
            redirected.server = server_;
            return inner_.Send(redirected);
        }

      private:
        HttpTransport& inner_;
        std::string server_;
    };
};

TEST_F(RunnerOverTheWire, SlowDeleteShowsTheFramesAndSendsNoBody) {
    SetColorEnabled(false);
    Settings store;
    // DoDelete takes nothing but a path, so the key and secret for signing have to come from the
    // settings, which are overridden for this test.
    store.Override("key", "AK0000000001");
    store.Override("secret", "s3cret-key");
    ScopedOverride<Settings> useSettings(store);
    ToTestServer redirect(transport, server.Server());
    ScopedOverride<HttpTransport> useRedirect(redirect);
    server.Handle([](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        response.set_content("{}", "application/json");
    });

    CapturedOutput output;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(DoDelete("/acme/keys/AK2").Success);
    const auto elapsed = std::chrono::steady_clock::now() - started;

    // One frame at once, then one every 200 ms: the connection and the TLS handshake add to the
    // 700 ms the service waits, the more so on a loaded or emulated machine.
    const int frames = testing::FramesShown(output.Out());
    // Frames are due at 0, 200, 400 and 600 ms, which makes four within the 700 ms; asking for
    // three leaves room for a late wake-up.
    EXPECT_GE(frames, 3);
    // The upper limit follows the time actually measured, and the division drops the remainder:
    // 750 ms gives 3, so at most 1 + 3 = 4 frames, while 1250 ms allows 7.
    EXPECT_LE(frames, 1 + elapsed / std::chrono::milliseconds(200));
    // The expected text is built from the number of frames counted above, so the comparison covers
    // their content and order, however many were drawn.
    EXPECT_EQ(testing::IndicatorTranscript("Performing magic ", frames, 42), output.Out());
    const ReceivedRequest wire = OnlyRequest();
    EXPECT_EQ("/v1/acme/keys/AK2", wire.target);
    EXPECT_EQ("", wire.body);
    EXPECT_FALSE(wire.HasHeader("Content-Type"));
    // The signature can be compared with a constant because the fixture overrides the clock with a
    // fixed one and the key and secret are set above.
    EXPECT_EQ(testing::kIndependentSignature, wire.Header("x-tuvo-signature"));
}

}  // namespace
}  // namespace tuvo
