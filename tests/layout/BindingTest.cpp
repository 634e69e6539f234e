// The layout system binding without GL: what start-up makes and shut-down takes away, the scene
// manager and font manager tables with their enable bytes around the trunk drawing, the
// text-table registry, the module types, the adaptor switches and the blend conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/morvane/Serializer.h"
#include "core/nuvoset/Platform.h"
#include "engine/render/sFix.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "layout/NuvoVelotraSystem.h"
#include "layout/SarithTextTable.h"
#include "layout/VlkBase.h"
#include "layout/VlkDataInst.h"
#include "layout/ZrChunk.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvBlend.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvSarithFont.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrBase.h"
#include "text/sFontManager.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/layoutgen/LayoutGenResource.h"

namespace bindingtest {
namespace {

using sarith_text_table_morvane::SarithTextTable;

// Filled by recordDiagnosis and emptied in SetUp, so a test sees the messages raised since its own
// start. It sits at namespace scope because the handler is a plain function that receives no
// context pointer.
std::vector<std::string> g_diagnoses;
void recordDiagnosis(nuvo::ErrorLevel, const char* message)
{
    // A null message is stored as an empty string, since building a std::string from a null
    // pointer is undefined. The entry still counts as one diagnosis.
    g_diagnoses.push_back(message ? message : "");
}

// A font manager that counts the frames it was asked to draw text in.
class CountingFontManager : public _sFontManager
{
public:
    CountingFontManager() { initialize(1, 16); }
    ~CountingFontManager() override { terminate(); }
    // Pretends a text was laid out this frame, so that draw reaches drawFonts.
    void layOut() { ulStringUsed = 1; }
    // Counts the call in place of drawing. The count is not reset between frames, so an enabled
    // entry reads 1 after one frame and 2 after two.
    void drawFonts() override { ++draws; }
    int draws = 0;
};

constexpr uint32_t kMainId = 12;
// The ids differ from the entry numbers and from the camera numbers: with the default manager in
// entry 0, entry 1 holds id 4, entry 2 id 3 and entry 3 id 5. Enable bytes and environments are
// looked up by id, getSceneManager and getFontManager by entry, so mixing the two up shows in the
// tests.
constexpr uint32_t kHudIds[3] = {4, 3, 5};

// Holds a default scene manager and three more, all ready to draw, and at most one system made by
// start(). The system keeps pointers to these managers, so it has to be gone before they are
// terminated.
class Binding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The setter hands back the handler it replaces, and TearDown puts that one back, so
        // messages of later tests do not land in this list.
        m_previousHandler = nuvo::Platform::setDiagnosisHandler(recordDiagnosis);
        g_diagnoses.clear();
        // The primitive buffers are made before any manager and released after all of them in
        // TearDown.
        _sPrimitive::initializeWorkBuffer(1 << 16, 256);
        scenePacket::rewind();
        ASSERT_TRUE(m_main.initialize(kMainId));
        ASSERT_TRUE(m_main.createPacketList(16));
        // A manager without a camera never begins its packet list.
        m_camera.vEye = {0, 0, 10};
        m_camera.vTarget = {0, 0, 0};
        m_camera.setLookAt();
        m_main.attachCamera(&m_camera);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(m_hud[i].initialize(kHudIds[i]));
            ASSERT_TRUE(m_hud[i].createPacketList(16));
            // All four managers share the one camera, so each of them is able to begin its packet
            // list. A list that was not begun therefore comes from the enable bytes or the tables
            // under test and not from the setup.
            m_hud[i].attachCamera(&m_camera);
        }
    }

    // The order mirrors SetUp backwards: first the system that points at the managers, then the
    // managers, then the work buffer, and last the process-wide values. destroy() copes with a
    // test that has already destroyed its system.
    void TearDown() override
    {
        destroy();
        m_main.terminate();
        for (auto& hud : m_hud)
            hud.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        _sMatrixStack::initialize();
        // These settings are statics that outlive a system. The switches test leaves 3, false,
        // 2048 and 7 in them, and its own opening expectations of true, 512 and 2 hold because
        // they are put back here.
        OvEnv::_cameraResourceIndex = 0;
        OvEnv::_bAutoAttachCamera = true;
        OvEnv::_particleVtxBufSize = OvEnv::kDEFAULT_PARTICLE_VERTICES;
        VlkSetColorPalleteMax(2);
        nuvo::Platform::setDiagnosisHandler(m_previousHandler);
    }

    // Stores the new system in m_system without looking at what was there, so a test that starts
    // several in a row must call destroy() between them. With withMain false the system gets a
    // null default manager and its tables start empty.
    NuvoVelotraSystem* start(unsigned long objectCount = 4096, _sFontManager* font = nullptr,
                             bool withMain = true)
    {
        m_system =
            NuvoVelotraSystem::initialize(1, withMain ? &m_main : nullptr, font, objectCount);
        return m_system;
    }

    // Clears the static instance only when it still names this system, so the instance pointer of
    // another system is left alone. Deleting null does nothing, which allows a second call from
    // TearDown after a test has called it itself.
    void destroy()
    {
        if (NuvoVelotraSystem::_pInstance == m_system)
            NuvoVelotraSystem::_pInstance = nullptr;
        delete m_system;
        m_system = nullptr;
    }

    // The game's start-up: the default manager, then three more with their numbers 1 to 3.
    void addHuds(_sFontManager* font)
    {
        // Expects the default manager in entry 0, so m_hud[i] lands in entry i + 1 and also gets
        // camera number i + 1. A failing ASSERT leaves just this helper; the calling test goes on.
        for (uint32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(m_system->addSceneManager(&m_hud[i], font, false, i + 1));
    }

    // Declared before the managers, so it is destroyed after them: members are destroyed in
    // reverse order and the managers have this camera attached.
    _sCamera m_camera;
    _sSceneManager m_main;
    _sSceneManager m_hud[3];
    // Owned by the fixture and released by destroy(); null while no system made by start() exists.
    NuvoVelotraSystem* m_system = nullptr;
    nuvo::DiagnosisHandler m_previousHandler = nullptr;
};

