// The XML reader on a generated document of about 1 MB, loaded from a stream as the host
// loads its files. The reference is libexpat parsing the same bytes and counting the elements.
#include "core/KelParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>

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
        XML_Parser parser = XML_ParserCreate(nullptr);
        size_t elements = 0;
        XML_SetUserData(parser, &elements);
        XML_SetElementHandler(
            parser, [](void* count, const XML_Char*, const XML_Char**) { ++*(size_t*)count; },
            nullptr);
        if (XML_Parse(parser, document.data(), int(document.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat rejects the document");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(document.size()));
}

} // namespace

BENCHMARK(XmlLoadOurs)->Name("xml_load_1MB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(XmlLoadReference)->Name("xml_load_1MB/reference")->Unit(benchmark::kMillisecond);
