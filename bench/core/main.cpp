#include "bench/common/RatioReporter.h"

RATIO_BENCHMARK_MAIN()