// ---- Start-up and shut-down ----

TEST_F(Binding, StartUpMakesTheRuntimeStateAndShutDownTakesItAway)
{
    CountingFontManager font;
    NuvoVelotraSystem* system = start(4096, &font);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(NuvoVelotraSystem::_pInstance, system);
    EXPECT_EQ(OvContainer::_deleteListSize, 4096u);
    EXPECT_EQ(_gpVlkInit, 1u);
    ASSERT_NE(system->getHeap(), nullptr);
    EXPECT_EQ(_gpVlkHeap, system->getHeap());
    EXPECT_EQ(system->getHeap()->GetId(), 1u);
    EXPECT_EQ(VlkGetRuntimeMode(), 0u);
    ASSERT_NE(system->getMomentumServer(), nullptr);
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), system->getMomentumServer());
    EXPECT_NE(morvane::Serializer::getHandlerByExtension("ztd"), nullptr);
    EXPECT_NE(OvEnv::g_pSceneDatabaseMap, nullptr);

    EXPECT_EQ(system->getSceneManagerCount(), 1u);
    EXPECT_EQ(system->getDefaultSceneManagerId(), kMainId);
    EXPECT_EQ(system->getSceneManager(0), &m_main);
    EXPECT_EQ(system->getFontManager(0), &font);
    // Environments are found by the scene manager's id, here 12, although the manager sits in
    // entry 0.
    OvEnv* env = OvEnv::get(kMainId);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(OvEnv::_defaultID, kMainId);
    EXPECT_EQ(g_pEnv, env);
    EXPECT_EQ(env->GetFontManager(), &font);
    // Every byte starts at 1, also for ids that no manager has yet. A manager added later is
    // therefore enabled without a further call.
    for (uint32_t id = 0; id < NuvoVelotraSystem::kSCENE_MANAGER_MAX; ++id)
        EXPECT_EQ(system->getEnableTable()[id], 1u) << id;

    // A runtime object given up before shut-down does not outlive it.
    (new OvTexture(nullptr, false))->Destroy();
    // Destroy lists the object instead of freeing it at once. Without this check the zero expected
    // after the shut-down would also hold if nothing had ever been listed.
    ASSERT_EQ(OvContainer::GetListedCount(), 1u);
    // Called in the body so that the checks below see the state after shut-down, and while the
    // local font manager, which the system points at, still exists.
    destroy();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    EXPECT_EQ(OvContainer::_deleteListSize, 0u);
    EXPECT_EQ(OvEnv::get(kMainId), nullptr);
    EXPECT_EQ(g_pEnv, nullptr);
    EXPECT_EQ(_gpVlkInit, 0u);
    EXPECT_EQ(_gpVlkHeap, nullptr);
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), nullptr)
        << "no default left pointing at freed memory";
    EXPECT_EQ(morvane::Serializer::getHandlerByExtension("ztd"), nullptr);
    EXPECT_EQ(OvEnv::g_pSceneDatabaseMap, nullptr);
}

// Each row starts a system with one object count and reads the size the deletion list got.
TEST_F(Binding, TheObjectCountSizesTheDeletionList)
{
    struct Row
    {
        unsigned long count;
        uint32_t slots;
    };
    // All bits set asks for the default of 512 slots. The value is tried both as 32 bits and as a
    // full unsigned long, which differ where long has 64 bits. The row 513 shows that 512 is no
    // upper limit: other counts are taken as they are.
    const Row rows[] = {{0xFFFFFFFFul, 512}, {~0ul, 512}, {4096, 4096}, {1, 1}, {513, 513}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        start(r.count);
        EXPECT_EQ(OvContainer::_deleteListSize, r.slots);
        destroy();
    }
}

TEST_F(Binding, WithoutADefaultManagerNoEnvironmentIsMade)
{
    NuvoVelotraSystem* system = start(64, nullptr, false);
    EXPECT_EQ(system->getSceneManagerCount(), 0u);
    EXPECT_EQ(system->getSceneManager(0), nullptr);
    EXPECT_EQ(OvEnv::get(kMainId), nullptr);
    // The brackets have to run over an empty table too. The fixture's main manager was set up but
    // not handed to the system, so its list stays unbegun.
    system->preTrunkDraw();
    system->postTrunkDraw();
    EXPECT_FALSE(m_main.isBeginPacketList());
}

