// Scene managers without GL: construction and start-up defaults, registration in the table with
// its bounds, packet lists and their per-frame passes, the camera copy and ortho matrices at
// begin, queueing models, shape runs, primitives and callbacks with their keys, the overflow of a
// list and of the shared pool, switches, fog, viewports, attachments and the geometry helpers.
#include "engine/scene/scene/sSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sLight.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"
#include "tests/engine/EngineTestSupport.h"

using _sSerial::_sColor8;
using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sShapeHeader;
using _sSerial::_sState;
using _sSerial::_sVector3d;

namespace scenemanagertest {

// Not at file scope, where a unity batch meets the vertex tests' Owned of any object.
using enginetest::Owned;

namespace {

// Equals 2^-23, the smallest depth the keys of models and primitives carry. Anything nearer, such
// as a model behind the camera or a 2D primitive at z 0, is expected at this value. The far end
// mirrors it at 1 - 2^-23.
constexpr float kMinDepth = 1.0f / 8388608.0f;
// Depth takes 27 bits of a sort key, so 0.5 becomes 2^26 = 0x4000000. Half is also its own mirror
// image (1 - 0.5), so the field reads the same in a front-to-back and in a back-to-front key.
constexpr uint32_t kD_HALF = 0x4000000; // 0.5 x 2^27

// Shape headers whose shapes carry states with chosen ids, in draw-group order.
class Shapes
{
public:
    // counts: opaque, punch-through, transparent; shape i gets state id firstId + i.
    _sShapeHeader* header(uint16_t opaque, uint16_t punch, uint16_t transparent,
                          int32_t firstId = 100)
    {
        // Each call makes a new header that stays in the vector until the fixture goes, so it
        // outlives the models a test binds to it. The unique_ptr keeps addresses stable when the
        // vector grows, which matters because tests hold raw header pointers.
        headers.push_back(
            std::make_unique<Owned<_sShapeHeader>>(enginetest::create<_sShapeHeader>()));
        _sShapeHeader* h = headers.back()->get();
        // Widened before adding so the sum is not tied to 16 bits. It may be 0: the loop then does
        // not run, and the result is a header without shapes.
        const uint32_t n = uint32_t(opaque) + punch + transparent;
        // The shapes have to exist before the loop, which writes through h->shape[i].
        h->createShape(n);
        for (uint32_t i = 0; i < n; ++i) {
            states.push_back(std::make_unique<Owned<_sState>>(enginetest::create<_sState>()));
            _sState* state = states.back()->get();
            // Shape i can be recognised by its id: header(2, 0, 3, 50) gives ids 50 to 54, so
            // shape 2 carries 52. A firstId of -1 gives a negative id, which the masking test
            // relies on.
            state->stateId = firstId + static_cast<int32_t>(i);
            h->shape[static_cast<int>(i)]->state = state;
        }
        // The three counts split one shape list into consecutive runs: opaque from 0,
        // punch-through from opaque, transparent from opaque + punch. A test may change a count
        // afterwards to make it disagree with the list.
        h->opaqueShapeNumber = opaque;
        h->punchThroughShapeNumber = punch;
        h->transparentShapeNumber = transparent;
        // With the centre at the origin, a model's depth depends on its world matrix and the view
        // alone, unless a test moves the sphere.
        h->BSphere = {0.0f, 0.0f, 0.0f, 1.0f};
        return h;
    }

    // The shapes refer to their states by raw pointer, so both vectors have to live as long as a
    // header is in use.
    std::vector<std::unique_ptr<Owned<_sShapeHeader>>> headers;
    std::vector<std::unique_ptr<Owned<_sState>>> states;
};

// Camera at the origin looking down -z with far 100; view and projection the identity.
_sCamera makeCamera(float far = 100.0f)
{
    _sCamera c;
    c.fNear = 1.0f;
    // Far is the divisor of the depth: a point at view z -25 gets 25 / 100 = 0.25. The expected
    // depths in the tests are worked out from this 100.
    c.fFar = far;
    return c;
}

// The manager table, the packet pool, the overflow flag and the window size are static and shared
// by the whole process. The fixture puts them into a known state before a test and again after it,
// so one test's packets or registrations cannot reach the next.
class SceneManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so TearDown can give back whatever window size was set before; the tests need 640 x
        // 480 because initialize takes its default viewport from it.
        savedWidth = _sSystem::ulWindowSizeX;
        savedHeight = _sSystem::ulWindowSizeY;
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
        for (auto& slot : _sScene::pSceneManagerList)
            slot = nullptr;
        // Moves the pool cursor back to the start, so used-packet counts begin at 0 for the test.
        // Packets handed out earlier will be overwritten, which is fine as no manager has queued
        // anything yet.
        scenePacket::rewind();
        _sScene::bPacketOverflow = false;
        camera = makeCamera();
    }
    void TearDown() override
    {
        // Runs for both managers whether or not the test initialized them, and before the slots
        // are cleared, while the table still points at the managers being unregistered.
        for (_sSceneManager* m : {&manager, &other})
            m->terminate();
        for (auto& slot : _sScene::pSceneManagerList)
            slot = nullptr;
        scenePacket::rewind();
        _sScene::bPacketOverflow = false;
        _sSystem::ulWindowSizeX = savedWidth;
        _sSystem::ulWindowSizeY = savedHeight;
    }

    // A registered, begun manager with the test camera.
    void begin(_sSceneManager& m, uint32_t index)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which carries on with its
        // next statement. The same macros require the helper to return void.
        ASSERT_TRUE(m.initialize(index));
        // Has to come before beginPacketList: without a camera the begin is refused. The manager
        // keeps the pointer and reads the camera at begin, so a test that needs special camera
        // values sets them before calling this helper.
        m.attachCamera(&camera);
        m.beginPacketList();
        ASSERT_TRUE(m.isBeginPacketList());
    }

    // n must be below getPacketNumber(); entries beyond the count are null after a begin, and
    // nothing here checks the index.
    const scenePacket* packet(uint32_t n) const { return manager.getPacketList()[n]; }

    uint32_t savedWidth = 0;
    uint32_t savedHeight = 0;
    // Declared before the managers, which hold a pointer to it, so it is destroyed after them.
    _sCamera camera;
    _sSceneManager manager;
    _sSceneManager other;
    Shapes shapes;
};

// ---- Construction and start-up ----

TEST_F(SceneManagerFixture, ConstructedManagerHasTheDocumentedValues)
{
    // Const, so the test can use nothing but the const getters and cannot change the state it
    // checks.
    const _sSceneManager m;
    EXPECT_EQ(m.getIndex(), 0u);
    EXPECT_EQ(m.getFlags(), 0u);
    EXPECT_EQ(m.getPacketList(), nullptr);
    EXPECT_EQ(m.getPacketListSize(), 0u);
    EXPECT_EQ(m.getPacketNumber(), 0u);
    EXPECT_EQ(m.getColorBuffer(), nullptr);
    EXPECT_EQ(m.getDepthBuffer(), nullptr);
    EXPECT_EQ(m.getFrameBuffer(), nullptr);
    EXPECT_EQ(m.getAttachedCamera(), nullptr);
    EXPECT_TRUE(m.getViewMatrix() == _sMatrix34::unit);
    EXPECT_TRUE(m.getProjectionMatrix() == _sMatrix44::unit);
    EXPECT_TRUE(m.getViewProjectionMatrix() == _sMatrix44::unit);
    EXPECT_TRUE(m.getOrthoScaleMatrix() == _sMatrix34::unit);
    EXPECT_TRUE(m.getOrthoScaleOffsetMatrix() == _sMatrix34::unit);
    EXPECT_EQ(m.getViewDirection().z, -1.0f);
    _sViewport v;
    m.getViewport(&v);
    EXPECT_EQ(v.width, 0u);
    EXPECT_EQ(v.height, 0u);
    // A target size of -1 means that no render target is set; the viewport is then measured
    // against the window, as the bottom-up viewport test shows.
    EXPECT_EQ(v.targetWidth, -1);
    EXPECT_EQ(v.targetHeight, -1);
    EXPECT_EQ(m.getBackgroundColor().color, 0u);
    EXPECT_EQ(m.getFogColor().color, 0u);
    EXPECT_EQ(m.getFogType(), _sScene::kFOG_NONE);
    EXPECT_EQ(m.getFogFar(), 0.0f);
    EXPECT_EQ(m.getFogScale(), 0.0f);
    EXPECT_EQ(m.getOcclusionQuery(), 0u);
    EXPECT_EQ(m.getOcclusionResult(), 0u);
    EXPECT_EQ(m.getDepthSortNumber(), 0u);
}

