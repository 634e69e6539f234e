// The card scenes against the real components: keshdaemon as a second process, the database
// server fake of tools/netfakes on loopback through the real database client, and the panel keys
// and coins through the simulated I/O board and the cabinet's credits. A card is bought, drawn
// out, named, written and printed, then read back on its next insertion; a card without writes
// left is renewed onto a new card and the old one voided.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cabinet/amCredit.h"
#include "cabinet/cCardBackup.h"
#include "cabinet/cCreditAM.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/server/cPlayerDB_C.h"
#include "seq/entry/seqCreateCard.h"
#include "seq/entry/seqUserUpdate.h"
#include "tests/car/HarnessInputs.h"
#include "tests/net/DbTestSupport.h"
#include "tests/player/server/FakeDbServerProcess.h"
#include "tests/seq/entry/RealCardStage.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/screens/cVeloCardInput.h"
#include "ui/screens/cVeloNameEntry.h"

#ifdef RC_NETFAKES_PROGRAM
namespace real_card_purchase_test {

using C = seqCreateCard;
using E = seqUserEntry;
using U = seqUserUpdate;
using K = car_harness::Inputs;
using dbfake::Block;
using real_card::kFRAME;

constexpr uint32_t kNEW_USER = 4242;
constexpr int32_t kCARD_COINS = 2;
// "ＡＡ" in Shift-JIS: the first key of the keyboard decided twice.
constexpr const char* kTYPED_NAME = "\x82\x60\x82\x60";

int fixedRandom()
{
    return 0; // default avatar row 0
}

class RealCardPurchaseTest : public real_card::Stage
{
public:
    void SetUp() override
    {
        Stage::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(server.port, 0) << "the fake database server did not start";
        inputs = std::make_unique<car_harness::Inputs>();
        cUi::pInstance = &inputs->ui();
        amCreditExit();
        _sInterfaceJvsManager::_bUseCredit = true;
        arcade::sCreditSettings prices;
        prices.costCard = kCARD_COINS;
        auto owned = std::make_unique<cCreditAM>(prices);
        credit = owned.get();
        machine->setCredit(std::move(owned));
        credit->setCreditParam();
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        // The cabinet the fake server knows, on the link it serves.
        std::snprintf(machine->_szSerialId, sizeof machine->_szSerialId, "%s", dbtest::kSERIAL);
        wrapper.placeId = dbtest::kPLACE_ID;
        wrapper.serviceAvailable = true;
        ASSERT_EQ(network.loadServerKeys(keyFile.path.c_str()), cServerKeys::kRESULT_OK);
        network.socket._hostEntry.set(INADDR_LOOPBACK, server.port);
        cPlayerDB::_pInstance = &serverDb;
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bStoreOk = true;
        monitor.bDBServerAlive = true;
        C::randomSource = &fixedRandom;
        frame(); // the chutes' first reading is their base
    }
    void TearDown() override
    {
        Stage::TearDown();
        C::randomSource = savedRandom;
        if (files)
            ostrel::FileManager::destroy();
        files = nullptr;
        inputs.reset();
        amCreditExit();
    }