TEST_F(Binding, ASecondSystemReplacesTheInstanceAndLeavesTheFirstsRegistryTheDefault)
{
    NuvoVelotraSystem* first = start(64);
    // Held in a local because m_system already owns the first one; TearDown would not find it, so
    // the test deletes it itself.
    NuvoVelotraSystem* second = NuvoVelotraSystem::initialize(1, nullptr, nullptr, 64);
    EXPECT_EQ(NuvoVelotraSystem::_pInstance, second);
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), first->getMomentumServer());
    // After this the test points _pInstance back at the first system. destroy() clears the pointer
    // only on a match with m_system, so the reset is what leaves it null after TearDown.
    delete second;
    EXPECT_EQ(_vlkGetDefaultMomentumServer(), first->getMomentumServer())
        << "the second system's shut-down leaves the first's default alone";
    // The second shut-down ended the shared runtime state; the first still owns its objects.
    NuvoVelotraSystem::_pInstance = first;
}

// ---- Scene managers ----

TEST_F(Binding, AddedManagersGetEntriesEnvironmentsAndCameraGroups)
{
    CountingFontManager font;
    NuvoVelotraSystem* system = start();
    addHuds(&font);
    EXPECT_EQ(system->getSceneManagerCount(), 4u);
    EXPECT_EQ(system->getDefaultSceneManagerId(), kMainId) << "none added as default";
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kHudIds[i]);
        EXPECT_EQ(system->getSceneManager(i + 1), &m_hud[i]);
        EXPECT_EQ(system->getFontManager(i + 1), &font);
        OvEnv* env = OvEnv::get(kHudIds[i]);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->GetFontManager(), &font);
        // This table leads from a camera number to a manager id: 1 to 4, 2 to 3 and 3 to 5. The
        // per-pixel switch takes the same camera numbers.
        EXPECT_EQ(OvEnv::_cameraID2SceneManIDTable[i + 1], kHudIds[i]);
    }
    EXPECT_EQ(system->getFontManager(0), nullptr) << "the default was started without one";
    // The size of the table is the first index past its end. It gives null like an empty entry
    // does, so a caller cannot tell the two apart.
    EXPECT_EQ(system->getSceneManager(NuvoVelotraSystem::kSCENE_MANAGER_MAX), nullptr);
    EXPECT_EQ(system->getFontManager(1000), nullptr);

    // A null manager is refused before it takes an entry: the count stays at 4 and a diagnosis is
    // raised.
    EXPECT_FALSE(system->addSceneManager(nullptr, &font, false, 9));
    EXPECT_EQ(system->getSceneManagerCount(), 4u);
    EXPECT_FALSE(g_diagnoses.empty());
}

TEST_F(Binding, AManagerAddedAsDefaultBecomesTheDefaultId)
{
    // Started without a default, so the manager added next takes entry 0. Being added as default,
    // it sets the id in the system and the one the environments share, both to 3.
    NuvoVelotraSystem* system = start(64, nullptr, false);
    ASSERT_TRUE(system->addSceneManager(&m_hud[1], nullptr, true, 0));
    EXPECT_EQ(system->getDefaultSceneManagerId(), kHudIds[1]);
    EXPECT_EQ(OvEnv::_defaultID, kHudIds[1]);
    EXPECT_EQ(system->getFontManager(0), nullptr);
}

TEST_F(Binding, TheTableTakesFortyEightEntriesAndRefusesMore)
{
    // The default manager fills entry 0, so the loop adds 47 more to reach 48.
    NuvoVelotraSystem* system = start();
    // The same manager again only fills entries: its environment exists already.
    for (uint32_t i = 1; i < NuvoVelotraSystem::kSCENE_MANAGER_MAX; ++i)
        ASSERT_TRUE(system->addSceneManager(&m_hud[0], nullptr, false, 0)) << i;
    EXPECT_EQ(system->getSceneManagerCount(), NuvoVelotraSystem::kSCENE_MANAGER_MAX);
    // Emptied so that the message found below must come from the refused call.
    g_diagnoses.clear();
    // Uses a manager that has not been added so far. Its id has no environment yet, which lets the
    // check below show that a refusal happens before an environment is made.
    EXPECT_FALSE(system->addSceneManager(&m_hud[1], nullptr, false, 0));
    EXPECT_EQ(system->getSceneManagerCount(), NuvoVelotraSystem::kSCENE_MANAGER_MAX);
    EXPECT_EQ(OvEnv::get(kHudIds[1]), nullptr);
    ASSERT_FALSE(g_diagnoses.empty());
    EXPECT_NE(g_diagnoses.back().find("[Vlk][Err]"), std::string::npos);
}

