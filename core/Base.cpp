#include "core/Base.h"

#include <clocale>

namespace base {

void SetDecimalSeparator() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace base
