// A card holder's visit, in process on the root sequence: the small data set in a folder of its
// own, the stepped clock, the card unit's daemon on a mailbox key and a control FIFO of its own,
// the simulated I/O board, a card file the test writes. visit.play beside this file plays the
// player: coins and Start in the attract loop, the card, its data view, the garage's car, time
// attack and its race; the tuning shop then buys a part with points and the session's end writes
// the card. A second visit with the written card shows the part in the garage's details panel
// and on its preview car.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cSequence.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "cabinet/sArcadeManager.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "media/audio/caManager.h"
#include "platform/cardunit/CardFileRecord.h"
#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/card/cFileCardIF.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cGarage.h"
#include "player/database/cCarDB.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/selector/cCarSelector.h"
#include "seq/attract/seqAdvertise.h"
#include "seq/select/seqGarage.h"
#include "seq/shop/seqCustomShop.h"
#include "ui/screens/cVeloShopPack.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "tests/app/main/OnlineRoad.h"
#include "tests/app/main/TestWindow.h"
#include "tests/engine/gl/ShaderScope.h"

#if defined(KESHDAEMON_PATH)
#include "tests/player/KeshDaemonProcess.h"
#endif

namespace {

#if defined(KESHDAEMON_PATH) && defined(RC_GAMEDBGEN_TOOL) && defined(RC_OLFGEN_TOOL)              \
    && defined(RC_VISIT_SCRIPT)

constexpr uint32_t kUSER = 0x00ABCDEF;
constexpr uint32_t kCARD = 0x77;
constexpr int32_t kPOINTS = 500000;
// Two visits with a time-attack race between take some 15000 frames of 16 ms.
constexpr int kFRAME_LIMIT = 60000;
// The second visit's garage is watched this long for its panel and its preview car.
constexpr int kGARAGE_FRAMES = 600;

// The control FIFO the script's card steps write to, read without blocking and handed line by
// line to the daemon (whose control lines come through its pipe).
class CardFifo
{
public:
    explicit CardFifo(const std::string& where) : path(where)
    {
        ::unlink(path.c_str());
        if (::mkfifo(path.c_str(), 0600) == 0)
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~CardFifo()
    {
        if (fd >= 0)
            ::close(fd);
        ::unlink(path.c_str());
    }
    // The complete lines written since the last call.
    std::vector<std::string> lines()
    {
        char chunk[256];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0;)
            pending.append(chunk, size_t(n));
        std::vector<std::string> out;
        for (size_t at; (at = pending.find('\n')) != std::string::npos;) {
            out.push_back(pending.substr(0, at));
            pending.erase(0, at + 1);
        }
        return out;
    }
    const std::string path;
    int fd = -1;

private:
    std::string pending;
};

class CardVisitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shaders.started) << "the engine's shader programs did not start";
        online_road::Programs tools;
        tools.gamedbgen = RC_GAMEDBGEN_TOOL;
        tools.layoutgen = RC_LAYOUTGEN_TOOL;
        tools.scenegen = RC_SCENEGEN_TOOL;
        tools.olfgen = RC_OLFGEN_TOOL;
        tools.fontgen = RC_FONTGEN_TOOL;
#ifdef RC_ONLINE_ROAD_DATA
        tools.dataSet = RC_ONLINE_ROAD_DATA;