    // One frame: the panel and chutes polled, the credits and the file loads serviced, the
    // layouts and the scenes ticked; the daemon and the server get a moment to answer.
    bool frame(uint8_t keys = 0)
    {
        awaitServer();
        clock += kFRAME;
        inputs->setKeys(keys);
        inputs->poll(clock);
        credit->execute();
        files->execute();
        return Stage::frame();
    }
    // The server answers within the frame it was asked in: a request in flight is waited for on
    // the wall clock before the game clock moves on, so that a loaded machine never runs out the
    // scenes' own server limits.
    void awaitServer()
    {
        if (!running())
            return;
        cJobDesc* job = nullptr;
        if (auto* entry = dynamic_cast<seqUserEntry*>(current))
            job = &entry->serverJob;
        else if (auto* update = dynamic_cast<seqUserUpdate*>(current))
            job = &update->serverJob;
        for (int i = 0; job && i < 10000 && job->isInFlight(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void press(uint8_t keys)
    {
        frame(keys);
        frame();
    }
    void runFor(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms && running(); t += kFRAME)
            frame();
    }
    bool running() { return slot >= 0 && manager.get(slot) != nullptr; }
    void start(cSequence* scene)
    {
        current = scene;
        slot = manager.regist(scene, -1);
        road.clear();
    }
    // The scene's state on its road, from its first tick.
    void note()
    {
        if (current->state >= 0 && (road.empty() || road.back() != current->state))
            road.push_back(current->state);
    }
    std::string roadText() const
    {
        std::string text;
        for (int32_t s : road)
            text += std::to_string(s) + " ";
        return text;
    }
    // Frames until the scene is in `wanted` (true) or has ended (false).
    bool runTo(int32_t wanted, int limit = 6000)
    {
        for (int i = 0; i < limit && running(); ++i) {
            note();
            if (current->state == wanted && current->nextState == wanted)
                return true;
            frame();
        }
        return false;
    }
    // Frames until the scene has ended; its result, or -100 past the limit.
    int32_t finish(int limit = 6000)
    {
        for (int i = 0; i < limit; ++i) {
            if (!running())
                return -100;
            note();
            const int32_t result = current->result;
            if (!frame())
                return result;
        }
        return -100;
    }
    bool settle(cJobDesc& job, int limit = 3000)
    {
        for (int i = 0; i < limit && !entry_support::isJobSettled(job); ++i)
            frame();
        return entry_support::isJobSettled(job);
    }
    // A new session on the same cabinet, as the next player starts one.
    void nextSession()
    {
        session = std::make_unique<cGameSession>();
        cGameSession::_pInstance = session.get();
        session->initialize();
    }
    // The server's record reply: the user block of the player as the card holds it.
    static Block recordReply(uint32_t user, const char* name, uint8_t homeArea)
    {
        Block reply(22);
        reply.w32(4 + 4, user).w8(4 + 12, homeArea).text(4 + 1104, name);
        return reply;
    }
    std::vector<std::string> cardFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cards.path))
            if (entry.path().extension() == ".crd")
                names.push_back(entry.path().filename().string());
        return names;
    }
    std::vector<std::string> prints() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cards.path))
            if (entry.path().extension() == ".pbm")
                names.push_back(entry.path().filename().string());
        return names;
    }
    int32_t saveFailureSlots()
    {
        sCardResidentsArray residents{};
        return machine->getCardBackup()->getQueryResidentsAsSaveFailure(residents);
    }

    dbtest::KeyFile keyFile;
    dbfake::FakeServer server{"dbserver",
                              {"--keys", keyFile.path, "--serial", dbtest::kSERIAL, "--place",
                               std::to_string(dbtest::kPLACE_ID)}};
    Torv_Database_Client network;
    Torv_Database_Client local;
    cPlayerDB_C serverDb{&network, &local};
    std::unique_ptr<car_harness::Inputs> inputs;
    cCreditAM* credit = nullptr;
    ostrel::FileManager* files = nullptr;
    uint32_t clock = 100000;
    cSequence* current = nullptr;
    std::vector<int32_t> road;
    int (*savedRandom)() = C::randomSource;
};

