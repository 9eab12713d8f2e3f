#include "core/Base.h"

#include <clocale>

namespace base {

void SetDecimalSeparator() {
    std::setlocale(LC_NUMERIC, "C");
}

namespace {
// Runs at static initialisation, before main, as the unit set-up did.
const bool decimalSeparatorSet = (SetDecimalSeparator(), true);
} // namespace

} // namespace base
