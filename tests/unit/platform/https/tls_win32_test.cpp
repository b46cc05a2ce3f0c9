// The TLS session on Schannel and the trust rules of Windows, against the TLS peer that
// tls_peer.py serves on the host (the tests run under it).

#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "platform/https/connection.hpp"
#include "platform/https/tcp.hpp"
#include "platform/https/trust.hpp"
#include "support/scratch.hpp"
#include "support/system.hpp"
#include "tests/support/windows_roots_win32.hpp"

namespace tuvo {
namespace {

using testing::GetEnvironment;
using testing::ReadText;
using testing::ScratchDirectory;
using testing::WriteText;

// Wine's Schannel never matches an IP address in a certificate: the peer is reached by name.
constexpr const char* kPeerHost = "localhost";

// The peer's port for a behaviour, from TUVO_TLS_PEER_PORTS ("whole=49152,split=49153,...").
int PeerPort(const std::string& behaviour) {
    const std::string ports = GetEnvironment("TUVO_TLS_PEER_PORTS").value_or("");
    const std::size_t at = ports.find(behaviour + "=");
    int port = 0;
    if (at != std::string::npos) {
        const char* first = ports.data() + at + behaviour.size() + 1;
        std::from_chars(first, ports.data() + ports.size(), port);
    }
    EXPECT_NE(port, 0) << "no port for " << behaviour << " in TUVO_TLS_PEER_PORTS: run the tests "
                       << "under tests/unit/platform/https/tls_peer.py";
    return port;
}

// The authority of the peer's good certificates.
std::string PeerAuthority() {
    return GetEnvironment("TUVO_TLS_PEER_AUTHORITY").value_or("");
}

TrustLocations TrustingThePeer() {
    return {.file = PeerAuthority(), .dirs = ""};
}

std::unique_ptr<Connection> ConnectTo(const std::string& behaviour, const TrustLocations& trust) {
    return Connect(kPeerHost, PeerPort(behaviour), &trust);
}

std::string ReadToEnd(Connection& connection) {
    std::string text;
    char buffer[1000];  // smaller than a record, so a record is read in parts too
    for (std::size_t count; (count = connection.Read(buffer, sizeof buffer)) > 0;) {
        text.append(buffer, count);
    }
    return text;
}

// The peer's answer to a request: "pong " and 40000 bytes of the alphabet over and over.
std::string PeerReply() {
    std::string reply = "pong ";
    for (int i = 0; i < 40000; ++i) reply += static_cast<char>('a' + i % 26);
    return reply;
}

// What the peer's server for a behaviour saw, once its last connection ended: "handshakes=N
// received=M" (bytes of application data).
std::string PeerReport(const std::string& behaviour) {
    const std::unique_ptr<Connection> report = ConnectTcp("127.0.0.1", PeerPort("report"));
    if (!report || !report->WriteAll(behaviour + "\n")) return "no report";
    std::string text = ReadToEnd(*report);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST(Schannel, ARequestGetsTheWholeAnswerHoweverItsRecordsArrive) {
    for (const char* behaviour : {"whole", "split"}) {
        const std::unique_ptr<Connection> connection = ConnectTo(behaviour, TrustingThePeer());
        ASSERT_NE(connection, nullptr) << behaviour;
        ASSERT_TRUE(connection->WriteAll("ping\n")) << behaviour;
        EXPECT_EQ(ReadToEnd(*connection), PeerReply()) << behaviour;
        EXPECT_EQ(PeerReport(behaviour), "handshakes=1 received=5") << behaviour;
    }
}

TEST(Schannel, AConnectionBrokenOffInsideARecordEndsAfterTheWholeRecords) {
    const std::unique_ptr<Connection> connection = ConnectTo("cut", TrustingThePeer());
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->WriteAll("ping\n"));
    EXPECT_EQ(ReadToEnd(*connection), "first record");
}

TEST(Schannel, ACertificateOfAnotherAuthorityOrForAnotherHostGetsNotOneByte) {
    for (const char* behaviour : {"untrusted", "misnamed"}) {
        EXPECT_EQ(ConnectTo(behaviour, TrustingThePeer()), nullptr) << behaviour;
        // The handshake ran to its end: the certificate was refused after it, and nothing
        // followed.
        EXPECT_EQ(PeerReport(behaviour), "handshakes=1 received=0") << behaviour;
    }
}

// The peer's authority among Windows' own roots for the lifetime of the object.
class TrustedByWindows {
  public:
    TrustedByWindows() : pem_(ReadText(PeerAuthority())) {
        EXPECT_TRUE(testing::ChangeWindowsRoots(pem_, true));
    }
    ~TrustedByWindows() { EXPECT_TRUE(testing::ChangeWindowsRoots(pem_, false)); }
    TrustedByWindows(const TrustedByWindows&) = delete;
    TrustedByWindows& operator=(const TrustedByWindows&) = delete;

  private:
    std::string pem_;
};

// What the variables may name, and whether the peer's authority is among what they name.
struct TrustCase {
    const char* name;
    TrustLocations trust;
    bool namesTheAuthority;
};

// A file or directory that cannot be read, or holds other authorities, adds nothing.
std::vector<TrustCase> TrustCases(const ScratchDirectory& scratch) {
    const std::string hashed = scratch / "hashed";
    std::filesystem::create_directory(hashed);
    WriteText(hashed + "/0a1b2c3d.0", ReadText(PeerAuthority()));
    const std::string noAuthority = scratch / "no-authority.pem";
    WriteText(noAuthority, "-----BEGIN CERTIFICATE-----\nbm9uZQ==\n-----END CERTIFICATE-----\n");
    const std::string missing = scratch / "missing";
    return {
        {"none", {"", ""}, false},
        {"the authority's file", {PeerAuthority(), ""}, true},
        {"a hashed directory among missing ones", {"", missing + ";" + hashed + ";"}, true},
        {"a missing file", {missing + ".pem", ""}, false},
        {"a missing directory", {"", missing}, false},
        {"a file of no authority", {noAuthority, missing}, false},
    };
}

TEST(SchannelTrust, TheVariablesAddAuthorities) {
    const ScratchDirectory scratch;
    for (const auto& [name, trust, namesTheAuthority] : TrustCases(scratch)) {
        EXPECT_EQ(Connect(kPeerHost, PeerPort("whole"), &trust) != nullptr, namesTheAuthority)
            << name;
    }
}

// Wine reads the system's roots once per process, when the first chain is built: the authority
// is put among them before that.
TEST(SchannelTrust, TheAuthoritiesWindowsTrustsStayWhateverTheVariablesName) {
    const TrustedByWindows trustedByWindows;
    const ScratchDirectory scratch;
    for (const auto& [name, trust, namesTheAuthority] : TrustCases(scratch)) {
        EXPECT_NE(Connect(kPeerHost, PeerPort("whole"), &trust), nullptr) << name;
    }
}

TEST(SchannelTrust, TheVariablesAreReadAsTheSystemHoldsThem) {
    // Names beyond any ANSI code page, which only the UTF-16 environment holds.
    const std::string file = "Z:/\u8a8d\u8a3c\u5c40/\u00e9\u0416.pem";
    const std::string dirs = "C:/\u0394;D:/\u4e2d";
    const testing::ScopedEnvironment fileVariable("SSL_CERT_FILE", file);
    const testing::ScopedEnvironment dirsVariable("SSL_CERT_DIR", dirs);
    const TrustLocations trust = SystemTrust();
    EXPECT_EQ(trust.file, file);
    EXPECT_EQ(trust.dirs, dirs);
}

}  // namespace
}  // namespace tuvo