TEST_F(RealCardPurchaseTest, ABoughtCardIsWrittenPrintedAndReadBackIntoAnEqualRecord)
{
    ASSERT_EQ(card->unitEnabled, 1);
    server.reply(0, Block(1).w32(4, kNEW_USER));

    // The purchase: buy chosen, two coins into the chute, one at a time.
    auto* create = new seqCreateCard(&cardJob);
    start(create);
    ASSERT_TRUE(runTo(C::BuyQuestion));
    runFor(600);
    press(K::KEY_LEFT);
    press(K::KEY_START);
    ASSERT_TRUE(runTo(C::CoinPayment));
    runFor(1100);
    inputs->insertCoins(0, 1);
    runFor(500);
    EXPECT_EQ(create->state, C::CoinPayment) << "one coin of two";
    inputs->insertCoins(0, 1);
    // Drawn out of the stock, checked, the card input layout loaded from its file.
    ASSERT_TRUE(runTo(C::Avatar));
    runFor(100);
    press(K::KEY_RIGHT); // the female set
    press(K::KEY_START);
    ASSERT_TRUE(runTo(C::NameEntry));
    ASSERT_NE(create->cardInput, nullptr);
    ASSERT_NE(create->cardInput->nameEntry, nullptr) << "the keyboard's layout is loaded";
    runFor(200);
    press(K::KEY_START); // Ａ
    press(K::KEY_START); // Ａ
    press(K::KEY_LEFT);  // to the last column
    press(K::KEY_UP);    // up to End
    press(K::KEY_START);
    ASSERT_TRUE(runTo(C::HomeArea));
    runFor(100);
    press(K::KEY_DOWN);
    press(K::KEY_START);
    EXPECT_EQ(finish(), C::EXIT_NEW_CARD);
    EXPECT_EQ(road,
              (std::vector<int32_t>{C::Initialize, C::CardExplain, C::BuyQuestion, C::CoinPayment,
                                    C::DrawOut, C::CheckNewCard, C::LoadCardInput, C::Avatar,
                                    C::NameEntry, C::HomeArea, C::End}));
    EXPECT_EQ(credit->getCoins(), 0) << "both coins taken";
    EXPECT_EQ(machine->getBookKeeping()->getCardIssued(), 1);
    const std::vector<std::string> drawn = cardFiles();
    ASSERT_EQ(drawn.size(), 1u) << "one card drawn out of the stock";

    // The update: created on the server, written with the new card's flags and printed.
    ASSERT_TRUE(settle(cardJob)) << "the first write";
    auto* update = new seqUserUpdate(&cardJob);
    start(update);
    EXPECT_EQ(finish(), U::EXIT_STORED);
    EXPECT_EQ(road, (std::vector<int32_t>{U::UpdateDB, U::UpdateCard, U::DelayUpdateOk}));
    ASSERT_TRUE(settle(cardJob)) << "the print";
    const dbfake::Bytes created = server.request(0);
    ASSERT_EQ(created.size(), 192u) << "the create request";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&created[2])), kTYPED_NAME);
    EXPECT_EQ(created[24], uint8_t(C::cabinetHomeArea() + 1)) << "one down from the cabinet's";
    EXPECT_EQ(dbfake::u32(created, 28), uint32_t(card->getCardID()));
    EXPECT_EQ(server.requestCount(), 1);

    // The creation's write of the whole image, then the update's of the first 22 units, neither
    // counted against the writes left.
    std::vector<std::string> writes;
    for (const std::string& line : daemon->commands())
        if (line.compare(0, 8, "cmd 0x85") == 0)
            writes.push_back(line);
    EXPECT_EQ(writes, (std::vector<std::string>{"cmd 0x85 arg 0x00e20000 ret 0x00",
                                                "cmd 0x85 arg 0x00160000 ret 0x00"}));
    sCardFileHeader header;
    std::vector<uint8_t> image;
    ASSERT_TRUE(readCard(drawn[0], &header, &image));
    const uint32_t cardId = uint32_t(card->getCardID());
    EXPECT_EQ(header.cardId, cardId);
    EXPECT_EQ(header.writesLeft, sCardFileHeader::kNEVER_WRITTEN)
        << "a new card's writes are not counted";
    EXPECT_EQ(header.updateStamp, 0u);
    EXPECT_EQ(header.voidMarker, 0);
    uint32_t user = 0;
    std::memcpy(&user, image.data() + 4, 4);
    EXPECT_EQ(user, kNEW_USER) << "the server's user id on the card";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 160)), kTYPED_NAME);

    const std::string printName = "print-" + std::to_string(cardId) + "-1.pbm";
    EXPECT_EQ(prints(), std::vector<std::string>{printName});
    std::ifstream printFile(cards.file(printName), std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(printFile)),
                              std::istreambuf_iterator<char>());
    const std::string pbmHead = "P4\n556 400\n";
    ASSERT_EQ(picture.size(), pbmHead.size() + 400 * 70u);
    EXPECT_EQ(picture.compare(0, pbmHead.size(), pbmHead), 0);
    EXPECT_NE(picture.find_first_not_of('\0', pbmHead.size()), std::string::npos)
        << "the card face has ink";

    const cPlayerData written = *session->getPlayerDataManager()->current;
    EXPECT_EQ(written.userId, kNEW_USER);
    EXPECT_EQ(std::string(written.name), kTYPED_NAME);
    EXPECT_EQ(written.flags & C::kFEMALE_FLAG, C::kFEMALE_FLAG);
    EXPECT_EQ(written.avatar.type, 1);
    for (int i = 0; i < C::kAVATAR_PARTS; ++i)
        EXPECT_EQ(written.avatar.partsId[i], C::default_avatar_parts[3][i]) << "part " << i;
    EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_CREATED);
    EXPECT_TRUE(session->isNewCard());

    // The card given back at the end of the play; the next session reads it back.
    cardJob.reset();
    card->reqEject(&cardJob);
    ASSERT_TRUE(settle(cardJob)) << "the eject";
    EXPECT_EQ(cCardIF::jobResult(&cardJob), 0);
    nextSession();
    server.reply(1, recordReply(kNEW_USER, kTYPED_NAME, written.homeArea));
    auto* entry = new seqUserEntry(&cardJob);
    start(entry);
    ASSERT_TRUE(runTo(E::InsertWait)) << roadText();
    daemon->send("insert " + drawn[0]);
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);
    EXPECT_EQ(road, (std::vector<int32_t>{E::ClearFontCache, E::Initialize, E::InsertWait,
                                          E::ReadCheck, E::GetUserInfo, E::GetUserInfoDone}));
    EXPECT_EQ(dbfake::u32(server.request(1), 4), kNEW_USER) << "the record asked for by its user";

    const cPlayerData& read = *session->getPlayerDataManager()->current;
    EXPECT_EQ(read.userId, written.userId);
    EXPECT_EQ(read.cardId, cardId);
    EXPECT_STREQ(read.name, written.name);
    EXPECT_EQ(read.homeArea, written.homeArea);
    EXPECT_EQ(read.flags & 0xFFFFu, written.flags & 0xFFFFu);
    EXPECT_EQ(read.avatar.type, written.avatar.type);
    for (int i = 0; i < C::kAVATAR_PARTS; ++i)
        EXPECT_EQ(read.avatar.partsId[i], written.avatar.partsId[i]) << "part " << i;
    EXPECT_EQ(std::memcmp(read.avatarItems, written.avatarItems, sizeof read.avatarItems), 0);
    EXPECT_EQ(read.avatarItemValue1, written.avatarItemValue1);
    EXPECT_EQ(session->getCardMode(), cGameSession::CARD_MODE_IN_PLAY);
    EXPECT_FALSE(session->isNewCard());
    EXPECT_EQ(std::memcmp(session->getPlayerDataManager()->image, image.data(), image.size()), 0)
        << "the image read is the one written";
}