TEST_F(SceneManagerFixture, InitializeSetsTheStartUpDefaults)
{
    // Set before initialize to show that initialize replaces the flags instead of adding to them;
    // if it only added, the dither bit would survive into the comparison below.
    manager.enableDither(true);
    ASSERT_TRUE(manager.initialize(5));
    EXPECT_EQ(manager.getIndex(), 5u);
    EXPECT_EQ(_sSceneManager::get(5), &manager);
    EXPECT_EQ(manager.getPacketListSize(), 1024u);
    EXPECT_EQ(manager.getPacketNumber(), 0u);
    const uint32_t expected = _sSceneManager::kFLAG_REGISTERED | _sSceneManager::kFLAG_CLEAR_COLOR
                              | _sSceneManager::kFLAG_CLEAR_DEPTH
                              | _sSceneManager::kFLAG_CLEAR_STENCIL;
    EXPECT_EQ(manager.getFlags(), expected) << "dither off again";
    _sViewport v;
    manager.getViewport(&v);
    EXPECT_EQ(v.x, 0u);
    EXPECT_EQ(v.y, 0u);
    // The size comes from the window the fixture set, 640 x 480. The ortho window further down
    // takes the same numbers.
    EXPECT_EQ(v.width, 640u);
    EXPECT_EQ(v.height, 480u);
    EXPECT_EQ(v.targetHeight, -1);
    EXPECT_EQ(manager.getBackgroundColor().color, 0xFF204080u);
    EXPECT_EQ(manager.getFogColor().color, 0xFF204080u);
    EXPECT_EQ(manager.getFogNear(), 0.0f);
    EXPECT_EQ(manager.getFogFar(), 1.0f);
    // The fog coefficients follow from near 0 and far 1: scale = far / (far - near) = 1 and offset
    // = -1 / (far - near) = -1.
    EXPECT_EQ(manager.getFogScale(), 1.0f);
    EXPECT_EQ(manager.getFogOffset(), -1.0f);
    EXPECT_EQ(manager.getOrthoWindowWidth(), 640);
    EXPECT_EQ(manager.getOrthoWindowHeight(), 480);
    EXPECT_FALSE(manager.getEnableForcedPunchThrough());
    EXPECT_FALSE(manager.getDisableDepthWritePunchThrough());
}

TEST_F(SceneManagerFixture, InitializeKeepsAListTheOwnerMade)
{
    // A list made before initialize is kept with its 10 entries; the default of 1024 applies when
    // there is none yet. Other tests use this order to get a small list.
    ASSERT_TRUE(manager.createPacketList(10));
    ASSERT_TRUE(manager.initialize(1));
    EXPECT_EQ(manager.getPacketListSize(), 10u);
}

// ---- Table ----

TEST_F(SceneManagerFixture, AutomaticSlotIsTheFirstFreeFromOne)
{
    _sSceneManager a, b;
    ASSERT_TRUE(a.initialize(1));
    ASSERT_TRUE(b.initialize(2));
    // Index 0 is a request for any free slot, not a slot number. With 1 and 2 taken, the search
    // from 1 upwards ends at 3.
    ASSERT_TRUE(manager.initialize(0));
    EXPECT_EQ(manager.getIndex(), 3u);
    EXPECT_EQ(_sScene::pSceneManagerList[0], nullptr) << "slot 0 is never chosen";
    a.terminate();
    b.terminate();
}

TEST_F(SceneManagerFixture, RegistrationIsBounded)
{
    struct Row
    {
        const char* name;
        uint32_t index;
    };
    // The table has 48 slots, 0 to 47, so 48 is the first bad index. The largest 32-bit value
    // catches a bounds check that adds to the index or treats it as signed.
    const Row refused[] = {{"one past the table", 48}, {"far past", 0xFFFFFFFFu}};
    for (const Row& row : refused) {
        EXPECT_FALSE(manager.initialize(row.index)) << row.name;
        // A refused initialize leaves the manager unregistered with index 0, so a later call with
        // a valid index can still succeed, as it does below the loop.
        EXPECT_EQ(manager.getIndex(), 0u) << row.name;
        EXPECT_EQ(manager.getFlags() & _sSceneManager::kFLAG_REGISTERED, 0u) << row.name;
    }
    ASSERT_TRUE(manager.initialize(47)) << "the last slot";
    EXPECT_EQ(_sSceneManager::get(47), &manager);
}

TEST_F(SceneManagerFixture, SlotOfAnotherManagerIsRefused)
{
    ASSERT_TRUE(other.initialize(4));
    // A slot held by a different manager is not taken over; the caller gets false and the holder
    // stays where it was.
    EXPECT_FALSE(manager.initialize(4));
    EXPECT_EQ(_sSceneManager::get(4), &other);
}

TEST_F(SceneManagerFixture, FullTableRefusesAnAutomaticSlot)
{
    // Held through unique_ptr because the table stores the managers' addresses, which must not
    // move while the vector grows.
    std::vector<std::unique_ptr<_sSceneManager>> all;
    for (uint32_t n = 1; n < _sScene::kSCENE_MANAGERS; ++n) {
        all.push_back(std::make_unique<_sSceneManager>());
        ASSERT_TRUE(all.back()->initialize(n));
    }
    // Slots 1 to 47 are full here and slot 0 is still empty, yet the request fails: the automatic
    // search does not fall back to slot 0.
    EXPECT_FALSE(manager.initialize(0));
    EXPECT_EQ(manager.getIndex(), 0u);
    for (auto& m : all)
        m->terminate();
}

TEST_F(SceneManagerFixture, ReinitializingMovesTheManager)
{
    ASSERT_TRUE(manager.initialize(6));
    // Initializing a registered manager again must give up the old slot first; otherwise slot 6
    // would go on pointing at it and the table would hold it twice.
    ASSERT_TRUE(manager.initialize(9));
    EXPECT_EQ(_sSceneManager::get(6), nullptr);
    EXPECT_EQ(_sSceneManager::get(9), &manager);
}

TEST_F(SceneManagerFixture, TerminateUnregistersAndFreesTheList)
{
    ASSERT_TRUE(manager.initialize(7));
    manager.terminate();
    EXPECT_EQ(_sSceneManager::get(7), nullptr);
    EXPECT_EQ(manager.getIndex(), 0u);
    EXPECT_EQ(manager.getFlags() & _sSceneManager::kFLAG_REGISTERED, 0u);
    EXPECT_EQ(manager.getPacketList(), nullptr);
    EXPECT_EQ(manager.getPacketListSize(), 0u);
}

TEST_F(SceneManagerFixture, TerminateHookTerminatesTheTable)
{
    ASSERT_NE(g_engineHooks.pTerminateSceneManager, nullptr);
    ASSERT_TRUE(manager.initialize(8));
    // The hook gets the manager by pointer and has the effect of terminate(), so code that knows
    // only the hook table can shut a manager down.
    g_engineHooks.pTerminateSceneManager(&manager);
    EXPECT_EQ(_sSceneManager::get(8), nullptr);
}

TEST_F(SceneManagerFixture, DestroyedManagerLeavesNoTableEntry)
{
    {
        _sSceneManager temporary;
        ASSERT_TRUE(temporary.initialize(11));
        // Terminate followed by initialize shows that a released slot can be taken again. The
        // second registration is left in place on purpose, so that the destructor at the end of
        // the block is what clears slot 11.
        temporary.terminate();
        ASSERT_TRUE(temporary.initialize(11));
        temporary.destroyPacketList(); // the list is the owner's; the entry is cleared anyway
    }
    EXPECT_EQ(_sSceneManager::get(11), nullptr);
}

TEST_F(SceneManagerFixture, EntryAndEraseIgnoreIndicesOutsideTheTable)
{
    // Writes the table directly, without initialize. Entry and erase with an index of 48 or more
    // change nothing, and get returns null for such an index instead of reading past the array.
    _sSceneManager::entrySceneManager(3, &manager);
    EXPECT_EQ(_sSceneManager::get(3), &manager);
    _sSceneManager::entrySceneManager(48, &manager);
    _sSceneManager::eraseSceneManager(1000);
    EXPECT_EQ(_sSceneManager::get(48), nullptr);
    EXPECT_EQ(_sSceneManager::get(0xFFFFFFFFu), nullptr);
    _sSceneManager::eraseSceneManager(3);
    EXPECT_EQ(_sSceneManager::get(3), nullptr);
}

// ---- Packet lists and the passes of a frame ----

TEST_F(SceneManagerFixture, CreateAndDestroyPacketList)
{
    ASSERT_TRUE(manager.createPacketList(3));
    EXPECT_EQ(manager.getPacketListSize(), 3u);
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_EQ(manager.getPacketList()[n], nullptr);
    // Queued so that the count is 1 before the next createPacketList; the 0 expected afterwards
    // then proves a reset.
    manager.addCallBack(0, nullptr, nullptr);
    ASSERT_TRUE(manager.createPacketList(5));
    EXPECT_EQ(manager.getPacketNumber(), 0u) << "a new list starts empty";
    manager.destroyPacketList();
    EXPECT_EQ(manager.getPacketList(), nullptr);
    EXPECT_EQ(manager.getPacketListSize(), 0u);
    // Without a list the size is 0, so the packet is refused exactly like one that meets a full
    // list: flag raised, count unchanged, no access through the null list.
    manager.addCallBack(0, nullptr, nullptr);
    EXPECT_TRUE(_sScene::bPacketOverflow) << "no list: nothing can be queued";
    EXPECT_EQ(manager.getPacketNumber(), 0u);
}

TEST_F(SceneManagerFixture, InitializePacketListEndsTheFrameButKeepsTheCount)
{
    begin(manager, 1);
    manager.addCallBack(0, nullptr, nullptr);
    manager.addCallBack(1, nullptr, nullptr);
    // Ends the frame by clearing the begun state and the entries but leaves the count at 2.
    // Packets queued before the next begin therefore go in behind that count, not at the start.
    manager.initializePacketList();
    EXPECT_FALSE(manager.isBeginPacketList());
    EXPECT_EQ(manager.getPacketNumber(), 2u);
    EXPECT_EQ(manager.getPacketList()[0], nullptr);
}

