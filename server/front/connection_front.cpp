#include "server/front/connection_front.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "server/front/request_framing.hpp"

namespace tuvo::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
// How long a closing connection's further input is read and dropped, so that the client gets
// the reply before the connection closes (closing on unread input would reset it instead).
constexpr auto kLinger = std::chrono::seconds(1);
constexpr auto kSweepInterval = std::chrono::milliseconds(250);
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// One whole request in, its reply out: what a worker serves from, with no socket behind it.
class MemoryStream final : public httplib::Stream {
  public:
    using Address = std::pair<std::string, int>;
    MemoryStream(std::string_view in, std::string& out, const Address& peer, const Address& local)
        : in_(in), out_(out), peer_(peer), local_(local) {}

    bool is_readable() const override { return !in_.empty(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t count = std::min(size, in_.size());
        std::memcpy(ptr, in_.data(), count);
        in_.remove_prefix(count);
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        std::tie(ip, port) = peer_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        std::tie(ip, port) = local_;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

  private:
    std::string_view in_;
    std::string& out_;
    const Address& peer_;
    const Address& local_;
};

const char* ReasonPhrase(int status) {
    static constexpr std::pair<int, const char*> kPhrases[] = {
        {400, "Bad Request"},
        {408, "Request Timeout"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {431, "Request Header Fields Too Large"},
        {501, "Not Implemented"},
    };
    for (const auto& [code, phrase] : kPhrases) {
        if (code == status) return phrase;
    }
    return "Error";
}

std::string RefusalReply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
           "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::pair<std::string, int> AddressOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        return {text, ntohs(v6.sin6_port)};
    }
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    return {text, ntohs(v4.sin_port)};
}

}  // namespace

struct ConnectionFront::Connection {
    enum class Phase { kHandshake, kReading, kServing, kWriting, kLingering };

    using Address = std::pair<std::string, int>;
    Connection(int socket, SSL* session, Address peer_address, Address local_address)
        : fd(socket),
          ssl(session),
          peer(std::move(peer_address)),
          local(std::move(local_address)) {}
    ~Connection() {
        SSL_free(ssl);
        ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const int fd;
    SSL* const ssl;
    const Address peer;  // IP address and port
    const Address local;
    Phase phase = Phase::kHandshake;
    Clock::time_point deadline;
    Clock::time_point request_start;
    std::string in;        // read and not yet handed over: the current request first
    RequestFramer framer;  // of the current request
    std::string request;   // the request a worker serves
    std::string out;       // to send
    std::size_t sent = 0;
    bool close_after_reply = false;
    std::size_t served = 0;
    std::uint32_t wait_for = EPOLLIN;  // what the socket must become for the next step
    std::uint32_t watched = 0;         // what epoll watches for (0: not registered)
};

// The state of one Run: the connections, the workers and the epoll set.
class ConnectionFront::Loop {
  public:
    explicit Loop(ConnectionFront& front)
        : front_(front), limits_(front.limits_), epoll_(NewEpoll()), workers_(front.workers_) {
        Register(front_.listener_, EPOLLIN);
        Register(front_.wake_, EPOLLIN);
    }
    ~Loop() {
        workers_.shutdown();
        ::close(epoll_);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    void Run();

  private:
    using Phase = Connection::Phase;
    enum class Step { kAgain, kWait, kClose };

    void Register(int fd, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
    void Watch(Connection& c);
    void Unwatch(Connection& c);
    void Accept();
    void SetAccepting(bool on);
    void Advance(Connection& c);
    Step Next(Connection& c);
    Step Handshake(Connection& c);
    Step Read(Connection& c);
    Step Write(Connection& c);
    Step Linger(Connection& c);
    Step TlsWait(Connection& c, int result);
    void HandOver(Connection& c);
    void Refuse(Connection& c, int status);
    void ReplySent(Connection& c);
    void TakeFinished();
    void Sweep();
    void BeginStop();
    void Close(Connection& c);

    static int NewEpoll() {
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll < 0) throw std::runtime_error("epoll: " + std::string(std::strerror(errno)));
        return epoll;
    }

    ConnectionFront& front_;
    const FrontLimits& limits_;
    const int epoll_;
    httplib::ThreadPool workers_;  // joined in the destructor, before the connections go
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    bool accepting_ = true;
    bool stopping_ = false;
    Clock::time_point drain_end_;
    Clock::time_point next_sweep_;
    std::mutex finished_mutex_;
    std::vector<Connection*> finished_;  // served by a worker, reply waiting to go out
};

void ConnectionFront::Loop::Run() {
    std::vector<epoll_event> events(256);
    while (!stopping_ || (!connections_.empty() && Clock::now() < drain_end_)) {
        const int count = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()),
                                       static_cast<int>(kSweepInterval.count()));
        if (count < 0 && errno != EINTR) {
            throw std::runtime_error("epoll: " + std::string(std::strerror(errno)));
        }
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == front_.listener_) {
                Accept();
            } else if (fd == front_.wake_) {
                std::uint64_t ignored = 0;
                [[maybe_unused]] const auto n = ::read(fd, &ignored, sizeof ignored);
                TakeFinished();
            } else if (const auto found = connections_.find(fd); found != connections_.end()) {
                Advance(*found->second);
            }
        }
        if (front_.stop_requested_ && !stopping_) BeginStop();
        if (Clock::now() >= next_sweep_) Sweep();
    }
}

