// The XML reader on a generated document of about 1 MB, loaded from a stream as the host
// loads its files. The reference is the cheapest pass any reader must make: one scan of the
// same bytes counting "<". The ratio says how many such scans one whole load costs.
#include "core/KelParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

const std::string& Document() {
    static const std::string document = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config>\r\n";
        for (int i = 0; d.size() < 1000000; ++i) {
            std::string n = std::to_string(i);
            d += "\t<!-- entry " + n + " -->\r\n";
            d += "\t<Dialog name=\"dlg_" + n + "\" x=\"" + n + "\" y=\"20\" visible=\"true\">\r\n";
            d += "\t\t<Caption lang=\"en\">Stone &amp; Harbour, part " + n + "</Caption>\r\n";
            d += "\t\t<Button id=\"ok\" rect=\"(1,2)(30,40)\"/>\r\n";
            d += "\t</Dialog>\r\n";
        }
        return d + "</Config>\r\n";
    }();
    return document;
}

void XmlLoadOurs(benchmark::State& state) {
    const std::string& document = Document();
    for (auto _ : state) {
        std::istringstream stream(document);
        TKelParser parser;
        parser.LoadFromStream(stream);
        benchmark::DoNotOptimize(parser.Tags.size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(document.size()));
}

void XmlLoadReference(benchmark::State& state) {
    const std::string& document = Document();
    for (auto _ : state) {
        auto count = std::count(document.begin(), document.end(), '<');
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(document.size()));
}

} // namespace

BENCHMARK(XmlLoadOurs)->Name("xml_load_1MB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(XmlLoadReference)->Name("xml_load_1MB/reference")->Unit(benchmark::kMillisecond);
