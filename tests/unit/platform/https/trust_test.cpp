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
    const std::string bundle = bundleOnly + "/ca-certificates.crt";
    const std::string listed = "/nowhere:" + hashed;
    const std::string_view defaultFiles[] = {"/no/such/bundle.pem", bundle};

    const struct {
        const char* name;
        const char* fileVariable;
        const char* dirsVariable;
        std::string defaultDirs;
        TrustLocations expected;
    } cases[] = {
        {"defaults, hashed directory", nullptr, nullptr, hashed, {"", hashed}},
        {"defaults, no hashed entries", nullptr, nullptr, bundleOnly, {bundle, bundleOnly}},
        {"defaults, missing directory", nullptr, nullptr, "/no/such/dir", {bundle, "/no/such/dir"}},
        {"file set", "/mine.pem", nullptr, hashed, {"/mine.pem", hashed}},
        {"directories set", nullptr, "/nowhere:", hashed, {bundle, "/nowhere:"}},
        {"hashed directory among those set", nullptr, listed.c_str(), bundleOnly, {"", listed}},
        {"both set", "/mine.pem", "/mine", hashed, {"/mine.pem", "/mine"}},
    };
    for (const auto& [name, fileVariable, dirsVariable, defaultDirs, expected] : cases) {
        const TrustLocations trust =
            ChooseTrust(fileVariable, dirsVariable, defaultFiles, defaultDirs);
        EXPECT_EQ(expected.file, trust.file) << name;
        EXPECT_EQ(expected.dirs, trust.dirs) << name;
    }
}

// The default bundle is the first candidate that is a file: missing ones, directories and links
// that lead nowhere are passed over; a link to a file counts, as distributions link their bundle.
TEST(Trust, TheDefaultBundleIsTheFirstCandidateThatIsAFile) {
    testing::TempDir root;
    const std::filesystem::path dir = root.path();
    Touch(dir / "first.pem");
    Touch(dir / "second.pem");
    std::filesystem::create_directory(dir / "folder.pem");
    std::filesystem::create_symlink(dir / "nowhere.pem", dir / "dangling.pem");
    std::filesystem::create_symlink(dir / "second.pem", dir / "linked.pem");
    const auto at = [&](const char* name) { return (dir / name).string(); };
    const std::string first = at("first.pem"), second = at("second.pem"), folder = at("folder.pem"),
                      dangling = at("dangling.pem"), linked = at("linked.pem"),
                      missing = at("missing.pem");

    const struct {
        const char* name;
        std::vector<std::string_view> candidates;
        std::string chosen;
    } cases[] = {
        {"the first of two", {first, second}, first},
        {"after a missing one", {missing, second, first}, second},
        {"after a directory and a dangling link", {folder, dangling, first}, first},
        {"a link to a file", {missing, linked}, linked},
        {"none", {missing, folder, dangling}, ""},
    };
    for (const auto& [name, candidates, chosen] : cases) {
        EXPECT_EQ(chosen, ChooseTrust(nullptr, nullptr, candidates, root.path().string()).file)
            << name;
    }
}

}  // namespace
}  // namespace tuvo
