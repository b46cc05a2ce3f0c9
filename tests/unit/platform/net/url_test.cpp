/*
 * Joins paths to the prefix /v1 and compares the request target, or its absence, with the expected
 * one. Characters a URL cannot hold are percent-encoded, but control characters and broken percent
 * escapes make the whole join fail.
 */
#include "platform/net/url.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// An escape already present is kept as written, not encoded twice. The fragment goes before
// escapes are checked, so %zz is harmless there.
TEST(JoinRequestTarget, EncodesWhatAUrlCannotHoldAndDropsTheFragment) {
    const struct {
        std::string path;
        std::optional<std::string> target;
    } cases[] = {
        {"/acme/keys", "/v1/acme/keys"},
        {"/acme/projects/my project", "/v1/acme/projects/my%20project"},
        {"/acme/keys?page=2&n=a b", "/v1/acme/keys?page=2&n=a%20b"},
        {"/acme/keys#section?x", "/v1/acme/keys"},
        {"/caf\xC3\xA9/\"x\"<y>{z}|^`\\", "/v1/caf%C3%A9/%22x%22%3Cy%3E%7Bz%7D%7C%5E%60%5C"},
        {"/a-b_c.d~e/!$&'()*+,;=:@", "/v1/a-b_c.d~e/!$&'()*+,;=:@"},
        {"/already%2Fencoded%e9", "/v1/already%2Fencoded%e9"},
        {"", "/v1"},
        {"/bad%escape", std::nullopt},
        {"/bad%4", std::nullopt},
        {"/bad%", std::nullopt},
        {"/query?bad=%zz", std::nullopt},
        {"/fragment#%zz", "/v1/fragment"},
        {"/line\nbreak", std::nullopt},
        {"/tab\there", std::nullopt},
        {"/del\x7F", std::nullopt},
    };
    for (const auto& [path, target] : cases) {
        EXPECT_EQ(target, JoinRequestTarget("/v1", path)) << path;
    }
}

}  // namespace
}  // namespace tuvo