TEST_F(Binding, ARemovedManagerIsEmptiedInBothTablesAndSkipped)
{
    CountingFontManager font;
    NuvoVelotraSystem* system = start(64, &font);
    addHuds(&font);
    // The same manager in a second entry goes with the first.
    ASSERT_TRUE(system->addSceneManager(&m_hud[0], &font, false, 0));
    // Removal goes by id and empties every entry with it: id 4 sits in entries 1 and 4. The
    // entries are nulled and not closed up, so the other managers keep their indices.
    system->removeSceneManager(kHudIds[0]);
    EXPECT_EQ(system->getSceneManagerCount(), 5u) << "the count never decreases";
    EXPECT_EQ(system->getSceneManager(1), nullptr);
    EXPECT_EQ(system->getFontManager(1), nullptr);
    EXPECT_EQ(system->getSceneManager(4), nullptr);
    EXPECT_EQ(system->getSceneManager(2), &m_hud[1]);
    OvEnv* env = OvEnv::get(kHudIds[0]);
    // The environment itself stays registered after the removal; what goes is its pointers to the
    // scene manager and the font manager.
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetSceneManager(), nullptr);
    EXPECT_EQ(env->GetFontManager(), nullptr);

    system->preTrunkDraw();
    EXPECT_FALSE(m_hud[0].isBeginPacketList());
    EXPECT_TRUE(m_hud[1].isBeginPacketList());
    font.layOut();
    system->postTrunkDraw();
    EXPECT_EQ(font.draws, 1) << "drawn once, for the first entry with it";
    // Neither number is the id of a manager, and both lie beyond the 48 enable bytes. The call
    // must leave the remaining entries as they are.
    system->removeSceneManager(99);
    system->removeSceneManager(~0ul);
    EXPECT_EQ(system->getSceneManager(3), &m_hud[2]);
}

// ---- Trunk drawing brackets ----

