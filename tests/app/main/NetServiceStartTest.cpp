// The network service in the application on the test run's window: in test mode create starts
// the service client at once, every frame pumps it and destroy joins its thread; outside test
// mode it is created but never started (the network boot step starts it). Its settings, like the
// machine services', come from the one reading of the settings file at start-up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/main/cApplication.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"
#include "net/Torv_Database_Client.h"
#include "net/cQuarnetWrapper.h"
#include "platform/netservice/NetServiceClient.h"
#include "platform/netservice/TestHooks.h"
#include "tests/app/main/AppMainTestSupport.h"

namespace {

// Checks how the application's create, run and destroy drive the network service, on an
// application object of the fixture's own. SetUp writes a settings file into a temporary folder
// and makes that object the current instance in place of gApp. The tests then look at two things:
// the wrapper and client globals, and the call counters of the service's test hooks, which are
// reset around each test. The client reports running from its own thread, so the tests that start
// it poll for that before they step frames. TearDown destroys the application first and then puts
// the shared globals back.
class NetServiceStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        netservice::test::reset();
        cApplication::pInst = &app;
        // Remembers whether a pool was already there, so that TearDown destroys the pool only if
        // this fixture made it.
        hadPool = _sSystem::pThreadPool != nullptr;
        if (!hadPool) {
            _sSystem::nWorkerThreads = 1;
            ASSERT_TRUE(_sSystem::createThreadPool());
        }
        app.courseArchive = noArchive.c_str();
        // No shutdown agent: the watch is not opened on a port that something else may own.
        const std::string settings = folder.write("net.ini", "[ Network ]\n"
                                                             "SHUTDOWN_AGENT_PORT = 1\n"
                                                             "[ NetService ]\n"
                                                             "AVAILABLE = 1\n"
                                                             "PLACE_ID = 4660\n");
        std::snprintf(app.settingFileName, sizeof app.settingFileName, "%s", settings.c_str());
        arcade::test::setStateFolder(folder.path.c_str());
    }

    void TearDown() override
    {
        // Two of the tests have already called destroy by now, so it has to bear a second call. It
        // also covers a test that stopped early on a failed assertion, and it runs while the
        // thread pool still exists.
        app.destroy();
        if (!hadPool)
            _sSystem::destroyThreadPool();
        // The fixture's application dies with the fixture, so the instance pointer must leave it
        // here or it would dangle.
        cApplication::pInst = &gApp;
        arcade::test::setStateFolder(nullptr);
        netservice::test::reset();
    }

    appmaintest::TempFolder folder;
    // Member order matters: this is built from folder, so it comes after it, and it precedes app
    // so that the text handed to app.courseArchive outlives the application.
    std::string noArchive = folder.file("absent/COURSE.xaf");
    cApplication app;
    bool hadPool = false;
};

// Takes a plain function pointer, so a lambda passed here cannot capture; the callers reach the
// wrapper through its global instance instead.
bool waitUntil(bool (*done)())
{
    // 2000 sleeps of at least 1 ms give the other thread two seconds or more.
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks once more, so a condition that came true during the last sleep still counts.
    return done();
}

TEST_F(NetServiceStartTest, TestModeStartsPumpsAndJoinsTheClient)
{
    app.testMode = true;
    ASSERT_TRUE(app.create());
    cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->isInitialized());
    EXPECT_TRUE(netservice::isStarted());
    EXPECT_NE(pTorv_db_client, nullptr);
    EXPECT_NE(pTorv_db_local_client, nullptr);
    ASSERT_TRUE(waitUntil([] { return cQuarnetWrapper::_pInstance->clientRunning.load(); }));

    // Pumps are counted from here, so any made during create do not upset the one-per-frame
    // comparison.
    const int pumpsBefore = netservice::test::calls().pumps;
    const int frames = 5;
    for (int i = 0; i < frames; ++i) {
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        // If run ends early the loop stops short, and the pump count below then misses 5 and fails
        // the test.
        if (!app.run())
            break;
    }
    EXPECT_EQ(netservice::test::calls().pumps - pumpsBefore, frames) << "one pump per frame";
    EXPECT_TRUE(wrapper->serviceAvailable.load()) << "[NetService] AVAILABLE opened the service";
    EXPECT_EQ(wrapper->getPlaceId(), 4660);

    app.destroy();
    // From here the local wrapper pointer must not be used, which is why the checks go through
    // globals and counters.
    EXPECT_EQ(cQuarnetWrapper::_pInstance, nullptr);
    EXPECT_FALSE(netservice::isStarted());
    EXPECT_EQ(netservice::test::calls().joins, 1) << "the client's thread was joined";
    EXPECT_EQ(pTorv_db_client, nullptr);
    EXPECT_EQ(pTorv_db_local_client, nullptr);
}

// The start-up reads the file before the engine starts; create then builds from that reading,
// even with the file gone.
TEST_F(NetServiceStartTest, CreateTakesTheSettingsAsTheStartUpReadThem)
{
    // Written under the same name as SetUp's file, so the path already in app.settingFileName
    // leads to this text with its added [Device] section.
    const std::string settings = folder.write("net.ini", "[ Network ]\n"
                                                         "SHUTDOWN_AGENT_PORT = 1\n"
                                                         "[ NetService ]\n"
                                                         "AVAILABLE = 1\n"
                                                         "PLACE_ID = 4660\n"
                                                         "[ Device ]\n"
                                                         "JVS_TRANSPORT = none\n");
    // This call has to come before the removal: it is what gets the file read while it still
    // exists.
    ASSERT_NE(app.settings(), nullptr);
    ASSERT_EQ(std::remove(settings.c_str()), 0);
    app.testMode = true;
    ASSERT_TRUE(app.create());
    EXPECT_EQ(_sInterfaceJvsManager::_nDetectNodes, 0) << "the machine services took [Device]";
    ASSERT_TRUE(waitUntil([] { return cQuarnetWrapper::_pInstance->clientRunning.load(); }));
    for (int i = 0; i < 5; ++i) {
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        if (!app.run())
            break;
    }
    EXPECT_EQ(cQuarnetWrapper::_pInstance->getPlaceId(), 4660) << "the service took [NetService]";
}

// Nothing is waited for here, since the test proves an absence: five frames give a wrong start or
// pump the chance to show in the counters.
TEST_F(NetServiceStartTest, OutsideTestModeTheClientNeverStarts)
{
    app.testMode = false;
    ASSERT_TRUE(app.create());
    cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    ASSERT_NE(wrapper, nullptr);
    EXPECT_FALSE(wrapper->isInitialized());
    for (int i = 0; i < 5; ++i) {
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        if (!app.run())
            break;
    }
    const netservice::test::Calls calls = netservice::test::calls();
    EXPECT_EQ(calls.starts, 0);
    EXPECT_EQ(calls.pumps, 0);
    EXPECT_FALSE(netservice::isStarted());
    // The file still says PLACE_ID = 4660, so getting 61440 shows that the configured place is not
    // reported while the client has not started.
    EXPECT_EQ(wrapper->getPlaceId(), 61440) << "the offline shop";
    app.destroy();
    EXPECT_EQ(cQuarnetWrapper::_pInstance, nullptr);
    EXPECT_EQ(netservice::test::calls().joins, 0);
}

} // namespace