#endif
        std::string log;
        ASSERT_TRUE(online_road::writeData(tools, folder.path, &log)) << log;
        std::filesystem::create_directories(folder.file("cards"));
        daemon = std::make_unique<kesh_test::DaemonProcess>(folder.file("cards"));
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        fifo = std::make_unique<CardFifo>(folder.file("card.fifo"));
        ASSERT_GE(fifo->fd, 0) << "no control FIFO";

        char here[4096] = {};
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(folder.path.c_str()), 0);
        entered = true;
        hadPool = _sSystem::pThreadPool != nullptr;
        if (!hadPool) {
            _sSystem::nWorkerThreads = 1;
            ASSERT_TRUE(_sSystem::createThreadPool());
        }
        _sSystem::slTerminateStatus = 0;
        arcade::test::setStateFolder(folder.file("state").c_str());
        std::filesystem::create_directories(folder.file("state"));
        seqAdvertise::setMarkerPath(folder.file("warning").c_str());
        caManager::forgetManagerForTests();
        resizeWindow(800, 600);
    }

    void TearDown() override
    {
        if (!entered)
            return;
        if (!hadPool)
            _sSystem::destroyThreadPool();
        cApplication::pInst = &gApp;
        _sSystem::slTerminateStatus = 0;
        arcade::test::setStateFolder(nullptr);
        seqAdvertise::setMarkerPath(nullptr);
        EXPECT_EQ(chdir(previous.c_str()), 0);
        resizeWindow(savedWidth, savedHeight);
    }

    void resizeWindow(uint32_t width, uint32_t height)
    {
        appmaintest::resizeTestWindow(width, height);
        _sSystem::ulWindowSizeX = width;
        _sSystem::ulWindowSizeY = height;
        if (_sSceneFrameBuffer* window = _sSceneState::_pPrimaryFrameBuffer) {
            window->param.ulWidth = width;
            window->param.ulHeight = height;
        }
    }

    // The settings of a visit: the daemon's unit, the script and its FIFO, the stepped clock.
    std::string settings(const std::string& script)
    {
        return folder.write("visit.ini",
                            "[ Graphics ]\nWidth = 800\nHeight = 600\n\n[ DebugSetting ]\n"
                            "SYNCMODE = 0\nFRAME_STEP_MS = 16\n\n[ Device ]\nCARD_USE_FILE = 0\n"
                            "CARD_UNIT_KEY = "
                                + std::to_string(daemon->key) + "\nPLAY_SCRIPT = " + script
                                + "\nCARD_CONTROL_FIFO = " + fifo->path + "\n");
    }

    // The card file the unit takes in: a licence of `record`, packed as the game packs it.
    void writeCard(const std::string& name, cPlayerData& record)
    {
        cGameConfig config;
        uint32_t flags = 0;
        uint8_t updateNeeded = 0;
        cPlayerDataManager manager(&record);
        manager.gameConfig = &config;
        manager.sessionFlags = &flags;
        manager.recordUpdateNeeded = &updateNeeded;
        manager.initialize();
        manager.syncCardData(0x3E);
        cCardIF::CalcAllCRC(manager.image);
        std::vector<uint8_t> bytes(sCardFileHeader::kFILE_SIZE, 0);
        sCardFileHeader header;
        header.cardId = kCARD;
        header.writesLeft = sCardFileHeader::kNEVER_WRITTEN;
        header.generation = 3;
        header.store(bytes.data());
        std::memcpy(bytes.data() + sCardFileHeader::kSIZE, manager.image,
                    sCardFileHeader::kIMAGE_SIZE);
        std::ofstream out(folder.file("cards/" + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The names of the sequences running now.
    std::vector<std::string> running(const cApplication& app) const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; app.sequenceManager && i < cSequenceManager::kSLOT_COUNT; ++i)
            if (const cSequence* s = app.sequenceManager->get(i))
                if (s->name)
                    names.push_back(s->name);
        return names;
    }

    // One frame of the application and its drawing; false once the program ends.
    bool frame(cApplication& app)
    {
        _sSystem::ulUserExecuteStartTime = _sSystem::getTime();
        const bool going = app.run();
        _sScene::beginGraph();
        _sScene::execute();
        _sScene::endGraph();
        for (const std::string& line : fifo->lines())
            daemon->send(line);
        // The daemon and the card jobs get a moment to answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return going;
    }

    // What the test saw of the visit, frame by frame.
    struct Visit
    {
        bool bought = false;
        int32_t window = -1;
        uint16_t partId = 0xFFFF;
        int32_t price = 0;
        int32_t pointsBefore = -1; // as the shop opened, with the race's points
        int32_t pointsAfter = -1;
        std::string partName;
        bool shopEnded = false;
        bool garageSeen = false; // the second visit's garage, its list open
        bool garageLists = false;
        bool previewCarries = false;
        std::string panelParts;
        std::string road; // the sequences in the order they began, for the failure messages
        std::vector<std::string> seen;
    };

    static bool carries(const cCarSpec& car, uint16_t partId)
    {
        for (uint16_t id : car.parts)
            if (id == partId)
                return true;
        return false;
    }

    template <class T>
    static T* find(cApplication& app)
    {
        for (int32_t k = 0; app.sequenceManager && k < cSequenceManager::kSLOT_COUNT; ++k)
            if (T* s = dynamic_cast<T*>(app.sequenceManager->get(k)))
                return s;
        return nullptr;
    }

    // The shop's purchase as it is made, then the garage of the visit after the shop.
    void watch(cApplication& app, Visit& visit)
    {
        const std::vector<std::string> now = running(app);
        for (const std::string& name : now)
            if (std::find(visit.seen.begin(), visit.seen.end(), name) == visit.seen.end())
                visit.road += name + " ";
        visit.seen = now;
        if (seqCustomShop* shop = find<seqCustomShop>(app)) {
            // The purchase: the points go down by the row's price as it is made.
            if (visit.pointsBefore < 0 && shop->state >= seqCustomShop::STATE_OPEN && shop->record)
                visit.pointsBefore = shop->record->points;
            const bool charged = shop->record && shop->record->points < visit.pointsBefore;
            if (!visit.bought && charged && shop->car) {
                visit.bought = true;
                visit.window = shop->window;
                const size_t row = size_t(std::max(shop->list.selected, 0));
                if (row < shop->partsRows.size()) {
                    const sPartsDetail& part = shop->partsRows[row];
                    visit.partId = part.partId;
                    visit.price = part.price;
                    visit.partName = part.name ? part.name : "";
                }
                visit.pointsAfter = shop->record ? shop->record->points : -1;
            }
            visit.shopEnded = visit.shopEnded || shop->state == seqCustomShop::STATE_END;
        }
        seqGarage* garage = visit.shopEnded ? find<seqGarage>(app) : nullptr;
        if (!garage || garage->state != seqGarage::kCAR_SELECT)
            return;
        visit.garageSeen = true;
        const garage_view::sDetail& panel = garage->detail;
        visit.panelParts.clear();
        for (int32_t k = 0; k < panel.partRows; ++k) {
            visit.panelParts += panel.partNames[k] + ";";
            visit.garageLists = visit.garageLists || panel.partNames[k] == visit.partName;
        }
        const cCarModel* model = garage->selector ? garage->selector->current.model : nullptr;
        visit.previewCarries =
            visit.previewCarries
            || (model && model->carSpec && carries(*model->carSpec, visit.partId));
    }

    // The player record on the card file the unit wrote.
    bool readCard(const std::string& name, cPlayerData& record)
    {
        std::ifstream in(folder.file("cards/" + name), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        if (bytes.size() != sCardFileHeader::kFILE_SIZE)
            return false;
        cGameConfig config;
        uint32_t flags = 0;
        uint8_t updateNeeded = 0;
        record.init();
        cPlayerDataManager manager(&record);
        manager.gameConfig = &config;
        manager.sessionFlags = &flags;
        manager.recordUpdateNeeded = &updateNeeded;
        std::memcpy(manager.image, bytes.data() + sCardFileHeader::kSIZE,
                    sCardFileHeader::kIMAGE_SIZE);
        return manager.checkCRC() == 0 && manager.applyCardData(&record);
    }

    gltest::ShaderScope shaders;
    appmaintest::TempFolder folder;
    std::unique_ptr<kesh_test::DaemonProcess> daemon;
    std::unique_ptr<CardFifo> fifo;
    std::string previous;
    bool entered = false;
    bool hadPool = true;
    const uint32_t savedWidth = _sSystem::ulWindowSizeX;
    const uint32_t savedHeight = _sSystem::ulWindowSizeY;
};

TEST_F(CardVisitTest, TheShopsPartIsOnTheCardAndInTheNextVisitsGarage)
{
    const std::string ini = settings(RC_VISIT_SCRIPT);
    cApplication app;
    cApplication::pInst = &app;
    std::snprintf(app.settingFileName, sizeof app.settingFileName, "%s", ini.c_str());
    // The game takes the settings' frame step at its start-up, which an application made here
    // does not run: without it the visit ran on the host clock, its race and time-outs paced by
    // how fast this machine draws, and a slow machine's race could end at the time limit.
    app.frameStepMs = 16;
    ASSERT_TRUE(app.create());
    ASSERT_NE(cCarDB::_pInstance, nullptr);

    // A card holder with the first car of the set, points enough for any part and two races
    // since the last visit to the shop: the race of this visit makes the third, which opens the
    // shop, on its dress-up window.
    const std::vector<sCarMaker>& makers = cCarDB::_pInstance->makers;
    ASSERT_FALSE(makers.empty());
    int32_t carId = -1;
    for (size_t c = 0; c < makers.front().cars.size() && carId < 0; ++c)
        if (!makers.front().cars[c].isDisabled())
            carId = int32_t(c);
    ASSERT_GE(carId, 0);
    cPlayerData record;
    record.init();
    record.userId = kUSER;
    std::snprintf(record.name, sizeof record.name, "%s", "VISITOR");
    record.points = kPOINTS;
    record.raceCounter = 2;
    record.shopExecMode = 0;
    cCarSpec spec;
    spec.init();
    spec.carId = uint16_t(carId);
    ASSERT_EQ(record.garage.add(&spec, true), 0);
    record.garage.currentCar = 0;
    writeCard("visit.crd", record);

    Visit visit;
    int garageFrames = 0;
    for (int i = 0; i < kFRAME_LIMIT; ++i) {
        if (visit.garageSeen
            && ((visit.garageLists && visit.previewCarries) || ++garageFrames > kGARAGE_FRAMES))
            break;
        ASSERT_TRUE(frame(app)) << "the program ended at frame " << i << ": " << visit.road;
        watch(app, visit);
    }
    // The card as the session's end wrote it, read while the car database stands (the garage
    // takes only the cars it knows).
    cPlayerData written;
    const bool cardRead = readCard("visit.crd", written);
    app.destroy();

    // The shop sold a part of the car's dress-up list for its price.
    ASSERT_TRUE(visit.bought) << "no purchase in the shop: " << visit.road;
    EXPECT_EQ(visit.window, SUBMENU_DRESS_UP) << "the third race opened the dress-up window";
    EXPECT_NE(visit.partId, 0xFFFF);
    EXPECT_GT(visit.price, 0);
    EXPECT_GE(visit.pointsBefore, kPOINTS) << "the race's points";
    EXPECT_EQ(visit.pointsAfter, visit.pointsBefore - visit.price);
    EXPECT_FALSE(visit.partName.empty());

    // The session's end wrote it onto the card.
    ASSERT_TRUE(cardRead) << "the card file is not a whole image";
    EXPECT_EQ(written.points, visit.pointsBefore - visit.price);
    EXPECT_EQ(written.garage.carCount, 1);
    EXPECT_EQ(written.garage.cars[0].carId, carId);
    EXPECT_TRUE(carries(written.garage.cars[0], visit.partId));
    EXPECT_EQ(written.raceCounter, 0) << "the shop's visit starts the count again";
    EXPECT_EQ(written.shopExecMode, 1);

    // The next visit's garage lists it in the details panel, and its preview car is made with it.
    ASSERT_TRUE(visit.garageSeen) << "the second visit never reached its garage: " << visit.road;
    EXPECT_TRUE(visit.garageLists) << "details panel: " << visit.panelParts;
    EXPECT_TRUE(visit.previewCarries) << "the garage's preview car lacks the part";
}

#else

TEST(CardVisitTest, TheShopsPartIsOnTheCardAndInTheNextVisitsGarage)
{
    GTEST_SKIP() << "keshdaemon, the data generators or the outline fonts are not built";
}

#endif

} // namespace
