// The object system starts once per test process: a restart re-registers every class, which the
// tests of the restart itself check in child processes of their own.

#include "core/morvane/Object.h"
#include "core/morvane/System.h"

#include <gtest/gtest.h>

namespace {

class ObjectSystemEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        morvane::System::initializeSystem(0, nullptr);
        ASSERT_NE(morvane::Object::getObjectSystem(), nullptr) << "the object system did not start";
    }

    void TearDown() override
    {
        morvane::System::terminateSystem();
        EXPECT_EQ(morvane::Object::getObjectSystem(), nullptr) << "the object system did not end";
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ObjectSystemEnvironment);
    return RUN_ALL_TESTS();
}
