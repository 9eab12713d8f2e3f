// Where the device layer's errors and warnings go: the program's log, once its owner has
// given a sink.
#pragma once

#include <functional>
#include <string>

namespace d3d9 {

enum class TReportKind { Error, Warning };
using ReportSink = std::function<void(TReportKind kind, const std::string& text)>;

// Replaces the sink; an empty one drops the reports.
void SetReportSink(ReportSink sink);
void ReportError(const std::string& text);
void ReportWarning(const std::string& text);

} // namespace d3d9