void ConnectionFront::Loop::Watch(Connection& c) {
    if (c.watched == c.wait_for) return;
    epoll_event event{};
    event.events = c.wait_for;
    event.data.fd = c.fd;
    ::epoll_ctl(epoll_, c.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &event);
    c.watched = c.wait_for;
}

void ConnectionFront::Loop::Unwatch(Connection& c) {
    if (c.watched != 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    c.watched = 0;
}

void ConnectionFront::Loop::SetAccepting(bool on) {
    if (on == accepting_) return;
    accepting_ = on;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = front_.listener_;
    ::epoll_ctl(epoll_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, front_.listener_, &event);
}

void ConnectionFront::Loop::Accept() {
    while (connections_.size() < limits_.max_connections) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(front_.listener_, reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED) continue;
            // Out of descriptors or memory: wait for a connection to close before trying again.
            if (error != EAGAIN && !connections_.empty()) SetAccepting(false);
            return;
        }
        SSL* ssl = SSL_new(&front_.tls_);
        if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1) {
            SSL_free(ssl);
            ::close(fd);
            continue;
        }
        SSL_set_accept_state(ssl);
        // A reply may leave in more than one write; with Nagle's algorithm the last one would
        // wait for the client's delayed acknowledgement, some 40 ms.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_storage local{};
        socklen_t local_length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length);
        auto connection =
            std::make_unique<Connection>(fd, ssl, AddressOf(address), AddressOf(local));
        connection->deadline = Clock::now() + limits_.request_deadline;
        Connection& c = *connection;
        connections_.emplace(fd, std::move(connection));
        Advance(c);
    }
    SetAccepting(false);
}

// Takes the connection as far as its socket allows, then waits for the socket (or a worker).
void ConnectionFront::Loop::Advance(Connection& c) {
    Step step = Step::kAgain;
    while (step == Step::kAgain) step = Next(c);
    if (step == Step::kClose) return Close(c);
    if (c.phase != Phase::kServing) Watch(c);
}

ConnectionFront::Loop::Step ConnectionFront::Loop::Next(Connection& c) {
    if (c.sent < c.out.size()) return Write(c);
    switch (c.phase) {
        case Phase::kHandshake:
            return Handshake(c);
        case Phase::kReading:
            return Read(c);
        case Phase::kWriting:
            if (!c.close_after_reply) {
                ReplySent(c);
                return Step::kAgain;
            }
            // The last reply: tell the client, then drop what it still sends for a while.
            ERR_clear_error();
            SSL_shutdown(c.ssl);
            ::shutdown(c.fd, SHUT_WR);
            c.phase = Phase::kLingering;
            c.deadline = std::min(c.deadline, Clock::now() + kLinger);
            c.wait_for = EPOLLIN;
            return Step::kAgain;
        case Phase::kLingering:
            return Linger(c);
        case Phase::kServing:
            break;
    }
    return Step::kWait;
}

