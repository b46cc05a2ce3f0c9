// Wrapping and table drawing grow linearly with their input (up to a logarithmic factor in the
// wrapper): compare the time per item across the sizes, or read the fitted complexity.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text/table.hpp"
#include "presentation/output.hpp"

namespace {

// Ordinary prose: words of 1 to 11 letters in a fixed, irregular pattern.
std::string Prose(std::int64_t words) {
    static const char* const kWords[] = {"we",   "need",          "a",        "name",   "for",
                                         "your", "organization.", "projects", "belong", "to",
                                         "this", "merely",        "manage",   "account"};
    std::string text;
    for (std::int64_t i = 0; i < words; ++i) {
        text += kWords[(i * 7 + i / 3) % std::size(kWords)];
        text += ' ';
    }
    return text;
}

void BM_Paragraph(benchmark::State& state) {
    const std::string text = Prose(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(tuvo::ParagraphText(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Paragraph)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// Rows shaped like the key list: a key, a description that wraps onto three lines, a date.
void BM_RenderTable(benchmark::State& state) {
    std::vector<std::vector<std::string>> rows;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        rows.push_back({"AK" + std::to_string(100000 + i),
                        "Key for the build server that uploads every nightly release to storage",
                        "2024-01-02"});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(tuvo::RenderTable({"Access Key", "Description", "Created"}, rows));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderTable)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A megabyte-long description whose long word widens the wrapping limit to 300,000 columns.
void BM_RenderTableHugeCell(benchmark::State& state) {
    std::string description(300000, 'x');
    for (int i = 0; i < 140000; ++i) description += " word";
    for (auto _ : state)
        benchmark::DoNotOptimize(tuvo::RenderTable({"Description"}, {{description}}));
}
BENCHMARK(BM_RenderTableHugeCell)->Unit(benchmark::kMillisecond);

}  // namespace
