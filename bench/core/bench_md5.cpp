// MD5 throughput against OpenSSL's MD5, for a short string and for a long buffer.
#include "core/md5.h"

#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <string>

namespace {

std::string Message(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 131 + 7);
    return s;
}

void Ours(benchmark::State& state, size_t size) {
    const std::string message = Message(size);
    for (auto _ : state) benchmark::DoNotOptimize(MD5OfString(message));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void Reference(benchmark::State& state, size_t size) {
    const std::string message = Message(size);
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5(reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

const bool registered = [] {
    for (const auto& [name, size] : {std::pair{"md5/32B", 32}, std::pair{"md5/1MiB", 1 << 20}}) {
        benchmark::RegisterBenchmark((std::string(name) + "/ours").c_str(), Ours, size);
        benchmark::RegisterBenchmark((std::string(name) + "/reference").c_str(), Reference, size);
    }
    return true;
}();

} // namespace