TEST_F(RealCardPurchaseTest, ACardWithoutWritesLeftIsRenewedOntoANewCardAndVoided)
{
    cVeloEffect::resetSetterMisses();
    ASSERT_EQ(card->unitEnabled, 1);
    putCard("old.crd", "OLDTIMER", uint16_t(cardunit::kWRITES_LEFT_BASE)); // none left
    sCardFileHeader before;
    std::vector<uint8_t> oldImage;
    ASSERT_TRUE(readCard("old.crd", &before, &oldImage));
    server.reply(0, recordReply(real_card::kUSER, "OLDTIMER", 2));
    server.reply(1, Block(1));
    server.reply(2, recordReply(real_card::kUSER, "OLDTIMER", 2));

    auto* entry = new seqUserEntry(&cardJob);
    start(entry);
    ASSERT_TRUE(runTo(E::InsertWait)) << roadText();
    daemon->send("insert old.crd");
    ASSERT_TRUE(runTo(E::RenewCardExplain));
    runFor(100);
    press(K::KEY_START);
    ASSERT_TRUE(runTo(E::RenewCardSelect));
    runFor(100);
    press(K::KEY_LEFT);
    press(K::KEY_START);
    ASSERT_TRUE(runTo(E::RenewCardPayment));
    runFor(1500);
    inputs->insertCoins(0, kCARD_COINS);
    ASSERT_TRUE(runTo(E::RenewCardNotify));
    runFor(100);
    press(K::KEY_START);
    EXPECT_EQ(finish(), E::EXIT_CARD_PLAY);

    std::vector<int32_t> renewal;
    bool on = false;
    for (int32_t s : road) {
        on = on || s == E::RenewCardCheckDB;
        if (on)
            renewal.push_back(s);
    }
    EXPECT_EQ(renewal,
              (std::vector<int32_t>{E::RenewCardCheckDB, E::RenewCardEntry, E::RenewCardExplain,
                                    E::RenewCardSelect, E::RenewCardPayment, E::RenewCardSetup,
                                    E::RenewCardSetupEject, E::RenewCardCopyEntry,
                                    E::RenewCardCopyRead, E::RenewCardCopyWrite, E::RenewCardNotify,
                                    E::GetUserInfo, E::GetUserInfoDone}));
    EXPECT_EQ(credit->getCoins(), 0) << "the renewal's coins taken";

    // The old card: voided, its image as it was.
    sCardFileHeader old;
    std::vector<uint8_t> oldAfter;
    ASSERT_TRUE(readCard("old.crd", &old, &oldAfter));
    EXPECT_NE(old.voidMarker, 0) << "the old card is void";
    EXPECT_EQ(old.cardId, real_card::kCARD);
    EXPECT_EQ(oldAfter, oldImage);
    // The new card: drawn out of the stock, the old card's player written onto it.
    const std::vector<std::string> held = cardFiles();
    ASSERT_EQ(held.size(), 2u);
    const std::string fresh = held[0] == "old.crd" ? held[1] : held[0];
    sCardFileHeader header;
    std::vector<uint8_t> image;
    ASSERT_TRUE(readCard(fresh, &header, &image));
    const uint32_t newCard = uint32_t(card->getCardID());
    EXPECT_EQ(header.cardId, newCard);
    EXPECT_NE(newCard, real_card::kCARD);
    EXPECT_EQ(header.voidMarker, 0);
    EXPECT_EQ(std::memcmp(image.data() + 4, oldImage.data() + 4, 4), 0) << "the user id";
    EXPECT_EQ(std::memcmp(image.data() + 160, oldImage.data() + 160, 14), 0) << "the name";
    // The server told which card replaced which.
    const dbfake::Bytes inherit = server.request(1);
    ASSERT_GE(inherit.size(), 12u);
    EXPECT_EQ(dbfake::u16(inherit, 0), 25u);
    EXPECT_EQ(dbfake::u32(inherit, 4), real_card::kUSER);
    EXPECT_EQ(dbfake::u32(inherit, 8), real_card::kCARD);
    EXPECT_EQ(server.requestCount(), 3);

    const cPlayerData& record = *session->getPlayerDataManager()->current;
    EXPECT_EQ(record.userId, real_card::kUSER);
    EXPECT_EQ(record.cardId, newCard);
    EXPECT_STREQ(record.name, "OLDTIMER");
    EXPECT_EQ(saveFailureSlots(), 0)
        << "the old image left the store once the new card was written";
    EXPECT_EQ(machine->getBookKeeping()->getCardIssued(), 1);
    // The renewal panel's choice text and coin counter reach their modules.
    std::string misses;
    for (const std::string& m : cVeloEffect::getSetterMisses())
        misses += "\n  " + m;
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0) << "setter misses:" << misses;
}

} // namespace real_card_purchase_test
#endif
