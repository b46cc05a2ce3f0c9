#include "server/front/http_front.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <csignal>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/front/cores.hpp"
#include "server/front/request_reader.hpp"

namespace tuvo::server {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

constexpr std::size_t kReadChunk = 16 * 1024;
// How long a closing connection's further input is read and dropped, so that the client gets
// the reply before the connection closes (closing on unread input would reset it instead).
constexpr auto kLinger = std::chrono::seconds(1);
// Before accepting again when the process or the system ran out of descriptors or memory: the
// connection stays queued, and accepting again at once would fail again as fast as the loop turns.
constexpr auto kAcceptPause = std::chrono::milliseconds(10);
// Connections taken from the listen queue in one turn of the loop: a burst of clients is not
// admitted one per turn behind every busy connection, and a flood cannot hold the loop.
constexpr int kAcceptBurst = 64;

// TLS 1.2 or later with the given certificate chain and key.
asio::ssl::context MakeTls(const std::string& cert, const std::string& key) {
    asio::ssl::context tls(asio::ssl::context::tls_server);
    SSL_CTX* native = tls.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    SSL_CTX_set_options(native, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Idle connections keep no buffers.
    SSL_CTX_set_mode(native, SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(native, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(native, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(native) != 1) {
        throw std::runtime_error("cannot use the certificate " + cert + " with the key " + key);
    }
    return tls;
}

// Accepting failed for want of descriptors or memory, not for the connection's own sake.
bool OutOfResources(const error_code& error) {
    return error == asio::error::no_descriptors ||
           error == boost::system::errc::too_many_files_open_in_system ||
           error == asio::error::no_buffer_space || error == asio::error::no_memory;
}

// Takes the body over: a long reply is held once, not copied.
http::response<http::string_body> JsonReply(HttpReply reply, bool close) {
    http::response<http::string_body> message(static_cast<http::status>(reply.status), 11);
    message.set(http::field::content_type, "application/json");
    message.keep_alive(!close);
    message.body() = std::move(reply.body);
    message.prepare_payload();
    return message;
}

class Session;

// One thread's share of the connections: their handshakes, reads and writes run on it alone.
struct Lane {
    asio::io_context io{1};
    std::array<char, kReadChunk> dropped{};  // where a closing connection's input goes
};

std::vector<std::unique_ptr<Lane>> MakeLanes() {
    std::vector<std::unique_ptr<Lane>> lanes(static_cast<std::size_t>(UsableCores()));
    for (auto& lane : lanes) lane = std::make_unique<Lane>();
    return lanes;
}

// The acceptor, the signals and the drain run on the first lane's thread; the open sessions are
// shared by every lane's thread, under `registry`.
struct FrontState {
    FrontState(const std::string& cert, const std::string& key, FrontLimits front_limits,
               FrontHandlers front_handlers, std::size_t worker_count)
        : limits(front_limits),
          handlers(std::move(front_handlers)),
          tls(MakeTls(cert, key)),
          lanes(MakeLanes()),
          io(lanes.front()->io),
          workers(worker_count) {}

    void Accept();
    void AcceptQueued();
    void PauseAccepting();
    bool HasRoom();
    Lane& NextLane();
    void Admit(tcp::socket socket, Lane& lane);
    Session* OldestWaiting(const std::string* peer) const;
    void Shed(Session& session);
    void Enter(Session& session);
    void LeaveShare(Session& session);
    void Forget(Session& session);
    void Stop(int signal);
    void Drained();

    const FrontLimits limits;
    const FrontHandlers handlers;
    asio::ssl::context tls;
    std::mutex registry;
    std::list<Session*> sessions;  // oldest first
    // Of the sessions, those that hold a share of their peer's: all but the lingering ones, which
    // have sent their last reply and only wait for the client to close.
    std::unordered_map<std::string, std::size_t> sessions_per_peer;
    std::vector<std::unique_ptr<Lane>> lanes;
    asio::io_context& io;  // the first lane's
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> lanes_kept;
    tcp::acceptor acceptor{io};
    asio::signal_set signals{io, SIGINT, SIGTERM};
    asio::steady_timer drain{io};
    asio::steady_timer accept_pause{io};
    std::size_t next_lane = 0;
    bool accepting = false;  // an accept is under way
    bool accept_paused = false;
    // Accepting waits for a session to end or to become idle (read on any thread).
    std::atomic<bool> full = false;
    std::atomic<bool> stopping = false;
    std::atomic<bool> finished = false;  // every lane has returned
    asio::thread_pool workers;           // joined before the rest goes
};

// One connection, driven by its lane's thread alone. A worker gets a copy of the request, and
// its reply comes back through that thread; other threads only read its phase.
class Session : public std::enable_shared_from_this<Session> {
  public:
    enum class Phase { kHandshake, kReading, kContinuing, kServing, kWriting, kClosing };

    Session(FrontState& front, Lane& session_lane, tcp::socket socket, std::string peer_address)
        : peer(std::move(peer_address)),
          lane(session_lane),
          front_(front),
          stream_(std::move(socket), front.tls),
          timer_(session_lane.io),
          request_start_(Clock::now()) {
        front_.Enter(*this);
    }
    ~Session() { Close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Start();
    // Holds no request that is being served or answered, so it can go to make room.
    bool Waiting() const { return phase_ != Phase::kServing && phase_ != Phase::kWriting; }
    // As the front stops: a connection goes on only with what has already arrived of its next
    // request (answered, or refused 503 when not whole); one being served closes after its reply
    // unless its next request has arrived too.
    void Stop();
    void Close();

    const std::string peer;
    Lane& lane;
    // Under the front's registry lock.
    std::list<Session*>::iterator place;  // in the front's list
    bool listed = true;                   // until closed, or chosen to make room
    bool holds_share = true;              // of the peer's, until it lingers

  private:
    void Read();
    void ReadOn();
    bool InputWaiting();
    bool NextRequestArrived() { return !reader_.Empty() || InputWaiting(); }
    void EndStopped();
    void Received(const error_code& error, std::size_t size);
    void Advance(RequestReader::Verdict verdict);
    void SendContinue();
    void HandOver();
    void Answer(HttpReply reply, bool close);
    void Refuse(int status);
    void Sent(const error_code& error);
    void Linger();
    void DropInput();
    void SetDeadline(Clock::time_point deadline);
    void DeadlinePassed();

    FrontState& front_;
    asio::ssl::stream<tcp::socket> stream_;
    asio::steady_timer timer_;
    std::atomic<Phase> phase_ = Phase::kHandshake;
    RequestReader reader_;
    Clock::time_point request_start_;
    bool continue_sent_ = false;
    bool close_after_reply_ = false;
    bool closed_ = false;
    std::size_t served_ = 0;
    http::response<http::string_body> reply_;
    http::response<http::empty_body> continue_{http::status::continue_, 11};
};

}  // namespace

struct HttpFront::State : FrontState {
    using FrontState::FrontState;
};

void Session::Start() {
    SetDeadline(request_start_ + front_.limits.request_deadline);
    stream_.async_handshake(asio::ssl::stream_base::server,
                            [self = shared_from_this()](const error_code& error) {
                                if (self->closed_) return;
                                if (error) return self->Close();
                                self->phase_ = Phase::kReading;
                                self->ReadOn();
                            });
}

void Session::Read() {
    const std::span<char> space = reader_.Space(kReadChunk);
    stream_.async_read_some(asio::buffer(space.data(), space.size()),
                            [self = shared_from_this()](const error_code& error, std::size_t size) {
                                self->Received(error, size);
                            });
}

// Reads more of the request, or the next one. Once the front stops, only what has already
// arrived is read: then a connection with nothing of a request closes, and one with part of a
// request is told the service is unavailable.
void Session::ReadOn() {
    if (!front_.stopping || InputWaiting()) return Read();
    EndStopped();
}

// Bytes from the client not yet read: in the socket, or inside the TLS session (records taken
// off the socket and not yet decrypted, or decrypted and not yet read).
bool Session::InputWaiting() {
    error_code error;
    if (stream_.next_layer().available(error) > 0) return true;
    SSL* tls = stream_.native_handle();
    return SSL_pending(tls) > 0 || BIO_ctrl_pending(SSL_get_rbio(tls)) > 0;
}

void Session::EndStopped() {
    if (reader_.Empty()) return Close();
    Refuse(503);
}

void Session::Received(const error_code& error, std::size_t size) {
    if (phase_ != Phase::kReading || closed_) return;  // refused meanwhile, or gone
    if (reader_.Empty() && size > 0 && served_ > 0) {
        request_start_ = Clock::now();
        SetDeadline(request_start_ + front_.limits.request_deadline);
    }
    const RequestReader::Verdict verdict = reader_.Commit(size);
    if (error) return Close();
    Advance(verdict);
}

void Session::Advance(RequestReader::Verdict verdict) {
    switch (verdict) {
        case RequestReader::Verdict::kComplete:
            return HandOver();
        case RequestReader::Verdict::kRefused:
            return Refuse(reader_.RefusalStatus());
        case RequestReader::Verdict::kIncomplete:
            break;
    }
    // A client that asked to be told it may send the body is told once, when the head is in;
    // not once the front stops, as the body would not be served.
    if (reader_.HeadComplete() && reader_.ExpectsContinue() && !continue_sent_ &&
        !front_.stopping) {
        return SendContinue();
    }
    ReadOn();
}

void Session::SendContinue() {
    continue_sent_ = true;
    phase_ = Phase::kContinuing;
    http::async_write(stream_, continue_,
                      [self = shared_from_this()](const error_code& error, std::size_t) {
                          if (self->closed_) return;
                          if (error) return self->Close();
                          self->phase_ = Phase::kReading;
                          self->ReadOn();
                      });
}

// The whole request goes to a worker; the reply comes back here to be sent. The worker holds
// the session only to hand it back, so the session always ends on this thread.
void Session::HandOver() {
    phase_ = Phase::kServing;
    timer_.cancel();
    HttpRequest request = reader_.TakeRequest();
    request.peer = peer;
    continue_sent_ = false;
    const bool last = ++served_ >= front_.limits.keep_alive_requests || !request.keep_alive;
    FrontState& front = front_;
    asio::post(front.workers, [&front, self = shared_from_this(), request = std::move(request),
                               start = request_start_, last]() mutable {
        HttpReply reply;
        if (front.stopping) {
            reply = {503, front.handlers.refuse(request.method, request.target, 503,
                                                Clock::now() - start)};
        } else {
            reply = front.handlers.serve(request);
        }
        Lane& lane = self->lane;
        asio::post(lane.io, [self = std::move(self), reply = std::move(reply), last]() mutable {
            if (self->closed_) return;
            const bool stopping = self->front_.stopping;
            self->Answer(std::move(reply), last || (stopping && !self->NextRequestArrived()));
        });
    });
}

void Session::Answer(HttpReply reply, bool close) {
    phase_ = Phase::kWriting;
    close_after_reply_ = close;
    reply_ = JsonReply(std::move(reply), close);
    SetDeadline(Clock::now() + front_.limits.write_deadline);
    http::async_write(
        stream_, reply_,
        [self = shared_from_this()](const error_code& error, std::size_t) { self->Sent(error); });
}

// A request refused before it was whole: the reply closes the connection, as the rest of the
// request is not read. A read under way (for a request out of time) ends unheard.
void Session::Refuse(int status) {
    error_code ignored;
    stream_.next_layer().cancel(ignored);
    const std::string body = front_.handlers.refuse(reader_.Method(), reader_.Target(), status,
                                                    Clock::now() - request_start_);
    Answer({status, body}, true);
}

void Session::Sent(const error_code& error) {
    if (closed_) return;
    reply_ = {};  // out: a long reply is freed now, also when the connection lingers to close
    if (error) return Close();
    if (close_after_reply_) return Linger();
    phase_ = Phase::kReading;
    request_start_ = Clock::now();
    // Waiting again, it can make room for a new connection.
    if (front_.full) asio::post(front_.io, [&front = front_] { front.Accept(); });
    // The next request may have come already.
    if (!reader_.Empty()) {
        SetDeadline(request_start_ + front_.limits.request_deadline);
        return Advance(reader_.Commit(0));
    }
    SetDeadline(request_start_ + front_.limits.keep_alive_idle);
    ReadOn();
}

// After the last reply: tell the client the session ends, then drop what it still sends until
// it closes too, for a while.
void Session::Linger() {
    phase_ = Phase::kClosing;
    front_.LeaveShare(*this);
    SetDeadline(Clock::now() + kLinger);
    // Only this side's close_notify goes out: the shutdown would otherwise wait for the client's
    // own, and a client that reads to the end of the connection (as one that asked to close may)
    // would wait for the linger to pass.
    SSL_set_shutdown(stream_.native_handle(), SSL_RECEIVED_SHUTDOWN);
    stream_.async_shutdown([self = shared_from_this()](const error_code&) {
        if (self->closed_) return;
        error_code ignored;
        self->stream_.next_layer().shutdown(tcp::socket::shutdown_send, ignored);
        self->DropInput();
    });
}

void Session::DropInput() {
    stream_.next_layer().async_read_some(
        asio::buffer(lane.dropped),
        [self = shared_from_this()](const error_code& error, std::size_t) {
            if (self->closed_) return;
            if (error) return self->Close();
            self->DropInput();
        });
}

void Session::SetDeadline(Clock::time_point deadline) {
    timer_.expires_at(deadline);
    timer_.async_wait([self = shared_from_this()](const error_code& error) {
        // A wait replaced by a later deadline may still come here, without an error.
        if (error || self->closed_ || Clock::now() < self->timer_.expiry()) return;
        self->DeadlinePassed();
    });
}

// A request not whole by its deadline is answered 408; a handshake, an idle connection, a reply
// or a closing connection is just closed.
void Session::DeadlinePassed() {
    if (phase_ == Phase::kReading && !reader_.Empty()) return Refuse(408);
    if (phase_ != Phase::kServing) Close();
}

// On the session's thread, behind the completions already queued there (a read may have come).
// A session being served, answered or told to go on decides when it next reads (ReadOn).
void Session::Stop() {
    const bool waiting = phase_ == Phase::kHandshake || phase_ == Phase::kReading;
    if (waiting && !closed_ && !InputWaiting()) EndStopped();
}

void Session::Close() {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    error_code ignored;
    stream_.next_layer().close(ignored);
    front_.Forget(*this);
}

void FrontState::Enter(Session& session) {
    const std::lock_guard lock(registry);
    session.place = sessions.insert(sessions.end(), &session);
    ++sessions_per_peer[session.peer];
}

namespace {

// Under the registry lock.
void LeaveShareLocked(std::unordered_map<std::string, std::size_t>& shares, Session& session) {
    if (!session.listed || !session.holds_share) return;
    session.holds_share = false;
    if (const auto found = shares.find(session.peer); --found->second == 0) shares.erase(found);
}

}  // namespace

void FrontState::LeaveShare(Session& session) {
    const std::lock_guard lock(registry);
    LeaveShareLocked(sessions_per_peer, session);
}

// Takes a session out of the registry (under its lock) and closes it on its own thread.
void FrontState::Shed(Session& session) {
    LeaveShareLocked(sessions_per_peer, session);
    sessions.erase(session.place);
    session.listed = false;
    // Null when the session is ending on its thread already.
    if (auto shed = session.weak_from_this().lock()) {
        asio::post(session.lane.io, [shed = std::move(shed)] { shed->Close(); });
    }
}

void FrontState::Forget(Session& session) {
    bool none_left = false;
    {
        const std::lock_guard lock(registry);
        if (session.listed) {
            LeaveShareLocked(sessions_per_peer, session);
            sessions.erase(session.place);
            session.listed = false;
        }
        none_left = sessions.empty();
    }
    if (finished) return;
    if (!stopping) {
        if (full) asio::post(io, [this] { Accept(); });
    } else if (none_left) {
        asio::post(io, [this] { drain.cancel(); });
    }
}

// Under the registry lock. With a peer, one that holds a share of the peer's.
Session* FrontState::OldestWaiting(const std::string* peer) const {
    for (Session* session : sessions) {
        if (!session->Waiting()) continue;
        if (peer == nullptr) return session;
        if (session->peer == *peer && session->holds_share) return session;
    }
    return nullptr;
}

bool FrontState::HasRoom() {
    const std::lock_guard lock(registry);
    return sessions.size() < limits.max_connections || OldestWaiting(nullptr) != nullptr;
}

// Connections go to the lanes in turn.
Lane& FrontState::NextLane() {
    Lane& lane = *lanes[next_lane];
    next_lane = (next_lane + 1) % lanes.size();
    return lane;
}

// Waits for a connection while there is a slot or a connection that can make room for it, then
// takes the others already queued; without room the next one waits in the listen queue until a
// connection closes.
void FrontState::Accept() {
    if (accepting || accept_paused || stopping || !acceptor.is_open()) return;
    // Marked full before the look, so that a session that makes room meanwhile sees the mark.
    full = true;
    if (!HasRoom()) return;
    full = false;
    accepting = true;
    Lane& lane = NextLane();
    acceptor.async_accept(lane.io, [this, &lane](const error_code& error, tcp::socket socket) {
        accepting = false;
        if (stopping) return;
        if (OutOfResources(error)) return PauseAccepting();
        if (!error) {
            Admit(std::move(socket), lane);
            AcceptQueued();
        }
        Accept();
    });
}

// Out of descriptors or memory: the oldest connection that holds no request makes room for the
// one queued, which is accepted after a pause. Without such a connection the pause lets those
// being served end.
void FrontState::PauseAccepting() {
    accept_paused = true;
    {
        const std::lock_guard lock(registry);
        if (Session* oldest = OldestWaiting(nullptr)) Shed(*oldest);
    }
    accept_pause.expires_after(kAcceptPause);
    accept_pause.async_wait([this](const error_code& cancelled) {
        if (cancelled) return;
        accept_paused = false;
        Accept();
    });
}

void FrontState::AcceptQueued() {
    for (int taken = 0; taken < kAcceptBurst && HasRoom(); ++taken) {
        error_code error;
        Lane& lane = NextLane();
        tcp::socket socket = acceptor.accept(lane.io, error);  // the acceptor does not block
        if (error) return;
        Admit(std::move(socket), lane);
    }
}

void FrontState::Admit(tcp::socket socket, Lane& lane) {
    error_code error;
    const tcp::endpoint remote = socket.remote_endpoint(error);
    if (error) return;
    std::string peer = remote.address().to_string();
    {
        const std::lock_guard lock(registry);
        Session* room = nullptr;
        if (const auto found = sessions_per_peer.find(peer);
            found != sessions_per_peer.end() && found->second >= limits.max_connections_per_peer) {
            room = OldestWaiting(&peer);
            if (room == nullptr) return;  // every connection of the peer is being served
        } else if (sessions.size() >= limits.max_connections) {
            room = OldestWaiting(nullptr);
            if (room == nullptr) return;
        }
        if (room != nullptr) Shed(*room);
    }
    // A reply may leave in more than one write; with Nagle's algorithm the last one would wait
    // for the client's delayed acknowledgement, some 40 ms.
    socket.set_option(tcp::no_delay(true), error);
    auto session = std::make_shared<Session>(*this, lane, std::move(socket), std::move(peer));
    asio::post(lane.io, [session = std::move(session)] { session->Start(); });
}

// No more connections; those waiting for a request close now, the requests under way are
// answered until the drain ends.
void FrontState::Stop(int signal) {
    stopping = true;
    if (handlers.stopping) handlers.stopping(signal);
    error_code ignored;
    acceptor.close(ignored);  // new clients are refused at once instead of waiting unserved
    accept_pause.cancel();
    {
        const std::lock_guard lock(registry);
        for (Session* session : sessions) {
            if (auto open = session->weak_from_this().lock()) {
                asio::post(session->lane.io, [open = std::move(open)] { open->Stop(); });
            }
        }
        if (sessions.empty()) return Drained();
    }
    drain.expires_after(limits.drain);
    drain.async_wait([this](const error_code& cancelled) {
        if (!cancelled) {
            const std::lock_guard lock(registry);
            while (!sessions.empty()) Shed(*sessions.front());
        }
        Drained();
    });
}

// The lanes return once the work they hold is done.
void FrontState::Drained() {
    for (auto& kept : lanes_kept) kept.reset();
}

HttpFront::HttpFront(const std::string& cert, const std::string& key, FrontLimits limits,
                     FrontHandlers handlers, std::size_t workers)
    : state_(std::make_unique<State>(cert, key, limits, std::move(handlers), workers)) {}

HttpFront::~HttpFront() = default;

void HttpFront::Listen(const std::string& host, int port) {
    const std::string where = host + ":" + std::to_string(port);
    error_code error;
    tcp::resolver resolver(state_->io);
    const auto addresses = resolver.resolve(
        host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error) throw std::runtime_error("cannot listen on " + where + " (unknown host)");
    tcp::acceptor& acceptor = state_->acceptor;
    for (const auto& address : addresses) {
        acceptor.open(address.endpoint().protocol(), error);
        if (error) continue;
        // Not SO_REUSEPORT: a second service must not be able to bind the port and take a share
        // of the connections. SO_REUSEADDR alone lets a restart bind at once.
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        acceptor.bind(address.endpoint(), error);
        if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
        if (!error) acceptor.non_blocking(true, error);
        if (!error) return;
        acceptor.close(error);
    }
    throw std::runtime_error("cannot listen on " + where + " (is the port in use?)");
}

void HttpFront::Run() {
    State& state = *state_;
    state.signals.async_wait([&state](const error_code& error, int signal) {
        if (!error) state.Stop(signal);
    });
    state.Accept();
    std::vector<std::thread> threads;
    for (std::size_t index = 1; index < state.lanes.size(); ++index) {
        asio::io_context& lane = state.lanes[index]->io;
        state.lanes_kept.push_back(asio::make_work_guard(lane));
        threads.emplace_back([&lane] { lane.run(); });
    }
    state.io.run();
    for (std::thread& thread : threads) thread.join();
    state.workers.join();
    state.finished = true;
}

}  // namespace tuvo::server
