// Where the device layer's errors go: the program's log, once its owner has given a sink.
#pragma once

#include <functional>
#include <string>

namespace d3d9 {

using ErrorSink = std::function<void(const std::string& text)>;

// Replaces the sink; an empty one drops the errors.
void SetErrorSink(ErrorSink sink);
void ReportError(const std::string& text);

} // namespace d3d9