// Frames of a full list, a shorter one and one queued on without a begin: after each
// initialize and each begin no entry of the list is left, wherever the count stood.
TEST_F(SceneManagerFixture, InitializeAndBeginLeaveNoEntryWhateverTheCount)
{
    // Made before begin(), whose initialize call keeps an existing list, so the test works with 6
    // entries and can fill them quickly.
    ASSERT_TRUE(manager.createPacketList(6));
    begin(manager, 1);
    auto queue = [this](uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            manager.addCallBack(0, nullptr, nullptr);
    };
    auto expectEmpty = [this](const char* when) {
        // Walks the whole capacity, not just the count, because a stale pointer beyond the count
        // would otherwise go unnoticed.
        for (uint32_t n = 0; n < manager.getPacketListSize(); ++n)
            EXPECT_EQ(manager.getPacketList()[n], nullptr) << when << ": entry " << n;
    };
    queue(7); // one past the list: dropped
    EXPECT_EQ(manager.getPacketNumber(), 6u);
    manager.initializePacketList();
    expectEmpty("a full list initialized");
    // Rewinding is possible here because the list no longer holds pointers into the pool; with
    // entries left, later packets would overwrite what those entries point at.
    scenePacket::rewind();
    // The count is still 6 of 6, so both packets are dropped and the list stays empty although the
    // count says it is full.
    queue(2); // not begun: on after the kept count, up to the end
    EXPECT_EQ(manager.getPacketNumber(), 6u);
    manager.beginPacketList();
    expectEmpty("a full list begun");
    EXPECT_EQ(manager.getPacketNumber(), 0u);
    queue(3);
    EXPECT_EQ(manager.getPacketNumber(), 3u);
    manager.initializePacketList();
    expectEmpty("three initialized");
    EXPECT_EQ(manager.getPacketNumber(), 3u);
    scenePacket::rewind();
    // The kept count is 3, so this packet lands in entry 3 and makes the count 4. The begin that
    // follows has to clear that entry too, although the entries before it are already null.
    queue(1);
    EXPECT_NE(manager.getPacketList()[3], nullptr) << "queued after the kept count";
    manager.beginPacketList();
    expectEmpty("four begun");
}

TEST_F(SceneManagerFixture, ManagerNotBegunIsNotDrawnAndKeepsGrowing)
{
    ASSERT_NE(g_engineHooks.pIsPacketListBegun, nullptr);
    begin(manager, 1);
    manager.addCallBack(0, nullptr, nullptr);
    EXPECT_TRUE(g_engineHooks.pIsPacketListBegun(&manager));
    // End of the draw phase for this manager.
    manager.initializePacketList();
    scenePacket::rewind();
    // Next frame: queued without a begin.
    manager.addCallBack(0, nullptr, nullptr);
    // One packet was counted before initializePacketList and two are added without a begin, giving
    // 3. The hook still reports the manager as not begun, so the count alone does not say whether
    // a list is to be drawn.
    manager.addCallBack(0, nullptr, nullptr);
    EXPECT_FALSE(g_engineHooks.pIsPacketListBegun(&manager));
    EXPECT_EQ(manager.getPacketNumber(), 3u);
    manager.beginPacketList();
    EXPECT_TRUE(g_engineHooks.pIsPacketListBegun(&manager));
    EXPECT_EQ(manager.getPacketNumber(), 0u) << "begin empties the list";
}

TEST_F(SceneManagerFixture, SecondBeginKeepsOnlyLaterPacketsAndTheFirstCamera)
{
    begin(manager, 1);
    manager.addCallBack(1, nullptr, nullptr);
    // Changed between two begins of the same frame. The second begin empties the list but does not
    // read the camera again, so far stays 100; a new camera state needs initializePacketList
    // first.
    camera.fFar = 555.0f;
    manager.beginPacketList();
    EXPECT_EQ(manager.getPacketNumber(), 0u);
    EXPECT_EQ(manager.getFar(), 100.0f) << "the camera state of the first begin stays";
    manager.addCallBack(2, nullptr, nullptr);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_EQ(packet(0)->key, 0x9000000000000000ull);
}

TEST_F(SceneManagerFixture, BeginWithoutCameraDoesNotBegin)
{
    ASSERT_TRUE(manager.initialize(1));
    manager.addCallBack(1, nullptr, nullptr);
    // Without a camera the manager does not enter the begun state, but the list is emptied all the
    // same: the packet queued above is gone.
    manager.beginPacketList();
    EXPECT_FALSE(manager.isBeginPacketList());
    EXPECT_EQ(manager.getPacketNumber(), 0u);
}

TEST_F(SceneManagerFixture, BeginCopiesTheCamera)
{
    camera.vEye = {1.0f, 2.0f, 3.0f};
    camera.vDirection = {0.0f, 1.0f, 0.0f};
    // A view translation of 4 in x and a projection scale of 2 give 2 x 4 = 8 in the product.
    // Multiplying in the other order would leave 4 there, so the check fixes the order of the
    // factors.
    camera.mView.m[0][3] = 4.0f;
    camera.mProjection.m[0][0] = 2.0f;
    // Together with the 0 below this makes the bottom row (0, 0, -1, 0), a perspective projection
    // in which w is the negated view z.
    camera.mProjection.m[3][2] = -1.0f;
    camera.mProjection.m[3][3] = 0.0f;
    begin(manager, 1);
    EXPECT_TRUE(manager.getViewMatrix() == camera.mView);
    EXPECT_TRUE(manager.getProjectionMatrix() == camera.mProjection);
    EXPECT_EQ(manager.getEye().z, 3.0f);
    EXPECT_EQ(manager.getViewDirection().y, 1.0f);
    EXPECT_EQ(manager.getNear(), 1.0f);
    EXPECT_EQ(manager.getFar(), 100.0f);
    // projection x view: row 0 = (2, 0, 0, 8).
    EXPECT_EQ(manager.getViewProjectionMatrix().m[0][0], 2.0f);
    EXPECT_EQ(manager.getViewProjectionMatrix().m[0][3], 8.0f);
    EXPECT_EQ(manager.getViewProjectionMatrix().m[3][2], -1.0f);
    EXPECT_FALSE(manager.isOrthoProjectionCamera());
    // Only the matrix changes, not camera.isOrtho, and the answer turns from false to true:
    // isOrthoProjectionCamera goes by the projection. The frame has to be ended before the begin,
    // or the old matrix would stay.
    camera.mProjection = _sMatrix44::unit;
    manager.initializePacketList();
    manager.beginPacketList();
    EXPECT_TRUE(manager.isOrthoProjectionCamera());
}

TEST_F(SceneManagerFixture, OrthoMatricesFitTheVirtualScreenToTheViewportHeight)
{
    ASSERT_TRUE(manager.initialize(1));
    manager.attachCamera(&camera);
    // The scale is viewport height over virtual height, and the x offset centres the scaled
    // virtual screen in the viewport width. Twice the size in both directions therefore means
    // scale 2 and no offset.
    manager.setViewport(0, 0, 1280, 960);
    manager.setOrthoScaleWindowSize(640, 480);
    manager.beginPacketList();
    // s = 960 / 480 = 2; t = -(640 - 1280 / 2) / 2 = 0.
    EXPECT_EQ(manager.getOrthoScaleMatrix().m[0][0], 2.0f);
    EXPECT_EQ(manager.getOrthoScaleMatrix().m[1][1], 2.0f);
    // Depth is not scaled, so the scale matrix cannot change how 2D items are ordered by z.
    EXPECT_EQ(manager.getOrthoScaleMatrix().m[2][2], 1.0f);
    EXPECT_EQ(manager.getOrthoScaleOffsetMatrix().m[0][3], 0.0f);

    // The ortho matrices are worked out at begin, so each new viewport needs the frame ended and
    // begun again before its matrices can be read.
    manager.initializePacketList();
    manager.setViewport(0, 0, 1280, 480);
    manager.beginPacketList();
    // s = 1; t = -(640 - 1280) / 2 = 320: centred on the wider viewport.
    EXPECT_EQ(manager.getOrthoScaleMatrix().m[0][0], 1.0f);
    EXPECT_EQ(manager.getOrthoScaleOffsetMatrix().m[0][0], 1.0f);
    EXPECT_EQ(manager.getOrthoScaleOffsetMatrix().m[0][3], 320.0f);
    EXPECT_EQ(manager.getOrthoScaleOffsetMatrix().m[1][3], 0.0f);

    manager.initializePacketList();
    // Half the height gives a picture 640 x 0.5 = 320 pixels wide in a 640 wide viewport, which
    // leaves 160 on each side. That is the offset in pixels, after the scale.
    manager.setViewport(0, 0, 640, 240);
    manager.beginPacketList();
    // s = 0.5; t = -(640 - 1280) / 2 = 320; s x t = 160.
    EXPECT_EQ(manager.getOrthoScaleOffsetMatrix().m[0][0], 0.5f);
    EXPECT_EQ(manager.getOrthoScaleOffsetMatrix().m[0][3], 160.0f);
}

TEST_F(SceneManagerFixture, EmptyVirtualScreenKeepsFiniteOrthoMatrices)
{
    ASSERT_TRUE(manager.initialize(1));
    manager.attachCamera(&camera);
    // Both sizes are divisors in the fitting, so 0 has to be caught: the scale falls back to 1 and
    // the offset stays a finite number.
    manager.setOrthoScaleWindowSize(0, 0);
    manager.beginPacketList();
    EXPECT_EQ(manager.getOrthoScaleMatrix().m[0][0], 1.0f);
    EXPECT_TRUE(std::isfinite(manager.getOrthoScaleOffsetMatrix().m[0][3]));
}

// ---- Overflow ----

