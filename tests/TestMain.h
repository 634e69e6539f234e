#pragma once
// The one main of our test executables: GoogleTest with the process-wide services a suite needs
// started once per process, as the program starts them (a folder's Main.cpp names its environment).
#include <gtest/gtest.h>

#include "core/morvane/Object.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"

namespace testmain {

// The platform layer, for libraries that run on it without the object system.
class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { nuvo::Platform::initialize(nullptr); }
};

// The object system: a restart re-registers every class, which the tests of a restart check in
// child processes of their own, so every reflected class stays registered for the whole run.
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

// GoogleTest owns environment and listener (optional) once they are added.
inline int run(int argc, char** argv, ::testing::Environment* environment,
               ::testing::TestEventListener* listener = nullptr)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (listener)
        ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    ::testing::AddGlobalTestEnvironment(environment);
    return RUN_ALL_TESTS();
}

} // namespace testmain