TEST_F(Binding, EnableBytesChooseWhichManagersBeginAndDrawText)
{
    struct Row
    {
        const char* name;
        // Ids, not entry numbers. Id 3 belongs to m_hud[1] in entry 2, so the row with {3} expects
        // its false and its 0 in the third column.
        std::vector<uint32_t> disabled;
        bool begun[4];    // main, then the three others
        int textDraws[4]; // font manager of each entry
    };
    const Row rows[] = {
        {"all enabled", {}, {true, true, true, true}, {1, 1, 1, 1}},
        {"one disabled", {3}, {true, true, false, true}, {1, 1, 0, 1}},
        {"the default disabled", {kMainId}, {false, true, true, true}, {0, 1, 1, 1}},
        {"all disabled", {kMainId, 3, 4, 5}, {false, false, false, false}, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // One font manager for each entry, so a count tells which entry drew. They are made anew
        // for each row, which starts the counts at 0, and destroy() at the end of the row runs
        // before they go out of scope.
        CountingFontManager fonts[4];
        NuvoVelotraSystem* system = start(64, &fonts[0]);
        for (uint32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(system->addSceneManager(&m_hud[i], &fonts[i + 1], false, i + 1));
        // Nothing has to be enabled again afterwards: each row has its own system, and a new
        // system starts with all bytes at 1.
        for (uint32_t id : r.disabled)
            system->setSceneManagerEnable(id, false);
        for (uint32_t id : r.disabled)
            EXPECT_FALSE(system->isSceneManagerEnable(id));

        // A runtime object given up this frame: freed by the second bracket's end whatever the
        // enable bytes say.
        (new OvTexture(nullptr, false))->Destroy();
        _sSceneManager* managers[4] = {&m_main, &m_hud[0], &m_hud[1], &m_hud[2]};
        // Two frames, because a listed object needs two brackets to be freed, and because the
        // second frame shows that the enable bytes hold beyond the first.
        for (int frame = 0; frame < 2; ++frame) {
            for (auto& font : fonts)
                font.layOut();
            system->preTrunkDraw();
            for (int m = 0; m < 4; ++m)
                EXPECT_EQ(managers[m]->isBeginPacketList(), r.begun[m]) << m;
            system->postTrunkDraw();
            // Draw counts add up over the frames: an enabled entry has 1 after the first and 2
            // after the second, a disabled one 0 after both.
            for (int m = 0; m < 4; ++m)
                EXPECT_EQ(fonts[m].draws, r.textDraws[m] * (frame + 1)) << m;
            // Takes the lists back to the state before a begin. Otherwise the lists begun in the
            // first frame would still read as begun in the second, whatever preTrunkDraw did.
            for (auto* manager : managers)
                manager->initializePacketList();
        }
        EXPECT_EQ(OvContainer::GetListedCount(), 0u);
        destroy();
    }
}

TEST_F(Binding, AnAlreadyBegunPacketListIsNotBegunAgain)
{
    NuvoVelotraSystem* system = start(64);
    m_main.beginPacketList();
    ASSERT_TRUE(system->getSceneManager(0) == &m_main);
    // Something queued before the bracket survives it: a second begin would empty the list.
    m_main.addCallBack(
        _sSceneManager::kCALLBACK_2D, [](void*) {}, nullptr);
    const uint32_t queued = m_main.getPacketNumber();
    // With an empty list the comparison after the bracket would hold even if the list had been
    // begun a second time.
    ASSERT_GT(queued, 0u);
    system->preTrunkDraw();
    EXPECT_EQ(m_main.getPacketNumber(), queued);
}

TEST_F(Binding, EnableBytesOutsideTheTableAreIgnored)
{
    NuvoVelotraSystem* system = start(64);
    // Id 48 is the first past the table. The loop below reads all 48 bytes to show that neither
    // call wrote to one of them.
    system->setSceneManagerEnable(NuvoVelotraSystem::kSCENE_MANAGER_MAX, false);
    system->setSceneManagerEnable(~0ul, false);
    // An id outside the table reads as enabled, although it was just set to false: the setter
    // drops the write and the getter falls back to true.
    EXPECT_TRUE(system->isSceneManagerEnable(NuvoVelotraSystem::kSCENE_MANAGER_MAX));
    for (uint32_t id = 0; id < NuvoVelotraSystem::kSCENE_MANAGER_MAX; ++id)
        EXPECT_EQ(system->getEnableTable()[id], 1u) << id;
    system->getEnableTable()[kMainId] = 0; // the host writes the bytes directly too
    EXPECT_FALSE(system->isSceneManagerEnable(kMainId));
    system->preTrunkDraw();
    // The 0 written straight into the table counts just like a call of setSceneManagerEnable,
    // since getEnableTable hands out the bytes the bracket reads.
    EXPECT_FALSE(m_main.isBeginPacketList());
}

// ---- Text tables ----

class TextTables : public Binding
{
protected:
    // The tables are unlinked while the system and its map still exist. The base version has to be
    // called by name, because this override takes its place.
    void TearDown() override
    {
        for (SarithTextTable* table : m_tables)
            table->unlink();
        Binding::TearDown();
    }
    // A null name leaves the name of the table unset, which is the case of the unnamed table. Each
    // table is noted in m_tables and unlinked once in TearDown, so a test must not unlink it as
    // well.
    SarithTextTable* table(const char* name)
    {
        SarithTextTable* t = SarithTextTable::_create();
        if (name)
            t->_strName.set(name);
        m_tables.push_back(t);
        return t;
    }
    std::vector<SarithTextTable*> m_tables;
};

TEST_F(TextTables, KeysAreTheNameAndTheDataInstance)
{
    NuvoVelotraSystem* system = start(64);
    // No data instance lies at these addresses. In this registry the instance is part of the key
    // by its address alone.
    auto* instA = reinterpret_cast<VlkDataInst*>(uintptr_t(0x1000));
    auto* instB = reinterpret_cast<VlkDataInst*>(uintptr_t(0x2000));
    SarithTextTable* menu = table("menu");
    SarithTextTable* menuAgain = table("menu");
    SarithTextTable* unnamed = table(nullptr);

    // Six calls make three entries: "menu" under A, "menu" under B and the empty name under A. The
    // second "menu" under A finds its key taken, the repeated one changes nothing, and the null
    // table is ignored.
    system->addSarithTextTable(instA, menu);
    system->addSarithTextTable(instA, menuAgain);
    system->addSarithTextTable(instA, menu);
    system->addSarithTextTable(instB, menuAgain);
    system->addSarithTextTable(instA, unnamed);
    system->addSarithTextTable(instA, nullptr);

    struct Row
    {
        const char* name;
        VlkDataInst* inst;
        SarithTextTable* want;
    };
    // Names must match in full, so neither the shorter "men" nor the longer "menu2" finds "menu".
    // A null instance is a key value like any other and does not stand for all instances.
    const Row rows[] = {
        {"menu", instA, menu},      // the first registration stays
        {"menu", instB, menuAgain}, // the same name under another instance
        {"", instA, unnamed},       // a table without a name
        {nullptr, instA, unnamed},  // a null name is the empty one
        {"", instB, nullptr},       {"men", instA, nullptr},
        {"menu2", instA, nullptr},  {"menu", nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << (r.name ? r.name : "(null)") << " " << r.inst);
        EXPECT_EQ(system->getSarithTextTable(r.name, r.inst), r.want);
    }
    EXPECT_EQ(system->getTextTableMap().size(), 3u);

    system->removeSarithTextTable("absent", instA);
    system->removeSarithTextTable("menu", nullptr);
    EXPECT_EQ(system->getTextTableMap().size(), 3u) << "absent keys change nothing";
    // Takes away the pair of name and instance and nothing else: the count goes from 3 to 2 and
    // "menu" under B is still found.
    system->removeSarithTextTable("menu", instA);
    EXPECT_EQ(system->getSarithTextTable("menu", instA), nullptr);
    EXPECT_EQ(system->getSarithTextTable("menu", instB), menuAgain);
    EXPECT_EQ(system->getTextTableMap().size(), 2u);
}

TEST_F(TextTables, KeysAreOrderedByteWiseByNameThenByInstance)
{
    NuvoVelotraSystem* system = start(64);
    auto* low = reinterpret_cast<VlkDataInst*>(uintptr_t(0x1000));
    auto* high = reinterpret_cast<VlkDataInst*>(uintptr_t(0x2000));
    // Registered out of order on purpose of the comparison: "ab" under the higher address comes
    // first here but must be listed after "ab" under the lower one.
    system->addSarithTextTable(high, table("ab"));
    system->addSarithTextTable(low, table("b"));
    // The escape ends at z, which is no hex digit, so the name is two bytes long. Compared as
    // signed char, 0xC0 would be negative and sort before "a"; the expected order needs unsigned
    // bytes.
    system->addSarithTextTable(low, table("\xC0z"));
    system->addSarithTextTable(low, table("ab"));
    system->addSarithTextTable(low, table("a"));
    std::vector<std::string> order;
    for (const auto& entry : system->getTextTableMap())
        order.push_back(entry.first.name + (entry.first.inst == low ? "/low" : "/high"));
    const std::vector<std::string> want = {"a/low", "ab/low", "ab/high", "b/low", "\xC0z/low"};
    EXPECT_EQ(order, want) << "a prefix first, bytes above 0x7F after ASCII";
}

TEST_F(TextTables, ClearingContentsEmptiesTheUserDataOfOneInstanceOnly)
{
    NuvoVelotraSystem* system = start(64);
    auto* instA = reinterpret_cast<VlkDataInst*>(uintptr_t(0x1000));
    auto* instB = reinterpret_cast<VlkDataInst*>(uintptr_t(0x2000));
    SarithTextTable* a = table("a");
    SarithTextTable* b = table("b");
    auto* trunk = reinterpret_cast<const _vlkTrunkStatus*>(uintptr_t(0x40));
    _sFontDef::Variant values[2] = {};
    // Both tables get values for the same trunk pointer. Each keeps them in its own maps, so
    // emptying one table must not reach the other.
    a->setUserData(trunk, values, 2);
    b->setUserData(trunk, values, 2);
    system->addSarithTextTable(instA, a);
    system->addSarithTextTable(instB, b);

    system->clearSarithTextTableContents(instA);
    ASSERT_NE(a->_mapUserData, nullptr);
    ASSERT_NE(a->_mapUserDataCount, nullptr) << "the maps themselves stay";
    EXPECT_TRUE(a->_mapUserData->empty());
    EXPECT_TRUE(a->_mapUserDataCount->empty());
    EXPECT_EQ(b->_mapUserData->size(), 1u);
    EXPECT_EQ(b->_mapUserDataCount->size(), 1u);
    EXPECT_EQ(system->getTextTableMap().size(), 2u) << "the entries stay";
    // A null instance matches no entry here; it does not mean every instance, so the values of b
    // stay.
    system->clearSarithTextTableContents(nullptr);
    EXPECT_EQ(b->_mapUserData->size(), 1u);
}

TEST_F(TextTables, DataInstancesRegisterTheirTablesWhileAttachedOnly)
{
    NuvoVelotraSystem* system = start(64);
    layoutgen::TextTableDesc menu = layoutgen::basicTextTable();
    menu.name = "menu";
    layoutgen::TextTableDesc other = layoutgen::basicTextTable();
    other.name = "other";
    // The same name twice in one layout: the first table keeps the key.
    const std::vector<layoutgen::ResourceDesc> resources = {
        {"menu", layoutgen::textTableStream(menu), 100},
        {"menu", layoutgen::textTableStream(menu), 101},
        {"other", layoutgen::textTableStream(other), 102},
    };
    const layoutgen::Bytes bytes = layoutgen::writeVlr(resources);
    // The image goes into 32-bit words because a byte vector does not promise the alignment a
    // chunk pointer needs. The size is rounded up: 10 bytes take (10 + 3) / 4 = 3 words.
    // AttachResource still gets the exact byte count.
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    // Each instance attaches its own copy of the image. Both buffers are declared before the
    // instances and so outlive them.
    std::vector<uint32_t> copy = words;
    auto* chunk = reinterpret_cast<ZrChunk*>(words.data());
    auto* chunkB = reinterpret_cast<ZrChunk*>(copy.data());

    VlkDataInst a(nullptr, 0, false);
    VlkDataInst b(nullptr, 0, false);
    ASSERT_EQ(a.AttachResource(chunk, bytes.size(), 0), 1u);
    ASSERT_EQ(b.AttachResource(chunkB, bytes.size(), 0), 1u);
    // Three resources give two keys for each instance, as the second "menu" finds its key taken: 2
    // + 2 = 4.
    EXPECT_EQ(system->getTextTableMap().size(), 4u);
    // Goes by way of OvContainer, so that the last step is a downcast within the class hierarchy
    // and not a reinterpretation of the raw resource pointer.
    auto tableOf = [](VlkDataInst& inst, uint32_t slot) {
        return static_cast<OvSarithFont*>(static_cast<OvContainer*>(inst.GetResourcePtr(slot)))
            ->GetTextTable();
    };
    EXPECT_EQ(system->getSarithTextTable("menu", &a), tableOf(a, 0));
    // Slot 2, since slot 1 holds the second "menu", whose table got no key.
    EXPECT_EQ(system->getSarithTextTable("other", &a), tableOf(a, 2));
    EXPECT_EQ(system->getSarithTextTable("menu", &b), tableOf(b, 0));

    // Both keys of a go at once. The table of the second "menu" does not move up into the freed
    // key.
    EXPECT_EQ(a.DetachResource(0, 1), 1);
    EXPECT_EQ(system->getSarithTextTable("menu", &a), nullptr);
    EXPECT_EQ(system->getSarithTextTable("other", &a), nullptr);
    EXPECT_EQ(system->getTextTableMap().size(), 2u) << "b's entries stay";
    EXPECT_NE(system->getSarithTextTable("menu", &b), nullptr);
    b.DetachResource(0, 1);
    EXPECT_TRUE(system->getTextTableMap().empty());
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
}

// ---- Module types ----

TEST_F(Binding, TheLibraryModulesRegisterAtStartAndHostTypesBesideThem)
{
    NuvoVelotraSystem* system = start(64);
    uint32_t rows = 0;
    const VlkMomentumTableRow* table = VlkGetLibraryMomentumTable(&rows);
    // With no rows the loop below would pass without checking anything.
    ASSERT_GT(rows, 0u);
    for (uint32_t i = 0; i < rows; ++i)
        EXPECT_EQ(system->getMomentumServer()->_GetMomentumSetup(table[i].id), table[i].setUp)
            << "registered by the binding's start: " << table[i].id;
    // On a server that starts empty, the result equals the number of rows in the library table. A
    // null server registers nothing and gives 0.
    VlkMomServer fresh;
    EXPECT_EQ(NuvoVelotraSystem::initializeMomentums(&fresh), rows);
    EXPECT_EQ(NuvoVelotraSystem::initializeMomentums(nullptr), 0u);

    VlkMomServer* server = system->getMomentumServer();
    layoutgen::registerTestModules(server);
    EXPECT_NE(server->_GetMomentumSetup(layoutgen::kRECORDING_MOM_ID), nullptr);
    EXPECT_EQ(system->initializeMomentums(), 0u);
    EXPECT_NE(server->_GetMomentumSetup(layoutgen::kRECORDING_MOM_ID), nullptr)
        << "host types stay registered";
    EXPECT_EQ(server->_GetMomentumSetup(1999), nullptr);
}

// ---- Switches ----

TEST_F(Binding, AdaptorSwitchesGoToTheirEnvironmentsAndGlobals)
{
    NuvoVelotraSystem* system = start(64);
    addHuds(nullptr);
    // Camera index 2 is the group of the second other manager.
    system->setAutoPerPixel(2, true);
    // Camera number 2 leads to id 3, which is m_hud[1]. The flag is read from the environment
    // directly and through the camera number, and group 1 must not have changed.
    EXPECT_TRUE(OvEnv::get(kHudIds[1])->IsAutoPerPixel());
    EXPECT_TRUE(system->isEnableAutoPerPixel(2));
    EXPECT_FALSE(system->isEnableAutoPerPixel(1));
    system->setAutoPerPixel(2, false);
    EXPECT_FALSE(OvEnv::get(kHudIds[1])->IsAutoPerPixel());
    // Outside the group table, or a group without a manager: nothing, false.
    for (unsigned long index : {48ul, 1000ul, ~0ul, 40ul}) {
        // 48 is the first index past the group table, while 40 lies inside it but has no manager.
        // Setting comes first, so the false that follows shows that the call had no effect.
        system->setAutoPerPixel(index, true);
        EXPECT_FALSE(system->isEnableAutoPerPixel(index)) << index;
    }

    system->attachCamera(0x1203);
    EXPECT_EQ(OvEnv::_cameraResourceIndex, 3u) << "the low 8 bits";

    EXPECT_TRUE(system->isEnableAutoAttachCamera());
    system->setEnableAutoAttachCamera(false);
    EXPECT_FALSE(OvEnv::_bAutoAttachCamera);
    EXPECT_FALSE(system->isEnableAutoAttachCamera());

    EXPECT_EQ(system->getParticleVertexBufferSize(), 512u);
    system->setParticleVertexBufferSize(2048);
    EXPECT_EQ(OvEnv::_particleVtxBufSize, 2048u);
    EXPECT_EQ(system->getParticleVertexBufferSize(), 2048u);

    EXPECT_EQ(system->getColorPalleteMax(), 2u);
    system->setColorPalleteMax(7);
    EXPECT_EQ(system->getColorPalleteMax(), 7u);
    EXPECT_EQ(VlkGetColorPalleteMax(), 7u) << "the one variable the text box module shares";
}

// Needs no fixture: the conversion is static and works on the caller's three variables alone. The
// expected values come from the global function of the same name.
TEST(BindingBlend, TheStaticConversionForwardsEveryCode)
{
    // Two different starting values: a code that writes nothing shows as both kept.
    const _sSceneState::BLEND_MODE modes[2] = {_sSceneState::kBLENDMODE_OPMAX,
                                               _sSceneState::kBLENDMODE_REVSUB};
    const _sSceneState::BLEND_FACTOR factors[2] = {_sSceneState::kBLENDFACTOR_DSTALPHA,
                                                   _sSceneState::kBLENDFACTOR_SRCCOLOR};
    // Counts in an int, since a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        _sSceneState::BLEND_MODE gotMode[2];
        _sSceneState::BLEND_FACTOR gotSource[2];
        _sSceneState::BLEND_FACTOR gotDestination[2];
        for (int start = 0; start < 2; ++start) {
            _sSceneState::BLEND_MODE mode = modes[start];
            _sSceneState::BLEND_FACTOR source = factors[start];
            // Takes the other factor than the source does, so the two start out different in each
            // run and a swap of the two outputs would show.
            _sSceneState::BLEND_FACTOR destination = factors[1 - start];
            _sSceneState::BLEND_MODE wantMode = mode;
            _sSceneState::BLEND_FACTOR wantSource = source;
            _sSceneState::BLEND_FACTOR wantDestination = destination;
            ::toKOBlendModeAndFactor(uint8_t(code), wantMode, wantSource, wantDestination);
            NuvoVelotraSystem::toKOBlendModeAndFactor(uint8_t(code), mode, source, destination);
            EXPECT_EQ(mode, wantMode);
            EXPECT_EQ(source, wantSource);
            EXPECT_EQ(destination, wantDestination);
            gotMode[start] = mode;
            gotSource[start] = source;
            gotDestination[start] = destination;
        }
        // Written outputs agree whatever the caller held; kept ones differ like the inputs.
        const bool written = gotMode[0] == gotMode[1] && gotSource[0] == gotSource[1]
                             && gotDestination[0] == gotDestination[1];
        // Code 0, for example, leaves the mode at OPMAX in the first run and at REVSUB in the
        // second, so written is false. A code that sets all three outputs gives the same result
        // from both starts.
        EXPECT_EQ(written, code >= 1 && code <= 9)
            << "codes 1 to 9 write, the others leave the caller's values";
    }
}

// ---- Performance display ----

TEST_F(Binding, ThePerformanceDisplayDrawsAveragedBarsIntoTheFirstBegunManager)
{
    // These statics belong to the whole process and the fixture does not reset them, so the test
    // saves them here and puts them back at its end.
    const uint32_t savedCount = _sSystem::ulCount;
    const uint32_t savedFlags = _sSystem::ulFlags;
    const uint32_t savedCpu = _sSystem::ulPrevCPUTime;
    const uint32_t savedGpu = _sSystem::ulPrevGPUTime;
    // Starts with the bit clear so that the check in the loop can see whether drawPerformance puts
    // it back.
    _sSystem::ulFlags &= ~0x20000u;
    // Managers 3 and 4 exist; only 4 has begun: the bars go there.
    m_hud[0].beginPacketList();
    _sPrimitive::pSceneManagerCurrent = nullptr;
    const unsigned long textBefore = _sFix::getEntryCount();
    // The counter moves on by one for each call, as in running frames. The times are the same in
    // each frame, so the average comes out at the input itself.
    for (uint32_t n = 0; n <= 72; ++n) {
        _sSystem::ulCount = n;
        // Half a 60 Hz frame of CPU time, a quarter of GPU time, every frame.
        _sSystem::ulPrevCPUTime = 8333;
        _sSystem::ulPrevGPUTime = 4166;
        _sPrimitive::reset();       // a new frame's buffers
        // A begin empties the list, so the four packets counted after the loop are those of the
        // last call and not of all 73.
        m_hud[0].beginPacketList(); // and list, kept begun
        NuvoVelotraSystem::drawPerformance(2, 1);
        EXPECT_EQ(_sSystem::ulFlags & 0x20000u, 0u) << "the statistics switch is restored";
    }
    EXPECT_EQ(_sPrimitive::pSceneManagerCurrent, nullptr) << "the primitive state is restored";
    // This manager has the lower id, 3, but was not begun, so it must be passed over.
    EXPECT_EQ(m_hud[1].getPacketNumber(), 0u);
    ASSERT_EQ(m_hud[0].getPacketNumber(), 4u) << "four bars a call";
    if (_sFix::isActive()) {
        EXPECT_GT(_sFix::getEntryCount(), textBefore);
    }
    // Bars start at (column + 33) * 8 and row * 16 + 72 + 16 * i; 300 pixels are a 60 Hz frame.
    struct Row
    {
        uint32_t packet;
        float y, length;
    };
    // Called with column 2 and row 1, so x is (2 + 33) * 8 = 280. With i equal to the packet
    // number, y is 16 + 72 + 16 = 104 for packet 1 and 120 for packet 2. The lengths come to about
    // 150 pixels for CPU time and 75 for GPU time.
    const Row rows[] = {{1, 104.0f, 8333.0f / 16666.668f * 300.0f},
                        {2, 120.0f, 4166.0f / 16666.668f * 300.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.packet);
        const scenePacket* bar = m_hud[0].getPacketList()[r.packet];
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->ulVertexCount, 4u);
        const float* p = static_cast<const float*>(bar->pVertexData);
        ASSERT_NE(p, nullptr);
        // The vertex size is in bytes; divided by the size of a float it steps through p. Vertex 1
        // is the far end of the bar, and vertex 2 lies 12 pixels lower.
        const uint32_t stride = _sPrimitive::getVertexSize(1) / sizeof(float);
        EXPECT_FLOAT_EQ(p[0], 280.0f);
        EXPECT_FLOAT_EQ(p[1], r.y);
        // The length has passed through the averaging, so it gets a wider tolerance than the
        // positions, which follow from whole numbers.
        EXPECT_NEAR(p[stride] - p[0], r.length, 0.05f);
        EXPECT_FLOAT_EQ(p[2 * stride + 1], r.y + 12.0f);
    }

    // No begun manager: the text only, nothing drawn.
    m_hud[0].initializePacketList();
    // Taken after the list was reset, so the comparison shows whether the call added a packet to a
    // list that is not begun.
    const uint32_t kept = m_hud[0].getPacketNumber();
    _sSystem::ulCount = 73;
    NuvoVelotraSystem::drawPerformance(2, 1);
    EXPECT_EQ(m_hud[0].getPacketNumber(), kept);

    // The switch stays on when it was on.
    _sSystem::ulFlags |= 0x20000u;
    NuvoVelotraSystem::drawPerformance(2, 1);
    // Together with the check in the loop this shows that the bit is put back to what it was, not
    // merely cleared.
    EXPECT_NE(_sSystem::ulFlags & 0x20000u, 0u);

    _sSystem::ulCount = savedCount;
    _sSystem::ulFlags = savedFlags;
    _sSystem::ulPrevCPUTime = savedCpu;
    _sSystem::ulPrevGPUTime = savedGpu;
}

} // namespace
} // namespace bindingtest