TEST_F(SceneManagerFixture, FullListDropsThePacketAndRaisesTheFlag)
{
    begin(manager, 1);
    // Replaces the default list after the begin, which does not end the frame. Two entries are
    // enough to reach the limit with the third callback.
    ASSERT_TRUE(manager.createPacketList(2));
    manager.addCallBack(1, nullptr, nullptr);
    manager.addCallBack(2, nullptr, nullptr);
    EXPECT_FALSE(_sScene::bPacketOverflow);
    manager.addCallBack(3, nullptr, nullptr);
    EXPECT_TRUE(_sScene::bPacketOverflow);
    EXPECT_EQ(manager.getPacketNumber(), 2u);
    // The room in the list is checked before a packet is taken from the pool. In the other order
    // each dropped packet would use up pool space that other managers share.
    EXPECT_EQ(scenePacket::getUsedNumber(), 2u) << "a dropped packet takes nothing from the pool";
    EXPECT_EQ(packet(1)->key, 0x9000000000000000ull) << "what was queued stays";
}

TEST_F(SceneManagerFixture, UsedUpPoolDropsThePacketAndRaisesTheFlag)
{
    begin(manager, 1);
    begin(other, 2);
    // This list is exactly as large as the pool, so one manager can empty the pool without
    // overflowing its own list. The flag is still clear after the loop.
    ASSERT_TRUE(manager.createPacketList(scenePacket::kPOOL_PACKETS));
    ASSERT_TRUE(other.createPacketList(8));
    for (uint32_t n = 0; n < scenePacket::kPOOL_PACKETS; ++n)
        manager.addCallBack(0, nullptr, nullptr);
    ASSERT_FALSE(_sScene::bPacketOverflow);
    // The list of 8 is empty, so the refusal can come from nothing but the pool. The manager that
    // is refused is not the one that used the packets up.
    other.addCallBack(0, nullptr, nullptr);
    EXPECT_TRUE(_sScene::bPacketOverflow);
    EXPECT_EQ(other.getPacketNumber(), 0u);
    EXPECT_EQ(scenePacket::pPacketData, scenePacket::packet_list + scenePacket::kPOOL_PACKETS)
        << "the cursor never passes the end of the pool";
}

TEST_F(SceneManagerFixture, ListLargerThanThePoolHoldsAtMostThePool)
{
    begin(manager, 1);
    // The list has 100 entries more than the pool has packets, so the pool is the limit reached
    // and the last 100 callbacks are dropped.
    ASSERT_TRUE(manager.createPacketList(scenePacket::kPOOL_PACKETS + 100));
    for (uint32_t n = 0; n < scenePacket::kPOOL_PACKETS + 100; ++n)
        manager.addCallBack(0, nullptr, nullptr);
    EXPECT_EQ(manager.getPacketNumber(), scenePacket::kPOOL_PACKETS);
    EXPECT_TRUE(_sScene::bPacketOverflow);
}

TEST_F(SceneManagerFixture, ModelIntoAFullListTriesEveryGroupAndChangesNothingElse)
{
    begin(manager, 1);
    ASSERT_TRUE(manager.createPacketList(1));
    _sStandardModel model;
    // Shapes in all three groups ask for three packets, but there is one entry. The opaque group
    // gets it with its 2 shapes; the other two are dropped and leave that packet as it was.
    model.initialize(shapes.header(2, 1, 1));
    manager.addModel(&model);
    EXPECT_TRUE(_sScene::bPacketOverflow);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_EQ(packet(0)->usFirstShape, 0u) << "the first group got the one entry";
    EXPECT_EQ(packet(0)->usShapeCount, 2u);
}

// ---- Models ----

struct ExpectedPacket
{
    // Kind is 0 for opaque, 1 for punch-through and 2 for transparent; first and count are a run
    // in the header's shape list. stateId is 0 unless state sorting is on.
    uint32_t kind;
    uint16_t first;
    uint16_t count;
    uint32_t stateId;
};

void expectPackets(const _sSceneManager& m, const std::vector<ExpectedPacket>& expected,
                   uint32_t group, const char* name)
{
    // Checked with ASSERT before the loop, which would otherwise read list entries past the
    // packets queued.
    ASSERT_EQ(m.getPacketNumber(), expected.size()) << name;
    for (size_t n = 0; n < expected.size(); ++n) {
        const scenePacket* p = m.getPacketList()[n];
        const ExpectedPacket& e = expected[n];
        EXPECT_EQ(p->type, scenePacket::kTYPE_MODEL) << name << ", packet " << n;
        EXPECT_EQ(_sSceneManager::getPacketSortAttr(p), e.kind) << name << ", packet " << n;
        EXPECT_EQ(p->usFirstShape, e.first) << name << ", packet " << n;
        EXPECT_EQ(p->usShapeCount, e.count) << name << ", packet " << n;
        // The key is rebuilt with a fixed depth of 0.5, so callers have to place the model at half
        // the far distance. A key mismatch can come from kind, group, state id or depth.
        EXPECT_EQ(p->key, m.getSortKey(0.5f, e.kind, group, e.stateId)) << name << ", packet " << n;
    }
}

TEST_F(SceneManagerFixture, ModelGroupsBecomePackets)
{
    // With state sorting off, each group that has shapes gives one packet for its whole run. With
    // it on, each shape gets a packet, since a key has room for a single state id: 3 opaque and 2
    // transparent shapes give five. Forced alpha changes the kind of the opaque run to 2 but does
    // not join it to the transparent run.
    struct Row
    {
        const char* name;
        uint16_t opaque, punch, transparent;
        bool forcedAlpha;
        bool stateSort;
        std::vector<ExpectedPacket> packets;
    };
    // Shape i has state id 100 + i.
    const Row rows[] = {
        {"3 opaque and 2 transparent", 3, 0, 2, false, false, {{0, 0, 3, 0}, {2, 3, 2, 0}}},
        {"forced alpha", 3, 0, 2, true, false, {{2, 0, 3, 0}, {2, 3, 2, 0}}},
        {"state sort: one per shape",
         3,
         0,
         2,
         false,
         true,
         {{0, 0, 1, 100}, {0, 1, 1, 101}, {0, 2, 1, 102}, {2, 3, 1, 103}, {2, 4, 1, 104}}},
        {"all three groups", 1, 2, 1, false, false, {{0, 0, 1, 0}, {1, 1, 2, 0}, {2, 3, 1, 0}}},
        {"punch-through only", 0, 2, 0, false, false, {{1, 0, 2, 0}}},
        {"no shapes", 0, 0, 0, false, false, {}},
    };
    for (const Row& row : rows) {
        // A new manager per row, so no switch carries over from the row before. Its slot 1 is free
        // again because the previous row ended with terminate.
        _sSceneManager m;
        ASSERT_TRUE(m.initialize(1));
        m.attachCamera(&camera);
        m.beginPacketList();
        m.setEnableStateSort(row.stateSort);
        _sStandardModel model;
        model.initialize(shapes.header(row.opaque, row.punch, row.transparent));
        model.setSortGroup(9);
        model.enableForcedAlpha(row.forcedAlpha);
        // Bounding-sphere centre at view z = -50: depth 0.5 with far 100.
        model.getWorldMatrix()->m[2][3] = -50.0f;
        m.addModel(&model);
        expectPackets(m, row.packets, 9, row.name);
        for (uint32_t n = 0; n < m.getPacketNumber(); ++n) {
            EXPECT_EQ(m.getPacketList()[n]->pModel, &model) << row.name;
            EXPECT_EQ(m.getPacketList()[n]->fDepth, 0.5f) << row.name;
        }
        m.terminate();
        // Comes after terminate, when no list points into the pool any more.
        scenePacket::rewind();
    }
}

TEST_F(SceneManagerFixture, QueuedModelIsMarkedAndTakesTheLights)
{
    begin(manager, 1);
    _sStandardModel model;
    model.initialize(shapes.header(1, 0, 0));
    // The light info is static, so the values set here would reach later tests. The checks in
    // between are EXPECTs, which do not return early, so the restore at the end runs even when one
    // fails.
    const _sLight::Info saved = _sLight::LightInfo;
    _sLight::LightInfo.ucCount = 2;
    _sLight::LightInfo.ucIndex[1] = 77;
    manager.addModel(&model);
    EXPECT_NE(model.getFlags() & _sModel::kFLAG_QUEUED, 0u);
    // The model receives the lights in force at the moment it is queued, so they have to be set up
    // before addModel.
    EXPECT_EQ(model.getLightInfo().ucCount, 2u);
    EXPECT_EQ(model.getLightInfo().ucIndex[1], 77u);
    _sLight::LightInfo = saved;
}

TEST_F(SceneManagerFixture, ModelsThatCannotBeQueued)
{
    begin(manager, 1);
    _sStandardModel hidden;
    hidden.initialize(shapes.header(2, 0, 0));
    // Hidden models, models without a shape header and null pointers are skipped quietly. They do
    // not raise the overflow flag, which is kept for lack of room.
    hidden.enableHide(true);
    manager.addModel(&hidden);
    EXPECT_EQ(hidden.getFlags() & _sModel::kFLAG_QUEUED, 0u) << "a hidden model is not marked";
    _sStandardModel unbound;
    manager.addModel(&unbound);
    manager.addModel(nullptr);
    manager.addShapeList(nullptr, 0, 1, 0.5f, 0);
    EXPECT_EQ(manager.getPacketNumber(), 0u);
    EXPECT_FALSE(_sScene::bPacketOverflow);
}

TEST_F(SceneManagerFixture, GroupCountsPastTheShapeListAreCut)
{
    begin(manager, 1);
    _sStandardModel model;
    _sShapeHeader* header = shapes.header(2, 0, 1);
    model.initialize(header);
    // Changed after the model was bound, and still seen by addModel, so the model reads the
    // header's counts when it is queued. The 40 is cut to the one shape left after the two opaque
    // ones: 2 + 1 = 3 packets, with no access past the shape list.
    header->transparentShapeNumber = 40; // only one transparent shape exists
    // One packet per shape makes the cut visible in the packet count.
    manager.setEnableStateSort(true);
    manager.addModel(&model);
    ASSERT_EQ(manager.getPacketNumber(), 3u);
    EXPECT_EQ(packet(2)->usFirstShape, 2u);
}

