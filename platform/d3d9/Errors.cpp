/*
 * Hands error texts to one sink, held in a static built on first use.
 */
#include "platform/d3d9/Errors.h"

namespace d3d9 {

namespace {

ErrorSink& Sink() {
    static ErrorSink sink;
    return sink;
}

} // namespace

void SetErrorSink(ErrorSink sink) {
    Sink() = std::move(sink);
}

void ReportError(const std::string& text) {
    if (Sink()) Sink()(text);
}

} // namespace d3d9
