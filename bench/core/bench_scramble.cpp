// The stream scrambler against a plain copy of the same bytes into a new buffer.
#include "core/CUnit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// Large enough to amortise the call, small enough to stay in the cache.
constexpr size_t Size = 64 * 1024;

const std::string& Source() {
    static const std::string source = [] {
        std::string s(Size, '\0');
        for (size_t i = 0; i < Size; ++i) s[i] = static_cast<char>(i * 131 + 7);
        return s;
    }();
    return source;
}

void Ours(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ScrambleStream(Source(), "KaMoLu"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Size));
}

// The scrambler returns a new buffer, so the reference allocates one too before memcpy.
void Reference(benchmark::State& state) {
    for (auto _ : state) {
        std::string copy(Size, '\0');
        std::memcpy(copy.data(), Source().data(), Size);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Size));
}

BENCHMARK(Ours)->Name("scramble/64KiB/ours");
BENCHMARK(Reference)->Name("scramble/64KiB/reference");

} // namespace