TEST_F(SceneManagerFixture, ModelDepth)
{
    struct Row
    {
        const char* name;
        float worldZ;
        float bias;
        float sphereZ;
        uint32_t headerFlag;
        float depth;    // of the key, clamped to [2^-23, 1 - 2^-23]
        float distance; // getCameraDistance, clamped to [0, 1] only
    };
    // Depth is (bias - view z of the sphere centre) / far: world z -25 with bias 10 gives 35 / 100
    // = 0.35, and a sphere centre at -25 adds to the world z for 50 / 100 = 0.5. A header with the
    // screen flag uses the world z as it is, so bias 30 and sphere z -90 have no effect.
    const Row rows[] = {
        {"view z -25 of far 100", -25.0f, 0.0f, 0.0f, 0, 0.25f, 0.25f},
        {"sphere centre moves the depth", -25.0f, 0.0f, -25.0f, 0, 0.5f, 0.5f},
        {"bias is added", -25.0f, 10.0f, 0.0f, 0, 0.35f, 0.35f},
        {"behind the camera clamps to the near end", 10.0f, 0.0f, 0.0f, 0, kMinDepth, 0.0f},
        {"beyond far clamps to the far end", -500.0f, 0.0f, 0.0f, 0, 1.0f - kMinDepth, 1.0f},
        {"screen shape takes world z", 0.75f, 30.0f, -90.0f, _sShapeHeader::kFLAG_SCREEN, 0.75f,
         0.75f},
    };
    for (const Row& row : rows) {
        _sSceneManager m;
        ASSERT_TRUE(m.initialize(1));
        m.attachCamera(&camera);
        m.beginPacketList();
        _sStandardModel model;
        _sShapeHeader* header = shapes.header(1, 0, 0);
        header->flag = row.headerFlag;
        header->BSphere.z = row.sphereZ;
        model.initialize(header);
        model.setOrderingTableBias(row.bias);
        model.getWorldMatrix()->m[2][3] = row.worldZ;
        m.addModel(&model);
        ASSERT_EQ(m.getPacketNumber(), 1u) << row.name;
        EXPECT_FLOAT_EQ(m.getPacketList()[0]->fDepth, row.depth) << row.name;
        // The same distance as the key depth but clamped to the full range: a model behind the
        // camera gives exactly 0 here and 2^-23 in the packet.
        EXPECT_FLOAT_EQ(m.getCameraDistance(&model), row.distance) << row.name;
        m.terminate();
        scenePacket::rewind();
    }
}

TEST_F(SceneManagerFixture, ModelDepthUsesTheManagersViewMatrix)
{
    camera.mView.m[2][3] = -40.0f; // the camera 40 units behind the origin
    begin(manager, 1);
    _sStandardModel model;
    model.initialize(shapes.header(1, 0, 0));
    // World z 20 plus the view translation -40 is view z -20, so the depth is 20 / 100 = 0.2.
    // World z alone would put the model behind the camera and give the minimum.
    model.getWorldMatrix()->m[2][3] = 20.0f;
    manager.addModel(&model);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_FLOAT_EQ(packet(0)->fDepth, 0.2f);
}

TEST_F(SceneManagerFixture, AllBackToFrontMakesEveryModelPacketTransparent)
{
    begin(manager, 1);
    // Turns off the split into kinds: opaque and punch-through packets get kind 2 as well. State
    // sorting is left on to show that it adds nothing to such a key. In this layout the kind
    // starts at bit 60, the group at 44 and the depth at 17.
    manager.enableSortAttr(false);
    manager.setEnableStateSort(true);
    _sStandardModel model;
    model.initialize(shapes.header(1, 1, 0));
    model.setSortGroup(4);
    model.getWorldMatrix()->m[2][3] = -50.0f;
    manager.addModel(&model);
    ASSERT_EQ(manager.getPacketNumber(), 2u);
    for (uint32_t n = 0; n < 2; ++n)
        EXPECT_EQ(packet(n)->key, (2ull << 60) | (4ull << 44) | (uint64_t(kD_HALF) << 17))
            << "kind 2, group kept, no state id; packet " << n;
}

TEST_F(SceneManagerFixture, OpaqueModelsSortFrontToBackTransparentBackToFront)
{
    begin(manager, 1);
    _sStandardModel nearModel, farModel;
    nearModel.initialize(shapes.header(1, 0, 1));
    farModel.initialize(shapes.header(1, 0, 1));
    nearModel.getWorldMatrix()->m[2][3] = -10.0f;
    farModel.getWorldMatrix()->m[2][3] = -90.0f;
    // The far model goes in first, so the order checked below can only come from the sort and not
    // from the order of queueing.
    manager.addModel(&farModel);
    manager.addModel(&nearModel);
    manager.sortPacket();
    ASSERT_EQ(manager.getPacketNumber(), 4u);
    // Kinds come first, then depth within a kind: opaque 0.1 before 0.9, transparent 0.9 before
    // 0.1. Blended shapes need the far ones drawn first so that near ones blend over them.
    const struct
    {
        const _sModel* model;
        uint32_t kind;
    } expected[] = {{&nearModel, 0}, {&farModel, 0}, {&farModel, 2}, {&nearModel, 2}};
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(packet(n)->pModel, expected[n].model) << "packet " << n;
        EXPECT_EQ(_sSceneManager::getPacketSortAttr(packet(n)), expected[n].kind) << "packet " << n;
    }
}

TEST_F(SceneManagerFixture, StateSortOrdersOpaqueShapesByState)
{
    begin(manager, 1);
    manager.setEnableStateSort(true);
    _sStandardModel nearModel, farModel;
    // The nearer model has the larger state id. In an opaque key the state id lies above the
    // depth, so id 10 at depth 0.9 comes before id 20 at depth 0.1.
    nearModel.initialize(shapes.header(1, 0, 0, 20)); // state id 20
    farModel.initialize(shapes.header(1, 0, 0, 10));  // state id 10
    nearModel.getWorldMatrix()->m[2][3] = -10.0f;
    farModel.getWorldMatrix()->m[2][3] = -90.0f;
    manager.addModel(&nearModel);
    manager.addModel(&farModel);
    manager.sortPacket();
    ASSERT_EQ(manager.getPacketNumber(), 2u);
    EXPECT_EQ(packet(0)->pModel, &farModel) << "the smaller state id draws first";
}

TEST_F(SceneManagerFixture, StateIdIsMaskedTo17Bits)
{
    begin(manager, 1);
    manager.setEnableStateSort(true);
    _sStandardModel model;
    // An id of -1 has all bits set. Cut to 17 bits it fills bits 27 to 43 and nothing else;
    // without the mask the extra ones would spill into the group and kind above it and spoil the
    // order.
    model.initialize(shapes.header(1, 0, 0, -1)); // sum of bytes may be negative
    model.getWorldMatrix()->m[2][3] = -50.0f;
    manager.addModel(&model);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_EQ(packet(0)->key, (0x1FFFFull << 27) | kD_HALF);
}

TEST_F(SceneManagerFixture, ShapeListPacket)
{
    begin(manager, 1);
    _sStandardModel model;
    model.initialize(shapes.header(2, 0, 3, 50));
    model.setSortGroup(6);
    // The caller gives run, depth and kind directly. The kind is used as given: shapes 2 to 4 are
    // the transparent group, but the packet gets kind 1.
    manager.addShapeList(&model, 2, 3, 0.5f, 1);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_EQ(packet(0)->key, manager.getSortKey(0.5f, 1, 6, 0));
    EXPECT_EQ(packet(0)->usFirstShape, 2u);
    EXPECT_EQ(packet(0)->usShapeCount, 3u);
    EXPECT_EQ(model.getFlags() & _sModel::kFLAG_QUEUED, 0u) << "a shape run does not mark";

    manager.setEnableStateSort(true);
    manager.addShapeList(&model, 2, 3, 0.5f, 0);
    EXPECT_EQ(packet(1)->key, manager.getSortKey(0.5f, 0, 6, 52)) << "state of the first shape";
    // The header has five shapes, so there is no shape 400 to read a state from. The packet is
    // queued anyway, with state id 0.
    manager.addShapeList(&model, 400, 1, 0.5f, 0);
    EXPECT_EQ(packet(2)->key, manager.getSortKey(0.5f, 0, 6, 0)) << "no such shape: no state";

    // The packet stores 7.0 unchanged while the key uses the clamped depth: (1 - 2^-23) x 2^27 =
    // 2^27 - 16. Without the clamp the depth would run over into the state id bits.
    manager.addShapeList(&model, 0, 1, 7.0f, 0);
    EXPECT_EQ(packet(3)->fDepth, 7.0f) << "the depth is stored as given";
    EXPECT_EQ(packet(3)->key & 0x7FFFFFF, (1u << 27) - 16) << "the key stays within its field";
}

// ---- Primitives ----

class PrimitiveFixture : public SceneManagerFixture
{
protected:
    void SetUp() override
    {
        SceneManagerFixture::SetUp();
        // The second argument is the number of attribute slots, one for each primitive queued. 16
        // covers these tests; one test sets the buffer up again with a single slot to run out.
        _sPrimitive::initializeWorkBuffer(4096, 16);
    }
    void TearDown() override
    {
        _sPrimitive::terminateWorkBuffer();
        SceneManagerFixture::TearDown();
    }

