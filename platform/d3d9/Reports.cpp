/*
 * Tags errors and warnings with their kind and hands both to one sink, a static built on first
 * use, empty until one is set.
 */
#include "platform/d3d9/Reports.h"

namespace d3d9 {

namespace {

ReportSink& Sink() {
    static ReportSink sink;
    return sink;
}

void Report(TReportKind kind, const std::string& text) {
    if (Sink()) Sink()(kind, text);
}

} // namespace

void SetReportSink(ReportSink sink) {
    Sink() = std::move(sink);
}

void ReportError(const std::string& text) {
    Report(TReportKind::Error, text);
}

void ReportWarning(const std::string& text) {
    Report(TReportKind::Warning, text);
}

} // namespace d3d9
