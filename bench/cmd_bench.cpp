// The key and project tables grow linearly with the number of rows: compare the time per row
// across the sizes, or read the fitted complexity.

#include <benchmark/benchmark.h>

#include <string>

#include "cmd/keys_list.hpp"
#include "cmd/projects_list.hpp"

namespace {

constexpr std::int64_t created = 1520240645;

void BM_KeyListTable(benchmark::State& state) {
    tuvo::KeyList keys;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        keys.push_back({"AK" + std::to_string(100000 + i),
                        "Key for the build server that uploads every nightly release", created});
    }
    for (auto _ : state) benchmark::DoNotOptimize(tuvo::KeyListTable(keys, "AK100007", 120));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeyListTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ProjectListTable(benchmark::State& state) {
    tuvo::ProjectList projects;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        projects.push_back({"project-" + std::to_string(i), created});
    }
    for (auto _ : state) benchmark::DoNotOptimize(tuvo::ProjectListTable(projects));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProjectListTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