    // Two positioned vertices at (x, y, z).
    void fill(_sPrimitive& p, float x, float y, float z, uint32_t matrixMode, bool blend)
    {
        // The second vertex stays at the origin, so the expected depths show which vertex counts:
        // z -25 gives 0.25 from the first vertex, where an average of the two would give half of
        // that.
        const float vertices[] = {x, y, z, 0.0f, 0.0f, 0.0f};
        // Has to succeed before the copy, since it provides the memory behind pVertexList: two
        // vertices of three floats. As in begin(), a failure leaves only this helper.
        ASSERT_TRUE(p.setup(_sSceneState::kPRIMITIVE_LINES, _sPrimitive::kFORMAT_POSITION, 2));
        std::memcpy(p.pVertexList, vertices, sizeof vertices);
        p.attribute.ulMatrixMode = matrixMode;
        p.attribute.isAlphaBlend = blend;
        p.attribute.usSortGroup = 3;
    }
};

TEST_F(PrimitiveFixture, PrimitiveKindsAndDepths)
{
    struct Row
    {
        const char* name;
        uint32_t matrixMode;
        bool blend;
        bool shareLayer0;
        float z;
        uint32_t kind;
        float depth;
    };
    // 3D primitives take their depth from -z / far and 2D ones use z directly. 2D kinds are the 3D
    // kinds plus 3, so opaque 0 becomes 3 and blended 2 becomes 5, unless 2D shares layer 0 and
    // keeps 0 and 2. Both sorts are clamped at the near end.
    const Row rows[] = {
        {"3D opaque", _sAttribute::kMATRIX_CAMERA, false, false, -25.0f, 0, 0.25f},
        {"3D blended", _sAttribute::kMATRIX_CAMERA, true, false, -25.0f, 2, 0.25f},
        {"3D behind the camera", _sAttribute::kMATRIX_CAMERA, false, false, 5.0f, 0, kMinDepth},
        {"2D opaque", _sAttribute::kMATRIX_2D_SCREEN, false, false, 0.5f, 3, 0.5f},
        {"2D blended", _sAttribute::kMATRIX_2D_SCREEN, true, false, 0.5f, 5, 0.5f},
        {"2D opaque in layer 0", _sAttribute::kMATRIX_2D_SCREEN, false, true, 0.5f, 0, 0.5f},
        {"2D blended in layer 0", _sAttribute::kMATRIX_2D_SCREEN, true, true, 0.5f, 2, 0.5f},
        {"2D depth 0", _sAttribute::kMATRIX_2D_SCREEN, false, false, 0.0f, 3, kMinDepth},
    };
    for (const Row& row : rows) {
        _sSceneManager m;
        ASSERT_TRUE(m.initialize(1));
        m.attachCamera(&camera);
        m.beginPacketList();
        m.setEnableDivide2DSort(!row.shareLayer0);
        _sPrimitive p;
        fill(p, 1.0f, 2.0f, row.z, row.matrixMode, row.blend);
        // Remembered before the add, because queueing hands the vertex data to the packet and sets
        // the primitive's pointer to null.
        void* vertices = p.pVertexList;
        m.addPrimitive(&p);
        ASSERT_EQ(m.getPacketNumber(), 1u) << row.name;
        const scenePacket* q = m.getPacketList()[0];
        EXPECT_EQ(q->type, scenePacket::kTYPE_PRIMITIVE) << row.name;
        EXPECT_EQ(_sSceneManager::getPacketSortAttr(q), row.kind) << row.name;
        EXPECT_FLOAT_EQ(q->fDepth, row.depth) << row.name;
        EXPECT_EQ(q->key, m.getSortKey(row.depth, row.kind, 3, 0)) << row.name;
        EXPECT_EQ(q->pVertexData, vertices) << row.name;
        EXPECT_EQ(q->usPrimitiveType, _sSceneState::kPRIMITIVE_LINES) << row.name;
        EXPECT_EQ(q->ulVertexCount, 2u) << row.name;
        ASSERT_NE(q->pAttribute, nullptr) << row.name;
        EXPECT_NE(q->pAttribute, &p.attribute) << row.name << ": the packet holds a copy";
        EXPECT_EQ(q->pAttribute->usSortGroup, 3u) << row.name;
        EXPECT_EQ(p.pVertexList, nullptr) << row.name << ": the vertex data is detached";
        m.terminate();
        scenePacket::rewind();
        // Gives the work buffer's space back for the next row. It comes last, when the packets
        // that point at the vertices and attributes are no longer in use.
        _sPrimitive::reset();
    }
}

TEST_F(PrimitiveFixture, TwoDimensionalPrimitivesSortAfterEvery3DPacket)
{
    begin(manager, 1);
    _sPrimitive flat, blended3D;
    fill(flat, 0.0f, 0.0f, kMinDepth, _sAttribute::kMATRIX_2D_SCREEN, false);
    fill(blended3D, 0.0f, 0.0f, -99.0f, _sAttribute::kMATRIX_CAMERA, true);
    // Everything below the kind is arranged against the expected order: the 3D primitive has the
    // highest group and is almost at far, the 2D one has the smallest depth. The 2D one still
    // comes last because kind 3 outranks kind 2 in the top bits.
    blended3D.attribute.usSortGroup = 0xFFFF;
    manager.addPrimitive(&flat);
    manager.addPrimitive(&blended3D);
    manager.sortPacket();
    ASSERT_EQ(manager.getPacketNumber(), 2u);
    EXPECT_EQ(_sSceneManager::getPacketSortAttr(packet(0)), 2u);
    EXPECT_EQ(_sSceneManager::getPacketSortAttr(packet(1)), 3u);
}

TEST_F(PrimitiveFixture, ForcedPunchThroughChangesOnlyTheCopy)
{
    begin(manager, 1);
    // The manager's setting is applied to the attribute copy in the packet. The caller's primitive
    // keeps its own value and can be queued elsewhere without the forced punch-through.
    manager.setEnableForcedPunchThrough(true);
    manager.setForcedPunchThroughThresholdNumber(200);
    _sPrimitive p;
    fill(p, 0.0f, 0.0f, -50.0f, _sAttribute::kMATRIX_CAMERA, false);
    manager.addPrimitive(&p);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_TRUE(packet(0)->pAttribute->isPunchThrough);
    EXPECT_EQ(packet(0)->pAttribute->ulThreshold, 200u);
    EXPECT_FALSE(p.attribute.isPunchThrough);
}

TEST_F(PrimitiveFixture, AllBackToFrontPrimitive)
{
    begin(manager, 1);
    manager.enableSortAttr(false);
    _sPrimitive p;
    fill(p, 0.0f, 0.0f, 0.5f, _sAttribute::kMATRIX_2D_SCREEN, false);
    manager.addPrimitive(&p);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    // With the kinds turned off, even a 2D primitive gets kind 2 instead of 3, so it no longer
    // sorts behind the 3D packets by kind.
    EXPECT_EQ(packet(0)->key, manager.getSortKey(0.5f, 2, 3, 0));
}

TEST_F(PrimitiveFixture, PrimitivesThatAreNotQueued)
{
    begin(manager, 1);
    // Never set up, so it has no vertex data and is skipped like a null pointer.
    _sPrimitive empty;
    manager.addPrimitive(&empty);
    manager.addPrimitive(nullptr);
    EXPECT_EQ(manager.getPacketNumber(), 0u);
    EXPECT_FALSE(_sScene::bPacketOverflow) << "missing vertex data raises no flag";

    // A list of size 0 can be created and refuses every packet, which makes it the shortest way to
    // a drop for lack of room.
    ASSERT_TRUE(manager.createPacketList(0));
    _sPrimitive p;
    fill(p, 0.0f, 0.0f, -50.0f, _sAttribute::kMATRIX_CAMERA, false);
    // Read after the list is made and before the add, so any slot taken by the refused add would
    // show. The primitive also keeps its vertices and can be queued again.
    const uint32_t attributes = _sPrimitive::getUsedAttributeNumber();
    manager.addPrimitive(&p);
    EXPECT_TRUE(_sScene::bPacketOverflow);
    EXPECT_NE(p.pVertexList, nullptr) << "a dropped primitive keeps its vertices";
    EXPECT_EQ(_sPrimitive::getUsedAttributeNumber(), attributes) << "and takes no attribute slot";
}

TEST_F(PrimitiveFixture, FullAttributeBufferQueuesNothing)
{
    // One attribute slot for two primitives: the first takes it, the second cannot get a copy and
    // is not queued. This shortage is reported by the primitive buffer's own overflow state.
    _sPrimitive::initializeWorkBuffer(4096, 1);
    begin(manager, 1);
    _sPrimitive a, b;
    fill(a, 0.0f, 0.0f, -50.0f, _sAttribute::kMATRIX_CAMERA, false);
    fill(b, 0.0f, 0.0f, -50.0f, _sAttribute::kMATRIX_CAMERA, false);
    manager.addPrimitive(&a);
    manager.addPrimitive(&b);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_NE(packet(0)->pAttribute, nullptr);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
}

TEST_F(PrimitiveFixture, FormatWithoutPositionIsKeyedAtTheOrigin)
{
    begin(manager, 1);
    _sPrimitive p;
    // A color-only vertex has no position to read, so the depth is taken at z 0, which the 2D rule
    // clamps to the minimum. Reading the color bytes as a position would give a meaningless key.
    ASSERT_TRUE(p.setup(_sSceneState::kPRIMITIVE_POINTS, _sPrimitive::kFORMAT_COLOR, 1));
    p.attribute.ulMatrixMode = _sAttribute::kMATRIX_2D_SCREEN;
    manager.addPrimitive(&p);
    ASSERT_EQ(manager.getPacketNumber(), 1u);
    EXPECT_EQ(packet(0)->fDepth, kMinDepth);
}