// OpenSSL keeps one error queue per thread, and this thread serves every connection: each call
// starts with an empty queue, or one connection's failure reads as another's.
ConnectionFront::Loop::Step ConnectionFront::Loop::TlsWait(Connection& c, int result) {
    switch (SSL_get_error(c.ssl, result)) {
        case SSL_ERROR_WANT_READ:
            c.wait_for = EPOLLIN;
            return Step::kWait;
        case SSL_ERROR_WANT_WRITE:
            c.wait_for = EPOLLOUT;
            return Step::kWait;
        default:
            return Step::kClose;
    }
}

ConnectionFront::Loop::Step ConnectionFront::Loop::Handshake(Connection& c) {
    ERR_clear_error();
    const int result = SSL_do_handshake(c.ssl);
    if (result != 1) return TlsWait(c, result);
    c.phase = Phase::kReading;
    return Step::kAgain;
}

ConnectionFront::Loop::Step ConnectionFront::Loop::Read(Connection& c) {
    switch (c.framer.Scan(c.in)) {
        case RequestFramer::Verdict::kComplete:
            HandOver(c);
            return Step::kWait;
        case RequestFramer::Verdict::kRefused:
            Refuse(c, c.framer.RefusalStatus());
            return Step::kAgain;
        case RequestFramer::Verdict::kIncomplete:
            break;
    }
    // A client that asked to be told it may send the body is told once, when the head is in.
    if (c.framer.HeadComplete() && c.framer.ExpectContinue() && c.out.empty()) {
        c.out = kContinue;
        return Step::kAgain;
    }
    char buffer[kReadChunk];
    ERR_clear_error();
    const int count = SSL_read(c.ssl, buffer, sizeof buffer);
    if (count <= 0) return TlsWait(c, count);
    if (c.in.empty()) {
        c.request_start = Clock::now();
        if (c.served > 0) c.deadline = c.request_start + limits_.request_deadline;
    }
    c.in.append(buffer, static_cast<std::size_t>(count));
    return Step::kAgain;
}

ConnectionFront::Loop::Step ConnectionFront::Loop::Write(Connection& c) {
    ERR_clear_error();
    const int count =
        SSL_write(c.ssl, c.out.data() + c.sent, static_cast<int>(c.out.size() - c.sent));
    if (count <= 0) return TlsWait(c, count);
    c.sent += static_cast<std::size_t>(count);
    return Step::kAgain;
}

