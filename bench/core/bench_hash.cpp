// TKelHash lookups beside std::unordered_map: the same keys, looked up in the same order.
// The keys look like the renderer's surface names; 500 of them is a large game's share.
#include "core/KelHash.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

const std::vector<std::string>& SurfaceNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        const char* groups[] = {"btn_", "dlg_options_", "scene_harbour_", "icon_"};
        for (int i = 0; i < 500; ++i)
            result.push_back(groups[i % 4] + std::to_string(i) + "_hover");
        return result;
    }();
    return names;
}

void HashLookupOurs(benchmark::State& state) {
    const auto& names = SurfaceNames();
    TKelHash table;
    for (size_t i = 0; i < names.size(); ++i) table.SetValue(names[i], int32_t(i));
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& name : names) {
            int bucket, index;
            if (table.Find(name, bucket, index)) sum += table.Buckets[bucket][index].Value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

void HashLookupReference(benchmark::State& state) {
    const auto& names = SurfaceNames();
    std::unordered_map<std::string, int32_t> table;
    for (size_t i = 0; i < names.size(); ++i) table[names[i]] = int32_t(i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& name : names) {
            auto found = table.find(name);
            if (found != table.end()) sum += found->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

} // namespace

BENCHMARK(HashLookupOurs)->Name("hash_lookup/ours");
BENCHMARK(HashLookupReference)->Name("hash_lookup/reference");