// ---- Execution-time pieces that need no GL ----

TEST_F(SceneManagerFixture, PassCallbacksSwitchTheTransparentFlag)
{
    const uint32_t saved = _sSystem::ulFlags;
    // Transparent runs first so that the opaque callback has a set bit to clear. The flags are
    // shared by the whole system, hence the restore at the end.
    callbackTransparentProc(nullptr);
    EXPECT_NE(_sSystem::ulFlags & _sSystem::kFLAG_TRANSPARENT_PASS, 0u);
    callbackOpaqueProc(nullptr);
    EXPECT_EQ(_sSystem::ulFlags & _sSystem::kFLAG_TRANSPARENT_PASS, 0u);
    _sSystem::ulFlags = saved;
}

// ---- Switches ----

TEST_F(SceneManagerFixture, SwitchesSetTheirFlags)
{
    using Setter = _sSceneManager* (_sSceneManager::*)(bool);
    struct Row
    {
        const char* name;
        Setter setter;
        uint32_t bit;
        // False marks switches stored the other way round: their bit means "off". A manager with
        // all flags 0 therefore has depth buffer, execution, sorting and the 2D split enabled.
        bool setWhenTrue;
    };
    const Row rows[] = {
        {"dither", &_sSceneManager::enableDither, 0x10, true},
        {"wireframe", &_sSceneManager::enableWireFrame, 0x20, true},
        {"clear colour", &_sSceneManager::setEnableClearColor, 0x40, true},
        {"clear depth", &_sSceneManager::setEnableClearDepth, 0x80, true},
        {"depth buffer", &_sSceneManager::enableDepthBuffer, 0x800, false},
        {"execute", &_sSceneManager::setEnableExecutePacket, 0x1000, false},
        {"sort", &_sSceneManager::setEnableSortPacket, 0x2000, false},
        {"sort attr", &_sSceneManager::enableSortAttr, 0x4000, false},
        {"ortho scale", &_sSceneManager::enableOrthoScale, 0x8000, true},
        {"clear stencil", &_sSceneManager::setEnableClearStencil, 0x10000, true},
        {"state sort", &_sSceneManager::setEnableStateSort, 0x20000, true},
        {"divide 2D", &_sSceneManager::setEnableDivide2DSort, 0x80000, false},
    };
    for (const Row& row : rows) {
        _sSceneManager m;
        // The setters return the manager itself, so calls can be chained.
        EXPECT_EQ((m.*row.setter)(true), &m) << row.name;
        EXPECT_EQ((m.getFlags() & row.bit) != 0, row.setWhenTrue) << row.name;
        // The manager is new and its flags start at 0, so any other bit found here was set by this
        // switch.
        EXPECT_EQ(m.getFlags() & ~row.bit, 0u) << row.name << ": no other bit";
        (m.*row.setter)(false);
        EXPECT_EQ((m.getFlags() & row.bit) != 0, !row.setWhenTrue) << row.name;
    }
}

TEST_F(SceneManagerFixture, EightStoredSwitches)
{
    using Set = void (_sSceneManager::*)(bool);
    using Get = bool (_sSceneManager::*)() const;
    struct Row
    {
        const char* name;
        Set set;
        Get get;
    };
    const Row rows[] = {
        {"alpha test opaque", &_sSceneManager::setDisableAlphaTestOpaque,
         &_sSceneManager::getDisableAlphaTestOpaque},
        {"alpha test punch-through", &_sSceneManager::setDisableAlphaTestPunchThrough,
         &_sSceneManager::getDisableAlphaTestPunchThrough},
        {"alpha test transparent", &_sSceneManager::setDisableAlphaTestTransparent,
         &_sSceneManager::getDisableAlphaTestTransparent},
        {"depth test opaque", &_sSceneManager::setDisableDepthTestOpaque,
         &_sSceneManager::getDisableDepthTestOpaque},
        {"depth test punch-through", &_sSceneManager::setDisableDepthTestPunchThrough,
         &_sSceneManager::getDisableDepthTestPunchThrough},
        {"depth test transparent", &_sSceneManager::setDisableDepthTestTransparent,
         &_sSceneManager::getDisableDepthTestTransparent},
        {"depth write opaque", &_sSceneManager::setDisableDepthWriteOpaque,
         &_sSceneManager::getDisableDepthWriteOpaque},
        {"depth write punch-through", &_sSceneManager::setDisableDepthWritePunchThrough,
         &_sSceneManager::getDisableDepthWritePunchThrough},
    };
    for (const Row& row : rows) {
        _sSceneManager m;
        (m.*row.set)(true);
        EXPECT_TRUE((m.*row.get)()) << row.name;
        // Checks the other seven getters after one setter, which would catch two switches sharing
        // storage or a getter paired with the wrong one. None of them lives in the flags word.
        for (const Row& otherRow : rows) {
            if (&otherRow == &row)
                continue;
            EXPECT_FALSE((m.*otherRow.get)()) << row.name << " changed " << otherRow.name;
        }
        EXPECT_EQ(m.getFlags(), 0u) << row.name;
    }
}

// ---- Fog ----

TEST_F(SceneManagerFixture, FogSettersKeepTheCoefficientsAndFlag)
{
    ASSERT_TRUE(manager.initialize(1));
    // With near 10 and far 110 the range is 100, so the scale is 110 / 100 = 1.1 and the offset -1
    // / 100 = -0.01. Any kind but none also sets the fog flag.
    manager.setFog(_sScene::kFOG_LINEAR, 0.5f, 10.0f, 110.0f, _sColor8(0x11223344u));
    EXPECT_NE(manager.getFlags() & _sSceneManager::kFLAG_FOG, 0u);
    EXPECT_FLOAT_EQ(manager.getFogScale(), 1.1f);
    EXPECT_FLOAT_EQ(manager.getFogOffset(), -0.01f);
    _sScene::FOG_KIND kind;
    float density, fogNear, fogFar;
    _sColor8 color;
    manager.getFog(&kind, &density, &fogNear, &fogFar, &color);
    EXPECT_EQ(kind, _sScene::kFOG_LINEAR);
    EXPECT_EQ(density, 0.5f);
    EXPECT_EQ(fogNear, 10.0f);
    EXPECT_EQ(fogFar, 110.0f);
    EXPECT_EQ(color.color, 0x11223344u);

    manager.setFogType(_sScene::kFOG_NONE);
    EXPECT_EQ(manager.getFlags() & _sSceneManager::kFLAG_FOG, 0u);
    manager.setFogType(_sScene::kFOG_EXP2);
    EXPECT_NE(manager.getFlags() & _sSceneManager::kFLAG_FOG, 0u);
    // Starts with a value different from the manager's, so a write through the pointer would show;
    // the kind is given by the return value.
    _sScene::FOG_KIND untouched = _sScene::kFOG_EXP;
    EXPECT_EQ(manager.getFogType(&untouched), _sScene::kFOG_EXP2);
    EXPECT_EQ(untouched, _sScene::kFOG_EXP) << "the pointer is not written";
    manager.setFogDensity(0.25f);
    EXPECT_EQ(manager.getFogDensity(), 0.25f);
    manager.setFogColor(_sColor8(0xFF000000u));
    EXPECT_EQ(manager.getFogColor().color, 0xFF000000u);
}

TEST_F(SceneManagerFixture, FogFarEqualToNearBecomesATenth)
{
    ASSERT_TRUE(manager.initialize(1));
    // Near is still 0 here, so far 5 is accepted. Setting near to 5 then makes the range empty,
    // and far is replaced by 0.1 to keep far - near away from zero. The scale becomes 0.1 / (0.1 -
    // 5), a negative but finite number.
    manager.setFogFar(5.0f);
    manager.setFogNear(5.0f);
    EXPECT_EQ(manager.getFogFar(), 0.1f);
    EXPECT_FLOAT_EQ(manager.getFogScale(), 0.1f / (0.1f - 5.0f));
    EXPECT_TRUE(std::isfinite(manager.getFogOffset()));

    // The replacement value does not help when near is 0.1 itself, since far - near is 0 again;
    // the coefficients must still come out finite.
    manager.setFogNear(0.1f); // far is 0.1 already: the range stays empty
    EXPECT_TRUE(std::isfinite(manager.getFogScale()));
    EXPECT_TRUE(std::isfinite(manager.getFogOffset()));
}

// ---- Viewport, clears, attachments ----

