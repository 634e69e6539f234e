// The object system starts once per test process, so that the engine's reflected classes and
// value types are registered for every test.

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

    void TearDown() override { morvane::System::terminateSystem(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ObjectSystemEnvironment);
    return RUN_ALL_TESTS();
}
