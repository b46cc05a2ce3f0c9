// Reading a keys-list reply: parsing the body into a JSON tree and turning its "keys" array into
// records, as the keys list does. Compare the time per key across the two sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/request.hpp"

namespace {

struct KeyRecord {
    std::string key;
    std::string description;
    std::int64_t created = 0;
};

// A reply of the service listing `count` keys, oldest first.
std::string KeysReply(std::int64_t count) {
    std::string body = R"({"keys":[)";
    for (std::int64_t i = 0; i < count; ++i) {
        if (i > 0) body += ',';
        body +=
            R"({"key":"AK)" + std::to_string(100000 + i) +
            R"(","description":"Key for the build server that uploads nightly releases","created":)" +
            std::to_string(1700000000 + i * 3600) + "}";
    }
    return body + "]}";
}

std::vector<KeyRecord> ReadKeys(const std::string& body) {
    const tuvo::ApiResult result = tuvo::ReduceReply(tuvo::HttpResponse{200, body}, "/acme/keys");
    std::vector<KeyRecord> keys;
    for (const tuvo::JsonTree& entry : result.Data.Lookup({"keys"}).Children()) {
        keys.push_back({entry.Lookup({"key"}).Text().value_or(""),
                        entry.Lookup({"description"}).Text().value_or(""),
                        entry.Lookup({"created"}).Integer().value_or(0)});
    }
    return keys;
}

void BM_ReadKeysReply(benchmark::State& state) {
    const std::string body = KeysReply(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ReadKeys(body));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_ReadKeysReply)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