TEST_F(SceneManagerFixture, ViewportFromTheBottom)
{
    struct Row
    {
        const char* name;
        uint32_t x, y, width, height;
        int32_t targetHeight;
        uint32_t bottomY;
    };
    // The stored y counts from the top, the four-value getter returns it from the bottom: target
    // height - y - height, or the window height when the target is -1. So 480 - 0 - 100 = 380 and
    // 256 - 16 - 32 = 208, with a negative result cut to 0. In the last row y + height would wrap
    // to 16 in 32 bits and wrongly give 464.
    const Row rows[] = {
        {"640 x 100 at the top of a 480 window", 0, 0, 640, 100, -1, 380},
        {"whole window", 0, 0, 640, 480, -1, 0},
        {"on a 256-high target", 8, 16, 64, 32, 256, 208},
        {"reaching below the window", 0, 400, 640, 200, -1, 0},
        {"huge y does not wrap", 0, 0xFFFFFFF0u, 10, 0x20, -1, 0},
    };
    for (const Row& row : rows) {
        _sViewport v;
        v.x = row.x;
        v.y = row.y;
        v.width = row.width;
        v.height = row.height;
        v.targetWidth = row.targetHeight;
        v.targetHeight = row.targetHeight;
        manager.setViewport(&v);
        // Started at 1 so that an output left unwritten shows up where 0 is expected.
        uint32_t x = 1, y = 1, w = 1, h = 1;
        manager.getViewport(&x, &y, &w, &h);
        EXPECT_EQ(x, row.x) << row.name;
        EXPECT_EQ(y, row.bottomY) << row.name;
        EXPECT_EQ(w, row.width) << row.name;
        EXPECT_EQ(h, row.height) << row.name;
        _sViewport out;
        manager.getViewport(&out);
        EXPECT_EQ(out.targetHeight, row.targetHeight) << row.name << ": all six are copied";
    }
    manager.setViewport(1, 2, 3, 4);
    _sViewport out;
    manager.getViewport(&out);
    EXPECT_EQ(out.targetWidth, -1);
    EXPECT_EQ(out.targetHeight, -1);
    // Null is accepted by setter and getters alike, for the whole structure and for each single
    // output.
    manager.setViewport(nullptr);
    manager.getViewport(nullptr);
    manager.getViewport(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(SceneManagerFixture, ClearsAndScissor)
{
    manager.setViewportClearMode(true, false, _sColor8(0xFF0000FFu));
    EXPECT_TRUE(manager.isEnableClearColor());
    EXPECT_FALSE(manager.isEnableClearDepth());
    EXPECT_EQ(manager.getBackgroundColor().color, 0xFF0000FFu);
    manager.setCopyClearMode(true, _sColor8(0x80808080u));
    EXPECT_NE(manager.getFlags() & _sSceneManager::kFLAG_COPY_CLEAR, 0u);
    EXPECT_EQ(manager.getCopyClearColor().color, 0x80808080u);
    manager.setClearStencilValue(3);
    EXPECT_EQ(manager.getClearStencilValue(), 3u);
    manager.setScissor(10, 0, 10, 0);
    uint32_t s[4];
    manager.getScissor(&s[0], &s[1], &s[2], &s[3]);
    EXPECT_EQ(s[0], 10u);
    EXPECT_EQ(s[2], 10u);
    EXPECT_EQ(s[3], 0u);
}

TEST_F(SceneManagerFixture, DepthBufferAndFrameBufferAttachments)
{
    Owned<_sSerial::_sTexture> owned(enginetest::create<_sSerial::_sTexture>());
    _sSerial::_sTexture* texture = owned.get();
    manager.attachDepthBuffer(texture, true);
    EXPECT_EQ(manager.getDepthBuffer(), texture);
    EXPECT_NE(manager.getFlags() & _sSceneManager::kFLAG_DEPTH_ONLY, 0u);
    manager.attachDepthBuffer(texture, false);
    EXPECT_EQ(manager.getFlags() & _sSceneManager::kFLAG_DEPTH_ONLY, 0u);
    manager.attachDepthBuffer(texture, true);
    // Asks for depth-only with no texture. The flag is cleared despite the true, so depth-only
    // cannot stay set without a depth buffer.
    manager.attachDepthBuffer(nullptr, true);
    EXPECT_EQ(manager.getDepthBuffer(), nullptr);
    EXPECT_EQ(manager.getFlags() & _sSceneManager::kFLAG_DEPTH_ONLY, 0u) << "null clears both";
    manager.attachColorBuffer(texture);
    EXPECT_EQ(manager.getColorBuffer(), texture);

    _sSceneFrameBuffer target;
    target.param.ulWidth = 256;
    target.param.ulHeight = 128;
    manager.setViewport(0, 0, 256, 128);
    // Attaching copies the frame buffer's size into the viewport's target size, replacing the -1
    // that setViewport left there while nothing was attached.
    manager.attachFrameBuffer(&target);
    _sViewport v;
    manager.getViewport(&v);
    EXPECT_EQ(v.targetWidth, 256);
    EXPECT_EQ(v.targetHeight, 128);
    // A viewport set afterwards stays inside the frame buffer: y counts from its bottom.
    manager.setViewport(8, 16, 64, 32);
    manager.getViewport(&v);
    EXPECT_EQ(v.targetWidth, 256);
    EXPECT_EQ(v.targetHeight, 128);
    uint32_t x = 0, y = 0, w = 0, h = 0;
    manager.getViewport(&x, &y, &w, &h);
    EXPECT_EQ(y, 128u - 16u - 32u);
    manager.attachFrameBuffer(nullptr);
    EXPECT_EQ(manager.getFrameBuffer(), nullptr);
    manager.getViewport(&v);
    EXPECT_EQ(v.targetHeight, 128) << "null only clears the frame buffer";
}

TEST_F(SceneManagerFixture, OcclusionResultNeedsAQuery)
{
    // Switching queries off when none was made leaves both the query and its result at 0.
    manager.setOcclusionQuery(false);
    EXPECT_EQ(manager.getFlags() & _sSceneManager::kFLAG_OCCLUSION_QUERY, 0u);
    EXPECT_EQ(manager.getOcclusionQuery(), 0u);
    EXPECT_EQ(manager.getOcclusionResult(), 0u);
}

// ---- What the GL side reads ----

TEST_F(SceneManagerFixture, SceneViewMirrorsTheManager)
{
    // Set before begin, because the view takes the camera values copied at begin rather than those
    // of the live camera.
    camera.mView.m[1][3] = 7.0f;
    camera.isOrtho = 1;
    begin(manager, 1);
    // Fog and switches are set after the begin and still appear in the view: fillSceneView reads
    // them when it is called.
    manager.setFog(_sScene::kFOG_EXP, 0.3f, 2.0f, 20.0f, _sColor8(0xFFABCDEFu));
    manager.enableOrthoScale(true);
    manager.enableDepthBuffer(false);
    _sSceneView view;
    manager.fillSceneView(&view);
    EXPECT_EQ(view.fogKind, 2u);
    EXPECT_EQ(view.fogDensity, 0.3f);
    EXPECT_EQ(view.fogNear, 2.0f);
    EXPECT_EQ(view.fogFar, 20.0f);
    EXPECT_EQ(view.fogColor.color, 0xFFABCDEFu);
    EXPECT_EQ(view.mtxView.m[1][3], 7.0f);
    EXPECT_TRUE(view.mtxProjection == manager.getProjectionMatrix());
    EXPECT_EQ(view.cameraNear, 1.0f);
    EXPECT_EQ(view.cameraFar, 100.0f);
    EXPECT_TRUE(view.hasCamera);
    EXPECT_EQ(view.cameraKind, 1u);
    EXPECT_TRUE(view.orthoScale);
    EXPECT_TRUE(view.mtxOrthoScale3D == manager.getOrthoScaleMatrix());
    EXPECT_TRUE(view.mtxOrthoScale2D == manager.getOrthoScaleOffsetMatrix());
    EXPECT_EQ(view.viewportWidth, 640u);
    EXPECT_EQ(view.viewportHeight, 480u);
    EXPECT_TRUE(view.depthBufferDisabled);
    manager.fillSceneView(nullptr);
}

// ---- Geometry helpers ----

TEST_F(SceneManagerFixture, ProjectToViewportPixels)
{
    begin(manager, 1);
    _sVector3d out{};
    // The camera is the identity, so the point is already in the -1 to 1 range: x = (0.5 + 1) / 2
    // x 640 = 480 and y = (1 + 0.5) / 2 x 480 = 360, with y growing downwards.
    manager.getProject(&out, {0.5f, -0.5f, 0.0f}, _sMatrix34::unit);
    EXPECT_FLOAT_EQ(out.x, 480.0f);
    EXPECT_FLOAT_EQ(out.y, 360.0f);
    EXPECT_FLOAT_EQ(out.z, 1.0f / 16777215.0f);
    _sMatrix34 shift = _sMatrix34::unit;
    // Moves the point from x 0.5 to 0, the middle of the 640 wide viewport.
    shift.m[0][3] = -0.5f;
    manager.getProject(&out, {0.5f, 0.0f, 0.0f}, shift);
    EXPECT_FLOAT_EQ(out.x, 320.0f) << "the matrix applies to the point";
    manager.getProject(nullptr, {}, _sMatrix34::unit);
}

TEST_F(SceneManagerFixture, ProjectWithZeroWStaysFinite)
{
    // Turns the bottom row of the projection into zeros, so w is 0 for any point. Dividing by it
    // unguarded would give infinity or NaN.
    camera.mProjection.m[3][3] = 0.0f;
    begin(manager, 1);
    _sVector3d out{};
    manager.getProject(&out, {0.0f, 0.0f, 0.0f}, _sMatrix34::unit);
    EXPECT_TRUE(std::isfinite(out.x));
    EXPECT_TRUE(std::isfinite(out.y));
}

TEST_F(SceneManagerFixture, UnprojectAlongTheViewRay)
{
    camera.vEye = {0.0f, 0.0f, 1.0f};
    camera.fNear = 0.0f;
    camera.fFar = 10.0f;
    begin(manager, 1);
    _sVector3d out{};
    // The pixel is the centre of the 640 x 480 viewport, so the point lies on the view axis and x
    // and y come out as 0.
    manager.getUnProject(&out, {320.0f, 240.0f, 0.5f}, _sMatrix34::zero);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    EXPECT_FLOAT_EQ(out.z, -5.0f);

    _sSceneManager noCamera;
    // Filled with ones to show that the output is written even without a camera. The viewport of a
    // manager that was never initialized is 0 x 0, so its size cannot be used as a divisor here.
    out = {1.0f, 1.0f, 1.0f};
    noCamera.getUnProject(&out, {0.0f, 0.0f, 0.0f}, _sMatrix34::unit);
    EXPECT_EQ(out.x, 0.0f) << "no camera, no viewport: the origin";
}

} // namespace
} // namespace scenemanagertest
