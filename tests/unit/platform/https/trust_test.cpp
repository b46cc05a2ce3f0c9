#include "platform/https/trust.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/https/test_authority.hpp"

namespace tuvo {
namespace {

void Touch(const std::filesystem::path& path) {
    std::ofstream(path) << "x";
}

TEST(Trust, RecognisesHashedCertificateNames) {
    const struct {
        const char* name;
        bool hashed;
    } cases[] = {
        {"1a2b3c4d.0", true}, {"1A2B3C4D.12", true}, {"1a2b3c4d.r0", false},   {"1a2b3c4.0", false},
        {"1a2b3c4d.", false}, {"1a2b3c4g.0", false}, {"ca-bundle.crt", false}, {"README", false},
    };
    for (const auto& [name, hashed] : cases) {
        testing::TempDir dir;
        Touch(dir.path() / name);
        EXPECT_EQ(hashed, HoldsHashedCertificates(dir.path().string())) << name;
    }
}

TEST(Trust, ListsTheNonEmptyDirectoriesOfAList) {
    EXPECT_EQ(DirectoryList("/a::/b/c:"), (std::vector<std::string_view>{"/a", "/b/c"}));
    EXPECT_EQ(DirectoryList(""), std::vector<std::string_view>{});
}

TEST(Trust, FindsEachCertificateBlockOfABundle) {
    const std::string first = "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----";
    const std::string second = "-----BEGIN CERTIFICATE-----\r\nREVG\r\n-----END CERTIFICATE-----";
    const std::string key = "-----BEGIN PRIVATE KEY-----\nR0hJ\n-----END PRIVATE KEY-----\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string_view> blocks;
    } cases[] = {
        {"one", first + "\n", {first}},
        {"two, with text and a key between them",
         "# authority one\n" + first + "\n" + key + "Subject: two\n" + second + "\r\n",
         {first, second}},
        {"an unfinished block", first + "\n-----BEGIN CERTIFICATE-----\nSktM\n", {first}},
        {"none", key, {}},
    };
    for (const auto& [name, text, blocks] : cases) {
        EXPECT_EQ(PemCertificates(text), blocks) << name;
    }
}

TEST(Trust, EnvironmentReplacesDefaultsAndTheBundleIsOnlyAFallback) {
    testing::TempDir hashedDir, bundleOnlyDir;
    Touch(hashedDir.path() / "5d2f1a0b.0");
    Touch(bundleOnlyDir.path() / "ca-certificates.crt");
    const std::string hashed = hashedDir.path().string();
    const std::string bundleOnly = bundleOnlyDir.path().string();
    const std::string listed = "/nowhere:" + hashed;

    const struct {
        const char* name;
        const char* fileVariable;
        const char* dirsVariable;
        std::string defaultDirs;
        TrustLocations expected;
    } cases[] = {
        {"defaults, hashed directory", nullptr, nullptr, hashed, {"", hashed}},
        {"defaults, no hashed entries",
         nullptr,
         nullptr,
         bundleOnly,
         {"/default/cert.pem", bundleOnly}},
        {"defaults, missing directory",
         nullptr,
         nullptr,
         "/no/such/dir",
         {"/default/cert.pem", "/no/such/dir"}},
        {"file set", "/mine.pem", nullptr, hashed, {"/mine.pem", hashed}},
        {"directories set", nullptr, "/nowhere:", hashed, {"/default/cert.pem", "/nowhere:"}},
        {"hashed directory among those set", nullptr, listed.c_str(), bundleOnly, {"", listed}},
        {"both set", "/mine.pem", "/mine", hashed, {"/mine.pem", "/mine"}},
    };
    for (const auto& [name, fileVariable, dirsVariable, defaultDirs, expected] : cases) {
        const TrustLocations trust =
            ChooseTrust(fileVariable, dirsVariable, "/default/cert.pem", defaultDirs);
        EXPECT_EQ(expected.file, trust.file) << name;
        EXPECT_EQ(expected.dirs, trust.dirs) << name;
    }
}

}  // namespace
}  // namespace tuvo