ConnectionFront::Loop::Step ConnectionFront::Loop::Linger(Connection& c) {
    char buffer[kReadChunk];
    const ssize_t count = ::read(c.fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return Step::kWait;
    // One read per wake-up, so a client that sends on and on takes no more than its turn.
    return count > 0 ? Step::kWait : Step::kClose;
}

void ConnectionFront::Loop::HandOver(Connection& c) {
    const std::size_t length = c.framer.Length();
    c.request.assign(c.in, 0, length);
    // Answered here already, or needless now that the body is in: the library must not answer it.
    if (const auto& expect = c.framer.ExpectContinue()) {
        c.request.erase(expect->offset, expect->length);
    }
    c.in.erase(0, length);
    c.out.clear();
    c.sent = 0;
    c.phase = Phase::kServing;
    Unwatch(c);
    const bool last = ++c.served >= limits_.keep_alive_requests || stopping_;
    workers_.enqueue([this, &c, last] {
        MemoryStream stream(c.request, c.out, c.peer, c.local);
        bool closed = false;
        front_.handlers_.serve(stream, last, closed);
        c.close_after_reply = last || closed;
        // The reply leaves from here as far as the socket takes it at once (most often all of
        // it), so encrypting replies spreads over the workers; the loop sends any rest.
        ERR_clear_error();
        while (c.sent < c.out.size()) {
            const int count =
                SSL_write(c.ssl, c.out.data() + c.sent, static_cast<int>(c.out.size() - c.sent));
            if (count <= 0) break;
            c.sent += static_cast<std::size_t>(count);
        }
        {
            std::lock_guard lock(finished_mutex_);
            finished_.push_back(&c);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(front_.wake_, &one, sizeof one);
    });
}

void ConnectionFront::Loop::Refuse(Connection& c, int status) {
    const RequestFramer& framer = c.framer;
    const std::string body = front_.handlers_.refuse(framer.Method(), framer.Target(), status,
                                                     Clock::now() - c.request_start);
    c.out = RefusalReply(status, body);
    c.sent = 0;
    c.in.clear();
    c.close_after_reply = true;
    c.phase = Phase::kWriting;
    c.deadline = Clock::now() + limits_.write_deadline;
}

// Ready for the next request on the connection, which may have arrived already.
void ConnectionFront::Loop::ReplySent(Connection& c) {
    std::string().swap(c.out);
    std::string().swap(c.request);
    c.sent = 0;
    c.framer = RequestFramer();
    c.phase = Phase::kReading;
    const Clock::time_point now = Clock::now();
    c.request_start = now;
    c.deadline = now + (c.in.empty() ? limits_.keep_alive_idle : limits_.request_deadline);
    if (c.in.empty()) c.in.shrink_to_fit();
}

void ConnectionFront::Loop::TakeFinished() {
    std::vector<Connection*> finished;
    {
        std::lock_guard lock(finished_mutex_);
        finished.swap(finished_);
    }
    for (Connection* c : finished) {
        c->phase = Phase::kWriting;
        c->close_after_reply = c->close_after_reply || stopping_;
        c->deadline = Clock::now() + limits_.write_deadline;
        c->wait_for = EPOLLOUT;
        Advance(*c);
    }
}

// Ends what has run out of time: a request not whole by its deadline is answered 408; an idle
// connection, a handshake, a reply or a closing connection is just closed.
void ConnectionFront::Loop::Sweep() {
    const Clock::time_point now = Clock::now();
    next_sweep_ = now + kSweepInterval;
    std::vector<Connection*> late;
    for (const auto& [fd, c] : connections_) {
        if (c->phase != Phase::kServing && now >= c->deadline) late.push_back(c.get());
    }
    for (Connection* c : late) {
        if (c->phase == Phase::kReading && !c->in.empty()) {
            Refuse(*c, 408);
            Advance(*c);
        } else {
            Close(*c);
        }
    }
}

// No more connections; those waiting for a request close now, the requests under way are
// answered until drain_end_.
void ConnectionFront::Loop::BeginStop() {
    stopping_ = true;
    drain_end_ = Clock::now() + limits_.drain;
    SetAccepting(false);
    ::close(front_.listener_);  // new clients are refused at once instead of waiting unserved
    front_.listener_ = -1;
    std::vector<Connection*> waiting;
    for (const auto& [fd, c] : connections_) {
        if (c->phase == Phase::kHandshake || c->phase == Phase::kReading) {
            waiting.push_back(c.get());
        } else if (c->phase != Phase::kServing) {  // a worker's, until it is finished
            c->close_after_reply = true;
        }
    }
    for (Connection* c : waiting) Close(*c);
}

void ConnectionFront::Loop::Close(Connection& c) {
    Unwatch(c);
    connections_.erase(c.fd);
    if (!stopping_) SetAccepting(true);
}

ConnectionFront::ConnectionFront(SSL_CTX& tls, FrontLimits limits, FrontHandlers handlers,
                                 std::size_t workers)
    : tls_(tls), limits_(limits), handlers_(std::move(handlers)), workers_(workers) {
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) throw std::runtime_error("eventfd: " + std::string(std::strerror(errno)));
}

ConnectionFront::~ConnectionFront() {
    if (listener_ >= 0) ::close(listener_);
    ::close(wake_);
}

void ConnectionFront::Listen(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string where = host + ":" + std::to_string(port);
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        throw std::runtime_error("cannot listen on " + where + " (unknown host)");
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // Not SO_REUSEPORT: a second service must not be able to bind the port and take a share
        // of the connections. SO_REUSEADDR alone lets a restart bind at once.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, address->ai_addr, address->ai_addrlen) == 0 &&
            ::listen(fd, SOMAXCONN) == 0) {
            listener_ = fd;
            return;
        }
        ::close(fd);
    }
    throw std::runtime_error("cannot listen on " + where + " (is the port in use?)");
}

void ConnectionFront::Run() {
    Loop loop(*this);
    loop.Run();
}

void ConnectionFront::Stop() {
    stop_requested_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
}

}  // namespace tuvo::server
