#include "core/HostSettings.h"

#include "common/TestLog.h"
#include "core/ProcessState.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(HostSettings, ADeveloperPairThatIsNotTwoIntegersKeepsTheDefault) {
    struct Case {
        const char* value;
        const char* kept;
    } cases[] = {
        {"12345,67890", "12345,67890"}, {"52904", "52904,93058"},  {"a,b", "52904,93058"},
        {"1,2,3", "52904,93058"},       {",93058", "52904,93058"}, {"", "52904,93058"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TestLog log;
        std::ofstream(log.Folder() + "/host.cfg") << "DeveloperPair=" << c.value << "\n";
        LoadHostSettings(log.Folder());
        EXPECT_EQ(HostSettings().DeveloperPair, c.kept);
        bool warned = log.Text().find("Warning! host.cfg: DeveloperPair=" + std::string(c.value) +
                                      " is not valid, the default stays") != std::string::npos;
        EXPECT_EQ(warned, std::string(c.value) != c.kept);
        ResetCoreState();
    }
}

} // namespace
