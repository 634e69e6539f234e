#include <gtest/gtest.h>

#include "core/nuvoset/Platform.h"

namespace {

// The thread library runs on the platform layer, started once per process as the program does.
class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { nuvo::Platform::initialize(nullptr); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);
    return RUN_ALL_TESTS();
}
