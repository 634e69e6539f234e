// The layout adaptor's environment without GL: the registry and the camera group table, the
// camera table and its attach rule, the matrix and attribute stacks with their bounds, the
// primitive store, the vertex budget and the release step; the layout camera built from its
// resource, moved and rolled, and given up through the deletion check; the screen helpers; and
// the immediate primitives' vertices as they land in the engine's work buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "layout/VelotraCameraResource.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"

namespace envtest {
namespace {

constexpr uint32_t kMainId = 7;  // the default environment's scene manager
constexpr uint32_t kOtherId = 9; // a second environment, camera group 2
// The group differs from both manager ids, so a table that stored an id under an id instead of
// under a group would show up in the checks.
constexpr uint32_t kOtherGroup = 2;

// Filled by the handler and searched by diagnosed(). It gathers across a whole test, so a test
// clears it before a step whose message could already be present from an earlier step.
std::vector<std::string> g_diagnoses;
// A plain function matches the handler type, which is why the messages go to a global and not into
// the fixture. The level is ignored. A null message is stored as an empty string, because building
// a std::string from a null pointer is undefined.
void recordDiagnosis(nuvo::ErrorLevel, const char* message)
{
    g_diagnoses.push_back(message ? message : "");
}

// The layout through which the tests read textured vertices back from the work buffer: three
// floats, a packed colour and two floats, 24 bytes in all. Line strips carry positions alone and
// must not be read through it.
struct EngineVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class EnvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the rest of the setup so that whatever is reported from here on is
        // recorded. The old handler is kept for TearDown.
        m_previousHandler = nuvo::Platform::setDiagnosisHandler(recordDiagnosis);
        g_diagnoses.clear();
        // The window size lives in statics that outlast the test, so the old values are saved here
        // and written back in TearDown. Several expected numbers, such as the centre (320, 240),
        // follow from 640 x 480.
        m_oldWindow[0] = _sSystem::ulWindowSizeX;
        m_oldWindow[1] = _sSystem::ulWindowSizeY;
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        scenePacket::rewind();
        OvContainer::Init(64);
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, so
        // TearDown has to cope with a partly built fixture.
        ASSERT_TRUE(m_main.initialize(kMainId));
        ASSERT_TRUE(m_other.initialize(kOtherId));
        // Room for a whole pool of primitives and the release callbacks.
        ASSERT_TRUE(m_main.createPacketList(2048));
        // Ten units from the origin with a 90 degree vertical angle: at the origin's depth the
        // view reaches 10 units up and down from the centre. The projection test relies on this.
        m_gameCamera.vEye = {0, 0, 10};
        m_gameCamera.vTarget = {0, 0, 0};
        m_gameCamera.setLookAt();
        m_gameCamera.setPerspective(1.5707964f, 640.0f / 480.0f, 1.0f, 100.0f);
        // The camera must be attached before the default environment is created below, because
        // that environment adopts the camera it finds on its scene manager.
        m_main.attachCamera(&m_gameCamera);
        m_main.beginPacketList();
        m_other.beginPacketList();
        // The default environment comes first and stays current when the second is created, so a
        // test starts with g_pEnv on m_main. The last argument is the camera group: 0 maps the
        // manager's own id, 2 maps entry 2 to manager 9.
        OvEnv::createOvEnv(&m_main, true, 0);
        OvEnv::createOvEnv(&m_other, false, kOtherGroup);
    }

    void TearDown() override
    {
        // The order matters. Ending the environments destroys their registered cameras, which puts
        // them on OvContainer's list, so the container has to exist until then. The scene managers
        // go after both because environments and cameras refer to them.
        OvEnv::TerminateOvEnv();
        OvContainer::Terminate();
        m_main.terminate();
        m_other.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        // These statics are not tied to an environment and some tests change them, so they are put
        // back by hand; otherwise the result of a test would depend on which one ran before it.
        OvPrimitive::uCurrentPrimitiveType = 4;
        OvPrimitive::bCurrentTransparent = 1;
        OvEnv::_cameraResourceIndex = 0;
        OvEnv::_bAutoAttachCamera = true;
        _sMatrixStack::initialize();
        _sSystem::ulWindowSizeX = m_oldWindow[0];
        _sSystem::ulWindowSizeY = m_oldWindow[1];
        nuvo::Platform::setDiagnosisHandler(m_previousHandler);
    }

    // Looks for a part of the text in the messages gathered since the last clear, so a test
    // depends on a few telling words and not on the full wording.
    bool diagnosed(const char* part) const
    {
        for (const std::string& d : g_diagnoses)
            if (d.find(part) != std::string::npos)
                return true;
        return false;
    }

    // A camera resource of the group, perspective or not, authored for width x height.
    static velotra_nuvo::VelotraCameraResource* resource(uint8_t group, bool perspective,
                                                         uint32_t width, uint32_t height)
    {
        // The new resource carries one reference. OvCamera::Create takes that reference over when
        // it succeeds; when it refuses, the reference stays with the caller, who must unlink it or
        // hand it on.
        velotra_nuvo::VelotraCameraResource* r = velotra_nuvo::VelotraCameraResource::_create();
        r->_cameraID = group;
        // The distance of 500 to the target feeds later expectations: the view translation of -500
        // and the per-pixel angle 2 * atan(480 / 500).
        r->_position = {0, 0, 500};
        r->_target = {0, 0, 0};
        r->_upVector = {0, 1, 0};
        // Degrees here, while the engine camera holds radians; the perspective test converts
        // before it compares.
        r->_fFovY = 45.0f;
        r->_fNear = 1.0f;
        r->_fFar = 2000.0f;
        r->_bPerspective = perspective;
        r->_width = width;
        r->_height = height;
        return r;
    }

    // A layout camera of the other environment; the caller destroys it.
    OvCamera* otherCamera() { return OvCamera::Create(resource(kOtherGroup, true, 640, 480)); }

    // Queueing hands a slot's vertices and a copy of its attribute to a packet of the scene
    // manager (the slot is detached for its next use): the n-th primitive queued this frame.
    const scenePacket* queued(uint32_t n) const
    {
        // Gives null for an index at or past the packet count, so a test asserts on the result
        // before it reads through it.
        return n < m_main.getPacketNumber() ? m_main.getPacketList()[n] : nullptr;
    }
    // Has no check of its own: the caller must already know that packet n exists, or queued(n) is
    // null and gets dereferenced. The cast holds for textured vertices alone.
    const EngineVertex* queuedVertices(uint32_t n) const
    {
        return static_cast<const EngineVertex*>(queued(n)->pVertexData);
    }

    _sSceneManager m_main;
    _sSceneManager m_other;
    // Owned by the fixture and merely borrowed by the adaptor, so it has to stay alive until
    // TearDown has ended the environments.
    _sCamera m_gameCamera;
    uint32_t m_oldWindow[2] = {};
    nuvo::DiagnosisHandler m_previousHandler = nullptr;
};

// ---- Registry ----

TEST_F(EnvTest, TheDefaultEnvironmentIsCurrentWithTheGameCameraAdopted)
{
    OvEnv* env = OvEnv::get(kMainId);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(g_pEnv, env);
    EXPECT_EQ(OvEnv::_defaultID, kMainId);
    EXPECT_EQ(OvEnv::_currentIndex, kMainId);
    EXPECT_EQ(_sPrimitive::pSceneManagerCurrent, &m_main);
    // The adopted camera wraps the game's engine camera without owning it, and it has no resource
    // because it was not built from one.
    ASSERT_EQ(env->GetCameraCount(), 1u) << "exactly the default camera";
    OvCamera* adopted = env->GetCameraAt(0);
    EXPECT_EQ(adopted, OvEnv::_pDefaultCamera);
    EXPECT_EQ(adopted->GetEngineCamera(), &m_gameCamera);
    EXPECT_FALSE(adopted->OwnsEngineCamera());
    EXPECT_EQ(adopted->GetResource(), nullptr);
    EXPECT_EQ(env->GetCurrentCamera(), adopted);
    EXPECT_EQ(m_main.getAttachedCamera(), &m_gameCamera) << "nothing re-attached";
    // An environment that is not the default starts with an empty camera table, even though it was
    // given a camera group.
    EXPECT_EQ(OvEnv::get(kOtherId)->GetCameraCount(), 0u);
    EXPECT_NE(OvEnv::_pParticleVertexBuffer, nullptr);
}

TEST_F(EnvTest, TheCameraGroupTableMapsGroupsToSceneManagers)
{
    // Group 0 maps the manager's own id; a non-zero group maps that group.
    EXPECT_EQ(OvEnv::_cameraID2SceneManIDTable[kMainId], kMainId);
    EXPECT_EQ(OvEnv::_cameraID2SceneManIDTable[kOtherGroup], kOtherId);
    // The table is indexed by group, not by manager id: creating manager 9 with group 2 fills
    // entry 2 and leaves entry 9 at zero.
    EXPECT_EQ(OvEnv::_cameraID2SceneManIDTable[kOtherId], 0u);
    // Passing group 0 does not fill entry 0. A camera resource of group 0 therefore names scene
    // manager 0, which the adoption test uses as its refused case.
    EXPECT_EQ(OvEnv::_cameraID2SceneManIDTable[0], 0u);
}

TEST_F(EnvTest, SetCurrentSelectsByIdAndKeepsTheCurrentForAnUnknownId)
{
    // Three things have to move together: the global environment pointer, the current index and
    // the scene manager that primitives are queued to. If one lagged behind, drawing would reach
    // the wrong manager.
    OvEnv::setCurrent(kOtherId);
    EXPECT_EQ(g_pEnv, OvEnv::get(kOtherId));
    EXPECT_EQ(OvEnv::_currentIndex, kOtherId);
    EXPECT_EQ(_sPrimitive::pSceneManagerCurrent, &m_other);

    // The current environment is the second one at this point, so the checks below tell "stays as
    // it was" apart from "falls back to the default".
    g_diagnoses.clear();
    OvEnv::setCurrent(33);
    EXPECT_EQ(g_pEnv, OvEnv::get(kOtherId)) << "unknown id: the current environment stays";
    EXPECT_EQ(OvEnv::_currentIndex, kOtherId);
    EXPECT_TRUE(diagnosed("no environment"));

    OvEnv::setCurrent(0);
    EXPECT_EQ(g_pEnv, OvEnv::get(kMainId)) << "0 is the default";
    // Looking up an unknown id, even after the failed setCurrent above, creates no entry for it.
    EXPECT_EQ(OvEnv::get(33), nullptr);
}

TEST_F(EnvTest, ASecondCreationForAnIdKeepsItsEnvironmentAndNullIsRefused)
{
    OvEnv* before = OvEnv::get(kOtherId);
    // The value 5 marks this environment. Comparing pointers alone could miss a rebuild that
    // happened to land at the same address, while a rebuilt environment would have lost the 5.
    before->SetSortGroup(5);
    OvEnv::createOvEnv(&m_other, false, 4);
    EXPECT_EQ(OvEnv::get(kOtherId), before);
    EXPECT_EQ(before->GetSortGroup(), 5u);
    EXPECT_TRUE(diagnosed("already has"));
    g_diagnoses.clear();
    // The default flag is set on purpose: a null manager is refused before it can disturb the
    // default id.
    OvEnv::createOvEnv(nullptr, true, 0);
    EXPECT_TRUE(diagnosed("no scene manager"));
    EXPECT_EQ(OvEnv::_defaultID, kMainId);

    // A second default becomes an ordinary environment; the first default camera stays.
    _sSceneManager third;
    ASSERT_TRUE(third.initialize(11));
    // Remembered so that the check below can show the static still names the first default's
    // camera after a second default was asked for.
    OvCamera* defaultCamera = OvEnv::_pDefaultCamera;
    g_diagnoses.clear();
    OvEnv::createOvEnv(&third, true, 0);
    EXPECT_TRUE(diagnosed("a default environment exists"));
    ASSERT_NE(OvEnv::get(11), nullptr);
    EXPECT_EQ(OvEnv::_defaultID, kMainId);
    EXPECT_EQ(OvEnv::_pDefaultCamera, defaultCamera);
    EXPECT_EQ(g_pEnv, OvEnv::get(kMainId));
    EXPECT_EQ(OvEnv::get(11)->GetCameraCount(), 0u);
    // The third manager is local to this test, so the environment that refers to it has to end
    // before the manager does. TearDown makes the same call again later, when nothing is left to
    // end.
    OvEnv::TerminateOvEnv();
    third.terminate();
}

TEST_F(EnvTest, TerminationFreesEverythingAndAGetAfterItFindsNothing)
{
    // A camera built from a resource owns its engine camera, unlike the adopted one, so this test
    // covers both: the owned camera is destroyed and the borrowed one is left alone.
    OvCamera* camera = otherCamera();
    ASSERT_NE(camera, nullptr);
    OvEnv::get(kOtherId)->registCamera("cam", camera);
    OvEnv::TerminateOvEnv();
    EXPECT_EQ(OvEnv::_pEnvMap, nullptr);
    EXPECT_EQ(OvEnv::get(kMainId), nullptr);
    EXPECT_EQ(g_pEnv, nullptr);
    EXPECT_EQ(OvEnv::_pDefaultCamera, nullptr);
    EXPECT_EQ(OvEnv::_defaultID, 0u);
    EXPECT_EQ(OvEnv::_pParticleVertexBuffer, nullptr);
    EXPECT_EQ(m_main.getAttachedCamera(), &m_gameCamera) << "the game's camera is not touched";
    // The registered camera was destroyed and listed; the checks delete it.
    EXPECT_TRUE(camera->IsListed());
    // Two passes are needed: a destroyed camera survives the first check and is deleted by the
    // second.
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
}

// ---- Camera table ----

TEST_F(EnvTest, RegisteringANameTwiceKeepsTheFirstCamera)
{
    OvEnv* env = OvEnv::get(kOtherId);
    OvCamera* first = otherCamera();
    // Two cameras with separate engine cameras, so that isRegisted, which is asked about the
    // engine camera, can tell which of them got in.
    OvCamera* second = otherCamera();
    env->registCamera("cam", first);
    env->registCamera("cam", second);
    EXPECT_EQ(env->GetCameraCount(), 1u);
    EXPECT_EQ(env->getCamera("cam"), first);
    EXPECT_EQ(env->getCamera("none"), nullptr);
    EXPECT_TRUE(env->isRegisted(first->GetEngineCamera()));
    EXPECT_FALSE(env->isRegisted(second->GetEngineCamera()));
    EXPECT_FALSE(env->isRegisted(nullptr));
    // With automatic attachment the first camera drives the scene manager.
    EXPECT_EQ(env->GetCurrentCamera(), first);
    EXPECT_EQ(m_other.getAttachedCamera(), first->GetEngineCamera());
    // The refused camera never entered the table, so ending the environment would not destroy it
    // and the test has to.
    second->Destroy();
}

TEST_F(EnvTest, ANinthCameraIsRefused)
{
    OvEnv* env = OvEnv::get(kOtherId);
    std::vector<OvCamera*> cameras;
    // Names cam0 to cam7 take the eight entries; the ninth, cam8, finds none free.
    for (int i = 0; i < 9; ++i) {
        cameras.push_back(otherCamera());
        env->registCamera("cam" + std::to_string(i), cameras.back());
    }
    EXPECT_EQ(env->GetCameraCount(), 8u);
    EXPECT_EQ(env->getCamera("cam8"), nullptr);
    EXPECT_TRUE(diagnosed("camera entries are taken"));
    // Cleared so that the message checked next must come from SetCamera, the other way into the
    // table, which keeps to the same limit.
    g_diagnoses.clear();
    env->SetCamera(cameras[8]);
    EXPECT_EQ(env->GetCameraCount(), 8u);
    EXPECT_TRUE(diagnosed("camera entries are taken"));
    // A refused camera still belongs to whoever made it. The other eight go when the environment
    // ends.
    cameras[8]->Destroy();
}

TEST_F(EnvTest, RemovingACameraCompactsTheTable)
{
    OvEnv* env = OvEnv::get(kOtherId);
    OvCamera* a = otherCamera();
    OvCamera* b = otherCamera();
    OvCamera* c = otherCamera();
    env->registCamera("a", a);
    env->registCamera("b", b);
    env->registCamera("c", c);
    // The middle camera is taken out, so the test can see that the one before it stays put and the
    // one after it closes the gap: a, b, c becomes a, c.
    env->removeCamera(b);
    ASSERT_EQ(env->GetCameraCount(), 2u);
    EXPECT_EQ(env->GetCameraAt(0), a);
    EXPECT_EQ(env->GetCameraAt(1), c) << "the later camera moves down";
    EXPECT_EQ(env->GetCameraAt(2), nullptr);
    EXPECT_EQ(env->getCamera("b"), nullptr);
    EXPECT_FALSE(env->isRegisted(b->GetEngineCamera()));
    // A camera not in the table changes nothing; the next registration appends after c.
    env->removeCamera(b);
    EXPECT_EQ(env->GetCameraCount(), 2u);
    // With two cameras left the next free entry is 2. Had the removal of an absent camera changed
    // the count, d would land elsewhere or overwrite c.
    OvCamera* d = otherCamera();
    env->registCamera("d", d);
    EXPECT_EQ(env->GetCameraAt(2), d);
    EXPECT_EQ(env->GetCameraAt(1), c);
    // No longer in the table, so it has to be destroyed by hand; a, c and d are still registered.
    b->Destroy();
}

TEST_F(EnvTest, TheAttachRuleChoosesEntryZeroForAnIndexBeyondTheCount)
{
    OvEnv* env = OvEnv::get(kOtherId);
    OvCamera* a = otherCamera();
    OvCamera* b = otherCamera();
    env->registCamera("a", a);
    env->registCamera("b", b);

    // The index is shared by the environments and applied to each of them at once: the second
    // environment has two cameras and takes entry 1, while the default one has a single camera.
    OvEnv::setCameraResourceIndex(1);
    EXPECT_EQ(env->GetCurrentCamera(), b);
    EXPECT_EQ(m_other.getAttachedCamera(), b->GetEngineCamera());
    // The default environment has one camera: index 1 falls back to its entry 0.
    EXPECT_EQ(OvEnv::get(kMainId)->GetCurrentCamera(), OvEnv::_pDefaultCamera);
    EXPECT_EQ(m_main.getAttachedCamera(), &m_gameCamera);

    // With two cameras, index 3 is out of range and selects entry 0. It is not clamped to the last
    // entry, which would give b.
    OvEnv::setCameraResourceIndex(3);
    EXPECT_EQ(env->GetCurrentCamera(), a);
    EXPECT_EQ(m_other.getAttachedCamera(), a->GetEngineCamera());

    // Selects for this environment alone, without going through the shared index.
    env->SetCameraByIndex(1);
    EXPECT_EQ(env->GetCurrentCamera(), b);
    EXPECT_EQ(m_other.getAttachedCamera(), b->GetEngineCamera());
}

TEST_F(EnvTest, WithoutAutomaticAttachmentARegistrationLeavesTheSceneManagerAlone)
{
    // A static switch, so it reaches beyond this environment; TearDown turns it on again.
    OvEnv::_bAutoAttachCamera = false;
    OvEnv* env = OvEnv::get(kOtherId);
    OvCamera* a = otherCamera();
    env->registCamera("a", a);
    EXPECT_EQ(env->GetCameraCount(), 1u);
    // The camera is in the table, yet neither the environment nor its scene manager uses it until
    // something attaches it.
    EXPECT_EQ(env->GetCurrentCamera(), nullptr);
    EXPECT_EQ(m_other.getAttachedCamera(), nullptr);
    // setCameraResourceIndex attaches whatever the switch says.
    OvEnv::setCameraResourceIndex(0);
    EXPECT_EQ(m_other.getAttachedCamera(), a->GetEngineCamera());
}

// ---- Matrix and attribute stacks ----

TEST_F(EnvTest, TheMatrixStackCopiesOnPushAndRefusesPastItsBounds)
{
    OvEnv* env = g_pEnv;
    ZrMatrix m = _sSerial::_sMatrix44::unit;
    // An x translation of 5 serves as a marker, so the test can follow which stack entry it is
    // looking at.
    m.m[0][3] = 5.0f;
    env->SetCurrentMatrix(&m);
    ASSERT_TRUE(env->PushMatrix());
    EXPECT_EQ(env->GetCurrentMatrix()->m[0][3], 5.0f) << "the new top is a copy";
    // Written to the pushed copy. After the pop the base must still hold 5, which shows that the
    // two entries share no storage.
    env->GetCurrentMatrix()->m[0][3] = 9.0f;
    ASSERT_TRUE(env->PopMatrix());
    EXPECT_EQ(env->GetCurrentMatrix()->m[0][3], 5.0f);

    EXPECT_FALSE(env->PopMatrix()) << "below the base";
    // The base counts as an entry, so 15 pushes fill a stack of 16.
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(env->PushMatrix()) << "push " << i;
    ZrMatrix* top = env->GetCurrentMatrix();
    // A refused push must leave the top where it is, or the 15 pops that follow would not end at
    // the base.
    EXPECT_FALSE(env->PushMatrix()) << "a 16th push";
    EXPECT_EQ(env->GetCurrentMatrix(), top);
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(env->PopMatrix());
    // The marker is still 5, so neither the full stack nor the refused push touched the base.
    EXPECT_EQ(env->GetCurrentMatrix()->m[0][3], 5.0f);
}

TEST_F(EnvTest, AnAttributePushAndPopLeaveTheWorkingAttributeAsItWas)
{
    OvEnv* env = g_pEnv;
    OvAttribute* base = env->GetAttribute();
    EXPECT_EQ(base, env->GetAttributeStackEntry(0));
    // The base and the working attribute start with equal contents but are different objects, as
    // the change to the pushed entry further down shows.
    EXPECT_EQ(0, std::memcmp(base, env->GetWorkingAttribute(), 63));
    EXPECT_EQ(base->color.r, 1.0f);
    EXPECT_EQ(base->blendMode, 0);

    ASSERT_TRUE(env->PushAttribute());
    EXPECT_EQ(env->GetAttributeDepth(), 1);
    OvAttribute* top = env->GetAttribute();
    EXPECT_EQ(top, env->GetAttributeStackEntry(1));
    // Three unlike fields are changed, so a pop that copied the top back into the working
    // attribute would show in at least one of them.
    top->blendMode = 4;
    top->color.g = 0.25f;
    top->flags = 0x8;
    EXPECT_EQ(env->GetWorkingAttribute()->blendMode, 0) << "changes go to the top only";
    ASSERT_TRUE(env->PopAttribute());
    EXPECT_EQ(env->GetAttribute(), base);
    EXPECT_EQ(env->GetWorkingAttribute()->blendMode, 0);
    EXPECT_EQ(env->GetWorkingAttribute()->color.g, 1.0f);
    EXPECT_EQ(env->GetWorkingAttribute()->flags, 0u);
}

TEST_F(EnvTest, AttributePushesPast256AndPopsBelowTheBaseAreRefused)
{
    OvEnv* env = g_pEnv;
    EXPECT_FALSE(env->PopAttribute());
    EXPECT_TRUE(diagnosed("attribute pop"));
    // As with the matrices the base is an entry: 255 pushes give 256 entries and a depth of 255,
    // the highest index.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(env->PushAttribute()) << "push " << i;
    OvAttribute* top = env->GetAttribute();
    g_diagnoses.clear();
    EXPECT_FALSE(env->PushAttribute());
    EXPECT_TRUE(diagnosed("attribute push"));
    EXPECT_EQ(env->GetAttribute(), top);
    EXPECT_EQ(env->GetAttributeDepth(), 255);
    EXPECT_EQ(top, env->GetAttributeStackEntry(255));
    // The accessor checks its index too: 255 is the last entry and 256 gives null, not an address
    // past the end.
    EXPECT_EQ(env->GetAttributeStackEntry(256), nullptr);
}

TEST_F(EnvTest, TheSortGroupKeepsItsLow16Bits)
{
    // The upper bits are cut off and the value is not clamped: 0x12345 & 0xFFFF is 0x2345. Groups
    // that differ above bit 15 alone therefore become the same group.
    g_pEnv->SetSortGroup(0x12345);
    EXPECT_EQ(g_pEnv->GetSortGroup(), 0x2345u);
}

// ---- Store, budget, release ----

TEST_F(EnvTest, AStoreRunPastItsBytesDropsTheExcess)
{
    struct Row
    {
        const char* name;
        uint32_t type;
        int32_t capacity;
        size_t recordBytes;
    };
    // Both capacities fit the same number of bytes: 8533 * 24 = 204792 and 4266 * 48 = 204768,
    // while one more record of either kind would need 204816.
    const Row rows[] = {
        {"texture_vertices", 0, 8533, 24},
        {"particle_vertices", 1, 4266, 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_diagnoses.clear();
        // Starts a fresh run. The count and the once-per-run diagnosis of the previous row must
        // not carry over into this one.
        g_pEnv->ResetPrimitiveStore();
        g_pEnv->SetPrimitiveStoreType(row.type);
        // Sized for the larger of the two record kinds, so the same buffer serves both rows.
        uint8_t record[48];
        for (int32_t i = 0; i < row.capacity + 5; ++i) {
            // Fills the record with the low byte of its index, so its place in the run can be
            // recognised. The last texture vertex that fits is number 8532, which gives 84; a
            // later record written over it would leave another value.
            std::memset(record, i & 0xFF, sizeof record);
            g_pEnv->AddPrimitiveStoreVertex(record);
        }
        // Five more records were offered than fit. The count stops at the capacity, so it can be
        // used as the number of records to read back.
        EXPECT_EQ(g_pEnv->GetPrimitiveStoreCount(), row.capacity);
        EXPECT_EQ(g_diagnoses.size(), 1u) << "one diagnosis per run";
        // The last record kept is the last that fitted, intact.
        const uint8_t* last = static_cast<const uint8_t*>(g_pEnv->GetPrimitiveStore())
                              + size_t(row.capacity - 1) * row.recordBytes;
        // The first and the last byte are both checked, to catch a record that was cut short or
        // partly overwritten.
        EXPECT_EQ(last[0], uint8_t((row.capacity - 1) & 0xFF));
        EXPECT_EQ(last[row.recordBytes - 1], uint8_t((row.capacity - 1) & 0xFF));
    }
    g_pEnv->ResetPrimitiveStore();
    EXPECT_EQ(g_pEnv->GetPrimitiveStoreCount(), 0);
    EXPECT_EQ(g_pEnv->GetPrimitiveStoreCorner(), 0u);
}

TEST_F(EnvTest, TheBudgetCountsVerticesAndGoesNegativeWithoutRefusing)
{
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240);
    // A vertex counts as 24 bytes: 240 vertices add 5760 bytes and leave 10240 - 240 = 10000.
    g_pEnv->AddVertexBudget(240);
    EXPECT_EQ(g_pEnv->GetVertexBudgetBytes(), 240u * 24u);
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10000);
    // 240 + 10040 = 10280 vertices, 40 over the budget. The call still counts them, so a caller
    // has to expect a negative remainder.
    g_pEnv->AddVertexBudget(10040);
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), -40);
    // This many vertices times 24 is far beyond 32 bits. A wrapped counter would look like an
    // almost unused budget.
    g_pEnv->AddVertexBudget(0xFFFFFFFFu);
    EXPECT_EQ(g_pEnv->GetVertexBudgetBytes(), 0xFFFFFFFFu) << "saturates, never wraps";
}

TEST_F(EnvTest, TheReleaseStepClearsTheUsedRecordsOnlyAndEmptiesThePool)
{
    const OvTextureVertex tri[3] = {
        {0, 0, 0, 0, 0, _sSerial::_sColor8{0xFFFFFFFFu}},
        {1, 0, 0, 1, 0, _sSerial::_sColor8{0xFFFFFFFFu}},
        {0, 1, 0, 0, 1, _sSerial::_sColor8{0xFFFFFFFFu}},
    };
    OvPrimitiveSetType(19, 1);
    // Ten submissions of three vertices take ten pool slots and 30 vertices of the budget.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr), 1);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 10u);
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240 - 30);
    // Mark records 0 to 11 so that the clearing shows.
    for (uint32_t i = 0; i < 12; ++i) {
        g_pEnv->GetPrimitiveRecord(i)->word[0] = 77;
        g_pEnv->GetPrimitiveRecord(i)->word[6] = 55;
    }
    // A texture left on a used engine slot would be drawn by the slot's next use (the marker is
    // never drawn here: the scene manager does not run).
    alignas(16) unsigned char stale[16] = {};
    g_pEnv->GetPoolPrimitive(3)->attribute.pTexture = reinterpret_cast<_sSerial::_sTexture*>(stale);
    // Queues the release step behind the ten primitives, at index 10. Its callback data is the
    // environment, which is what DrawAllPrimitive takes as its argument.
    ASSERT_EQ(g_pEnv->AddCallback(), 1);
    EXPECT_EQ(m_main.getPacketNumber(), 11u) << "ten primitives and the release step";
    EXPECT_EQ(m_main.getPacketList()[10]->pCallbackData, g_pEnv);

    // Called directly in place of the scene manager, which does not run here.
    OvEnv::DrawAllPrimitive(g_pEnv);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 0u);
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240);
    for (uint32_t i = 0; i < 10; ++i) {
        const OvPrimitive* r = g_pEnv->GetPrimitiveRecord(i);
        EXPECT_EQ(r->word[0], 0u) << "record " << i;
        // Clearing is not the same as constructing: a used record ends with word 7 at 1, while a
        // new record has 0 there, and word 6 keeps whatever it held.
        EXPECT_EQ(r->word[7], 1u) << "record " << i;
        EXPECT_EQ(r->word[6], 55u) << "word 6 keeps its value";
    }
    EXPECT_EQ(g_pEnv->GetPoolPrimitive(3)->attribute.pTexture, nullptr);
    EXPECT_EQ(g_pEnv->GetPrimitiveRecord(10)->word[0], 77u) << "records past the count untouched";
    EXPECT_EQ(g_pEnv->GetPrimitiveRecord(11)->word[0], 77u);
    // A second run in the same frame finds the pool empty.
    OvEnv::DrawAllPrimitive(g_pEnv);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 0u);
    // A null environment is accepted and does nothing.
    OvEnv::DrawAllPrimitive(nullptr);

    // Without a manager there is no packet list to queue the release step on, which AddCallback
    // reports with 0.
    g_pEnv->SetSceneManager(nullptr);
    EXPECT_EQ(g_pEnv->AddCallback(), 0) << "no scene manager";
    g_pEnv->SetSceneManager(&m_main);
}

TEST_F(EnvTest, ANewPrimitiveRecordHasItsConstructedState)
{
    const OvPrimitive r;
    // Words 5 and 6 are the two that do not start at zero. The matrix starts as the identity.
    const uint32_t words[8] = {0, 0, 0, 0, 0, 4, 3, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.word[i], words[i]) << "word " << i;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r.matrix[row][c], row == c ? 1.0f : 0.0f);
}

// ---- Camera ----

TEST_F(EnvTest, ACameraOfTheDefaultGroupAdoptsTheGameCameraUnchanged)
{
    // A full copy taken before either camera is created, to show afterwards that adoption changed
    // nothing in the game's camera.
    const _sCamera before = m_gameCamera;
    // Group 0 is unmapped here, so it names scene manager 0, which does not exist; a refused
    // resource stays the caller's.
    velotra_nuvo::VelotraCameraResource* unmapped = resource(0, true, 640, 480);
    ASSERT_EQ(OvCamera::Create(unmapped), nullptr);
    EXPECT_TRUE(diagnosed("does not exist"));
    // The count reaches zero here, so the refused Create neither took nor added a reference.
    EXPECT_EQ(unmapped->unlink(), 0);
    // Points an unused group at the main manager by hand, so that a camera built from a resource
    // lands on the manager that already has the game's camera.
    OvEnv::_cameraID2SceneManIDTable[3] = kMainId;
    // Orthographic and 100 x 100 on purpose: if the resource were applied, isOrtho would change
    // and the ortho window would become 100 wide.
    OvCamera* camera = OvCamera::Create(resource(3, false, 100, 100));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetEngineCamera(), &m_gameCamera);
    EXPECT_FALSE(camera->OwnsEngineCamera());
    EXPECT_EQ(0, std::memcmp(&m_gameCamera.mView, &before.mView, sizeof before.mView));
    EXPECT_EQ(
        0, std::memcmp(&m_gameCamera.mProjection, &before.mProjection, sizeof before.mProjection));
    EXPECT_EQ(m_gameCamera.isOrtho, before.isOrtho) << "no projection applied";
    EXPECT_EQ(m_main.getOrthoWindowWidth(), 640) << "no scaling window set";
    // Destroying a camera that merely borrows the engine camera must leave that one attached, also
    // after both deletion checks.
    camera->Destroy();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(m_main.getAttachedCamera(), &m_gameCamera);
}

TEST_F(EnvTest, APerspectiveCameraKeepsOnePixelPerUnitOnlyWhenAskedAndResized)
{
    struct Row
    {
        const char* name;
        uint32_t viewportW, viewportH;
        bool perPixel;
        float fovY;
    };
    const float deg45 = 45.0f * 0.017453292f;
    // In the first row the angle is chosen so that one unit at the target covers one pixel: half
    // the viewport height is 480 and the eye is 500 away, so 2 * atan(480 / 500) is about 1.53
    // radians. The other rows keep the authored 45 degrees, either because the flag is off or
    // because the viewport has the authored size.
    const Row rows[] = {
        {"resized_per_pixel", 1280, 960, true, 2.0f * std::atan(480.0f / 500.0f)},
        {"resized_fixed", 1280, 960, false, deg45},
        {"authored_size_per_pixel", 640, 480, true, deg45},
        {"authored_size_fixed", 640, 480, false, deg45},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The viewport and the flag are set before Create, because the projection is worked out
        // while the camera is built.
        m_other.setViewport(0, 0, row.viewportW, row.viewportH);
        OvEnv::get(kOtherId)->SetAutoPerPixel(row.perPixel);
        OvCamera* camera = OvCamera::Create(resource(kOtherGroup, true, 640, 480));
        ASSERT_NE(camera, nullptr);
        const _sCamera* e = camera->GetEngineCamera();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(camera->OwnsEngineCamera());
        EXPECT_NEAR(e->fFovY, row.fovY, 1e-6f);
        EXPECT_NEAR(e->fAspect, float(row.viewportW) / float(row.viewportH), 1e-6f);
        EXPECT_EQ(e->fNear, 1.0f);
        EXPECT_EQ(e->fFar, 2000.0f);
        EXPECT_EQ(e->isOrtho, 0);
        // Eye at z 500 looking at the origin: the direction is (0, 0, -1).
        EXPECT_NEAR(e->vDirection.z, -1.0f, 1e-6f);
        // The eye sits 500 along z with no rotation, so the view moves the world by -500 along z.
        EXPECT_NEAR(e->mView.m[2][3], -500.0f, 1e-3f);
        // These cameras are never registered, so nothing else would destroy them.
        camera->Destroy();
    }
}

TEST_F(EnvTest, AnOrthographicCameraTakesTheViewportAndScalesToItsAuthoredSize)
{
    for (bool perPixel : {false, true}) {
        SCOPED_TRACE(perPixel ? "per_pixel" : "scaled");
        m_other.setViewport(0, 0, 1280, 720);
        // Set to the opposite of what is expected afterwards, so the check fails if Create leaves
        // the switch alone: with per-pixel on, scaling must end up off, and the other way round.
        m_other.enableOrthoScale(perPixel);
        OvEnv::get(kOtherId)->SetAutoPerPixel(perPixel);
        OvCamera* camera = OvCamera::Create(resource(kOtherGroup, false, 640, 480));
        ASSERT_NE(camera, nullptr);
        const _sCamera* e = camera->GetEngineCamera();
        EXPECT_EQ(e->isOrtho, 1);
        // A point at the top right of the viewport's range lands on clip (1, 1).
        const _sSerial::_sVector4d clip = e->mProjection.transform({640.0f, 360.0f, 0.0f, 1.0f});
        EXPECT_NEAR(clip.x / clip.w, 1.0f, 1e-5f);
        EXPECT_NEAR(clip.y / clip.w, 1.0f, 1e-5f);
        EXPECT_EQ(m_other.isEnableOrthoScale(), !perPixel);
        // The ortho window takes the authored size in both rows, not the viewport's 1280 x 720.
        EXPECT_EQ(m_other.getOrthoWindowWidth(), 640);
        EXPECT_EQ(m_other.getOrthoWindowHeight(), 480);
        camera->Destroy();
    }
}

TEST_F(EnvTest, ACameraIdOutsideTheGroupTableMakesNoCamera)
{
    // Valid groups run from 0 to 47: 48 is the first one outside and 255 the largest value the id
    // can hold.
    for (uint8_t id : {uint8_t(48), uint8_t(200), uint8_t(255)}) {
        SCOPED_TRACE(int(id));
        g_diagnoses.clear();
        velotra_nuvo::VelotraCameraResource* r = resource(id, true, 640, 480);
        EXPECT_EQ(OvCamera::Create(r), nullptr);
        EXPECT_TRUE(diagnosed("outside the 48 camera groups"));
        // Constructed directly it has no engine camera and every operation is harmless; it takes
        // the reference that Create refused.
        OvCamera* bare = new OvCamera(r);
        EXPECT_EQ(bare->GetEngineCamera(), nullptr);
        EXPECT_EQ(bare->GetPosition(), nullptr);
        // Filled with non-zero values so that the zero read back below must have been written by
        // GetTarget.
        TzVector v{1, 2, 3, 4};
        bare->GetTarget(&v);
        EXPECT_EQ(v.x, 0.0f);
        bare->SetPosition(&v);
        bare->SetRoll(100);
        bare->Destroy();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
    }
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
}

TEST_F(EnvTest, RollTurnsTheWorldUpAboutTheDirectionAbsolutely)
{
    OvCamera* camera = otherCamera();
    ASSERT_NE(camera, nullptr);
    struct Row
    {
        int32_t angle;
        float x, y, z;
    };
    // An angle of 16384 is a quarter turn, so 65536 would be a full one. Looking along (0, 0, -1),
    // a quarter turn takes the up vector from (0, 1, 0) to (1, 0, 0). The row with angle 0 follows
    // a turned one on purpose: if rolls added up, it would still give (1, 0, 0).
    const Row rows[] = {{16384, 1, 0, 0}, {0, 0, 1, 0}, {-16384, -1, 0, 0}, {32768, 0, -1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        camera->SetRoll(row.angle);
        // Filled with nines so that a component left unwritten is noticed; w must come back as
        // zero too.
        TzVector up{9, 9, 9, 9};
        camera->GetUpVector(&up);
        EXPECT_NEAR(up.x, row.x, 1e-6f);
        EXPECT_NEAR(up.y, row.y, 1e-6f);
        EXPECT_NEAR(up.z, row.z, 1e-6f);
        EXPECT_EQ(up.w, 0.0f);
        // The view follows: its y row is the rolled up.
        EXPECT_NEAR(camera->GetEngineCamera()->mView.m[1][0], row.x, 1e-6f);
    }
    // The roll can be set but not read back: one form of GetRoll answers 0 and the other leaves
    // its argument as it was.
    camera->SetRoll(1000);
    EXPECT_EQ(camera->GetRoll(), 0);
    int32_t roll = 77;
    camera->GetRoll(&roll);
    EXPECT_EQ(roll, 77) << "nothing is written";
    camera->Destroy();
}

TEST_F(EnvTest, PositionAndTargetMoveTheLookAtAndAreKeptApart)
{
    OvCamera* camera = otherCamera();
    // The w of 7 must not be kept: reading the position back gives w = 0.
    const TzVector eye{10, 0, 0, 7};
    camera->SetPosition(&eye);
    // Straight ahead of the new eye along -z, so the view stays unrotated and its x translation is
    // simply -10.
    const TzVector target{10, 0, -20, 7};
    camera->SetTarget(&target);
    TzVector got{};
    camera->GetPosition(&got);
    EXPECT_EQ(got.x, 10.0f);
    EXPECT_EQ(got.w, 0.0f);
    EXPECT_EQ(camera->GetPosition()->x, 10.0f);
    EXPECT_EQ(camera->GetTarget()->z, -20.0f);
    EXPECT_NEAR(camera->GetEngineCamera()->mView.m[0][3], -10.0f, 1e-5f);

    // A target on the eye would make the look-at degenerate.
    camera->SetTarget(&eye);
    const _sSerial::_sMatrix34& view = camera->GetEngineCamera()->mView;
    // With eye and target on the same point the direction has length zero, and normalising it
    // would spread NaN through the view matrix.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(view.m[r][c])) << r << ", " << c;
    camera->GetTarget(&got);
    // The eye is at z 0, so the target that is stored instead of the requested one lies at z -1.
    EXPECT_EQ(got.z, -1.0f) << "one unit in front of the eye";
    camera->Destroy();
}

TEST_F(EnvTest, DestroyReleasesTheEngineCameraAtTheDeletionCheckAndPutsTheDefaultBack)
{
    OvEnv* env = OvEnv::get(kOtherId);
    velotra_nuvo::VelotraCameraResource* r = resource(kOtherGroup, true, 640, 480);
    r->link(); // a second holder, to watch the camera drop its reference
    OvCamera* camera = OvCamera::Create(r);
    env->registCamera("cam", camera);
    ASSERT_EQ(m_other.getAttachedCamera(), camera->GetEngineCamera());
    // One reference belongs to the test and one to the camera: Create took over the first
    // reference and added none.
    EXPECT_EQ(r->getReferenceCount(), 2);

    // Giving up a camera happens in two stages. Destroy drops the resource and leaves the
    // environment's table at once, while the engine camera stays alive and attached until the
    // deletion checks, because the current frame still draws with it.
    EXPECT_EQ(camera->Destroy(), 1);
    EXPECT_EQ(r->getReferenceCount(), 1) << "the resource is released at once";
    EXPECT_EQ(env->GetCameraCount(), 0u);
    EXPECT_EQ(env->getCamera("cam"), nullptr);
    EXPECT_EQ(env->GetCurrentCamera(), nullptr);
    EXPECT_EQ(m_other.getAttachedCamera(), camera->GetEngineCamera())
        << "still drawn with in the frame it was given up";
    EXPECT_EQ(camera->Destroy(), 1) << "a second Destroy lists nothing more";
    EXPECT_EQ(OvContainer::GetListedCount(), 1u);

    // The first pass leaves the camera listed and the second deletes it, so an engine camera
    // outlives the frame in which it was destroyed.
    OvContainer::DeleteCheck();
    EXPECT_TRUE(camera->IsListed());
    OvContainer::DeleteCheck();
    EXPECT_EQ(OvContainer::GetListedCount(), 0u);
    // This manager had no camera of its own before, so what it gets back is the default
    // environment's camera. Leaving the deleted one attached would give it a dangling pointer.
    EXPECT_EQ(m_other.getAttachedCamera(), &m_gameCamera) << "detached, the default put back";
    EXPECT_EQ(m_main.getAttachedCamera(), &m_gameCamera);
    // Gives back the test's own reference, the last one.
    r->unlink();
}

// ---- Screen ----

TEST_F(EnvTest, TheScreenGivesTheWindowAndTheFixedTwoDSpace)
{
    float x = 0, y = 0;
    OvScreen::GetCenter(&x, &y);
    EXPECT_EQ(x, 320.0f);
    EXPECT_EQ(y, 240.0f);
    OvScreen::GetSize(&x, &y);
    EXPECT_EQ(x, 640.0f);
    EXPECT_EQ(y, 480.0f);
    EXPECT_EQ(OvScreen::GetWidth(), 640.0f);
    // The wider window must not show in the 2D values below, which are constants and do not depend
    // on the window size.
    _sSystem::ulWindowSizeX = 1920;
    OvScreen::GetCenter2D(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    OvScreen::GetAspect2D(&x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_TRUE(OvScreen::CheckInnerSphere(nullptr, nullptr, 0.0f));
}

TEST_F(EnvTest, AProjectionGoesThroughTheSceneManagersCamera)
{
    // The game camera at z 10 looking at the origin, 90 degrees: (0, 0, 0) is the centre.
    const TzVector origin{0, 0, 0, 0};
    // The values 42 and 43 show that the projection writes x and y and leaves z and w of the
    // output as they were.
    TzVector out{0, 0, 42, 43};
    EXPECT_EQ(OvScreen::CalculateProjection(nullptr, &origin, &out), 1);
    EXPECT_NEAR(out.x, 320.0f, 1e-3f);
    EXPECT_NEAR(out.y, 240.0f, 1e-3f);
    EXPECT_EQ(out.z, 42.0f);
    EXPECT_EQ(out.w, 43.0f);
    // A point up and right of the centre at the distance 10: y grows downwards.
    const TzVector p{5, 5, 0, 0};
    // At a distance of 10 the view is 10 units high and 13.33 wide on either side of the centre,
    // so (5, 5) works out at about x = 320 + 120 and y = 240 - 120.
    float x = 0, y = 0;
    OvScreen::CalculateProjection(nullptr, &p, &x, &y);
    EXPECT_GT(x, 320.0f);
    EXPECT_LT(y, 240.0f);
    // Through a matrix moving it back to the origin.
    ZrMatrix34 back = _sSerial::_sMatrix34::unit;
    // Moves (5, 5, 0) to the origin before the camera is applied, so the result is the centre
    // again.
    back.m[0][3] = -5;
    back.m[1][3] = -5;
    OvScreen::CalculateProjection(&back, &p, &x, &y);
    EXPECT_NEAR(x, 320.0f, 1e-3f);
    EXPECT_NEAR(y, 240.0f, 1e-3f);
}

// ---- Immediate primitives: the vertices as they land in the work buffer ----

OvTextureVertex tv(float x, float y, float u, uint32_t colour)
{
    // z and v are fixed, since the tests that use this helper tell vertices apart by position, u
    // and colour.
    return {x, y, 0.0f, u, 0.5f, _sSerial::_sColor8{colour}};
}

TEST_F(EnvTest, StripsOfARunAreJoinedWithDegenerateTriangles)
{
    std::vector<OvTextureVertex> in;
    // Vertex i carries its index in x, y, u and colour, so any output vertex can be traced back to
    // its source. Sixteenths are exact in a float, which allows an exact comparison of u.
    for (int i = 0; i < 12; ++i)
        in.push_back(tv(float(i), float(-i), float(i) / 16.0f, 0xFF000000u | uint32_t(i)));
    OvPrimitiveSetType(1, 1);
    ASSERT_EQ(OvPrimitiveSetTextureVertex(in.data(), 12, 4, nullptr), 1);
    const scenePacket* strip = queued(0);
    ASSERT_NE(strip, nullptr);
    // Twelve vertices in strips of four make three strips. Each of the two seams adds two
    // vertices, so 12 + 2 * 2 = 16.
    ASSERT_EQ(strip->ulVertexCount, 16u);
    EXPECT_EQ(strip->usPrimitiveType, uint32_t(_sSceneState::kPRIMITIVE_TRIANGLE_STRIP));
    EXPECT_EQ(strip->pAttribute->ulVertexFormat, 41u);
    // At a seam the last vertex of one strip and the first of the next are repeated (3, 3, 4, 4),
    // which gives triangles without area. Two extra vertices after an even strip keep the next one
    // starting at an even index, here 6, so its winding does not flip.
    const int source[16] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11};
    const EngineVertex* out = queuedVertices(0);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].x, float(source[i]));
        EXPECT_EQ(out[i].y, float(-source[i]));
        EXPECT_EQ(out[i].u, float(source[i]) / 16.0f);
        EXPECT_EQ(out[i].colour, 0xFF000000u | uint32_t(source[i]));
    }
    // The budget is charged with the 16 joined vertices, not with the 12 handed in.
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240 - 16);
    EXPECT_EQ(m_main.getPacketNumber(), 1u);

    // The same vertices as a line list: 12 vertices, 6 lines.
    OvPrimitiveSetType(5, 0);
    ASSERT_EQ(OvPrimitiveSetTextureVertex(in.data(), 12, 4, nullptr), 1);
    const scenePacket* lines = queued(1);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->ulVertexCount, 12u);
    EXPECT_EQ(lines->usPrimitiveType, uint32_t(_sSceneState::kPRIMITIVE_LINES));
    // The second argument of OvPrimitiveSetType was 0 this time, which turns blending off in the
    // queued attribute.
    EXPECT_FALSE(lines->pAttribute->isAlphaBlend);
    EXPECT_EQ(queuedVertices(1)[11].x, 11.0f);
}

TEST_F(EnvTest, CornerCountsBelowOneAndPartialStripsAreHandled)
{
    std::vector<OvTextureVertex> in;
    for (int i = 0; i < 10; ++i)
        in.push_back(tv(float(i), 0, 0, 0xFFFFFFFFu));
    OvPrimitiveSetType(3, 1);
    EXPECT_EQ(OvPrimitiveSetTextureVertex(in.data(), 10, 0, nullptr), 0);
    EXPECT_EQ(OvPrimitiveSetTextureVertex(in.data(), 10, -3, nullptr), 0);
    EXPECT_EQ(OvPrimitiveSetTextureVertex(in.data(), 3, 4, nullptr), 0) << "no whole strip";
    EXPECT_EQ(OvPrimitiveSetTextureVertex(in.data(), 0, 4, nullptr), 0);
    EXPECT_EQ(OvPrimitiveSetTextureVertex(nullptr, 4, 4, nullptr), 0);
    // Counts whose joined strip or list cannot fit are refused before a vertex is read.
    EXPECT_EQ(OvPrimitiveSetTextureVertex(in.data(), INT32_MAX, 1, nullptr), 0);
    // Strips of two would need 1500000000 + 2 * 749999999 vertices, more than a signed 32-bit
    // count holds. The array has ten entries, so reading even a little of it by that count would
    // run past its end.
    EXPECT_EQ(OvPrimitiveSetTextureVertex(in.data(), 1500000000, 2, nullptr), 0);
    OvPrimitiveSetType(19, 1);
    EXPECT_EQ(OvPrimitiveSetTextureVertex(in.data(), INT32_MAX, 3, nullptr), 0);
    OvPrimitiveSetType(3, 1);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 0u) << "nothing submitted";
    EXPECT_EQ(m_main.getPacketNumber(), 0u);

    // Ten vertices in strips of four: the last two are dropped.
    ASSERT_EQ(OvPrimitiveSetTextureVertex(in.data(), 10, 4, nullptr), 1);
    ASSERT_NE(queued(0), nullptr);
    ASSERT_EQ(queued(0)->ulVertexCount, 10u); // 4 + 2 + 4
    // The two joining vertices sit at 4 and 5, so output 9 is source vertex 7, the end of the
    // second strip; vertices 8 and 9 were left over.
    EXPECT_EQ(queuedVertices(0)[9].x, 7.0f);
    // The polygon draws report 1 whatever happened.
    EXPECT_EQ(OvPolygon2DDrawList(in.data(), 10, 0, 0), 1);
    EXPECT_EQ(OvPolygon3DDrawStrip(in.data(), 0, 0), 1);
    // The count is still 1, so the two polygon draws above submitted nothing although they
    // answered 1. Their result can't be used to tell whether something was drawn.
    EXPECT_EQ(g_pEnv->GetPoolCount(), 1u);
}

TEST_F(EnvTest, StoredTextureVerticesAreTransformedTwice)
{
    ZrMatrix shift = _sSerial::_sMatrix44::unit;
    // The two matrices move along different axes, so the effect of each can be seen separately:
    // the current one adds 1 to x and the one given to the store call adds 5 to z.
    shift.m[0][3] = 1.0f;
    g_pEnv->SetCurrentMatrix(&shift);
    ZrMatrix store = _sSerial::_sMatrix44::unit;
    store.m[2][3] = 5.0f;
    OvPrimitiveSetType(19, 1);
    ASSERT_EQ(OvPrimitiveBeginTextureVertex(3), 1);
    // Vertex i goes in as (i, 2, 3) and comes out as (i + 1, 2, 8).
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(OvPrimitiveStoreTextureVertex(float(i), 2, 3, 0.25f, 0.75f,
                                                _sSerial::_sColor8{0xFF102030u}, &store),
                  1);
    EXPECT_EQ(g_pEnv->GetPrimitiveStoreCount(), 3);
    ASSERT_EQ(OvPrimitiveEndTextureVertex(), 1);
    EXPECT_EQ(g_pEnv->GetPrimitiveStoreCount(), 0) << "the store is emptied";
    ASSERT_NE(queued(0), nullptr);
    const EngineVertex* out = queuedVertices(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].x, float(i) + 1.0f);
        EXPECT_EQ(out[i].y, 2.0f);
        EXPECT_EQ(out[i].z, 8.0f);
        EXPECT_EQ(out[i].u, 0.25f);
        EXPECT_EQ(out[i].v, 0.75f);
        EXPECT_EQ(out[i].colour, 0xFF102030u);
    }
}

TEST_F(EnvTest, AStoreCallOfTheOtherKindIsRefused)
{
    // Begin fixes the kind of the run. A record of the other kind has another size, so letting it
    // in would shift the records that follow it.
    OvPrimitiveBeginParticleVertex();
    EXPECT_EQ(OvPrimitiveStoreTextureVertex(0, 0, 0, 0, 0, _sSerial::_sColor8{0u}, nullptr), 0);
    EXPECT_EQ(g_pEnv->GetPrimitiveStoreCount(), 0);
    EXPECT_TRUE(diagnosed("texture vertex stored into a particle run"));
    OvPrimitiveBeginTextureVertex(4);
    EXPECT_EQ(
        OvPrimitiveStoreParticleVertex(0, 0, 0, 1, 1, 0, 0, 1, 1, _sSerial::_sColor8{0u}, 0, 0), 0);
    EXPECT_EQ(g_pEnv->GetPrimitiveStoreCount(), 0);
}

TEST_F(EnvTest, ParticlesFaceTheCameraAndAreWrittenLastFirst)
{
    // The default camera's view rotation is the identity (eye on +z looking at the origin).
    OvPrimitiveSetType(19, 1);
    struct Row
    {
        const char* name;
        int32_t angle;
        float corners[6][2];
    };
    // The particle is 2 wide and 4 high, so its corners lie at (±1, ±2), written as two triangles
    // that start at the top right. A quarter turn maps (x, y) to (-y, x): (1, 2) becomes (-2, 1).
    const Row rows[] = {
        {"upright", 0, {{1, 2}, {-1, 2}, {-1, -2}, {-1, -2}, {1, -2}, {1, 2}}},
        {"quarter_turn", 16384, {{-2, 1}, {-2, -1}, {2, -1}, {2, -1}, {2, 1}, {-2, 1}}},
    };
    // Counts the packets queued so far in this test, since the submissions follow one another in
    // the same list.
    uint32_t slot = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const OvParticleVertex p{
            0, 0, 0, _sSerial::_sColor8{0xFF00FF00u}, 2, 4, 0.1f, 0.2f, 0.3f, 0.4f, row.angle, 99};
        ASSERT_EQ(OvPrimitiveSetParticleVertex(&p, 1), 1);
        ASSERT_NE(queued(slot), nullptr);
        const EngineVertex* out = queuedVertices(slot++);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(out[i].x, row.corners[i][0], 1e-5f) << "vertex " << i;
            EXPECT_NEAR(out[i].y, row.corners[i][1], 1e-5f) << "vertex " << i;
            EXPECT_NEAR(out[i].z, 0.0f, 1e-5f);
            EXPECT_EQ(out[i].colour, 0xFF00FF00u);
        }
        // The same for both rows: the angle turns the corners but leaves the texture coordinates
        // with the corner they belong to.
        const float uv[6][2] = {{0.3f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0.4f},
                                {0.1f, 0.4f}, {0.3f, 0.4f}, {0.3f, 0.2f}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(out[i].u, uv[i][0]) << "vertex " << i;
            EXPECT_EQ(out[i].v, uv[i][1]) << "vertex " << i;
        }
    }

    // Two particles: the first six vertices belong to the second.
    const OvParticleVertex two[2] = {
        {10, 0, 0, _sSerial::_sColor8{0xFF0000FFu}, 2, 2, 0, 0, 1, 1, 0, 0},
        {-10, 0, 0, _sSerial::_sColor8{0xFFFF0000u}, 2, 2, 0, 0, 1, 1, 0, 0},
    };
    ASSERT_EQ(OvPrimitiveSetParticleVertex(two, 2), 1);
    ASSERT_NE(queued(slot), nullptr);
    const EngineVertex* out = queuedVertices(slot);
    EXPECT_EQ(queued(slot)->ulVertexCount, 12u);
    // The second particle is centred at x -10 with half a width of 1, so its right edge is at -9;
    // the first one then follows with 10 + 1 = 11.
    EXPECT_NEAR(out[0].x, -9.0f, 1e-5f);
    EXPECT_EQ(out[0].colour, 0xFFFF0000u);
    EXPECT_NEAR(out[6].x, 11.0f, 1e-5f);
    EXPECT_EQ(out[6].colour, 0xFF0000FFu);
    // Six vertices for a particle: 6 + 6 from the rows above and 12 from the pair.
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240 - 24);
}

TEST_F(EnvTest, ParticlesWithoutACameraDrawNothing)
{
    // The second environment has no registered camera, and without a view rotation a particle
    // can't be turned to face anything, so it is refused before it takes a slot.
    OvEnv::setCurrent(kOtherId);
    ASSERT_EQ(g_pEnv->GetCurrentCamera(), nullptr);
    const OvParticleVertex p{0, 0, 0, _sSerial::_sColor8{0xFFFFFFFFu}, 1, 1, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(OvPrimitiveSetParticleVertex(&p, 1), 0);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 0u);
    EXPECT_EQ(m_other.getPacketNumber(), 0u);
    EXPECT_EQ(OvPrimitiveSetParticleVertex(&p, 0), 0);
}

TEST_F(EnvTest, TheLastPoolSlotIsDrawnForVerticesButNotForParticles)
{
    const OvTextureVertex tri[3] = {tv(0, 0, 0, 0xFFFFFFFFu), tv(1, 0, 0, 0xFFFFFFFFu),
                                    tv(0, 1, 0, 0xFFFFFFFFu)};
    const OvParticleVertex p{0, 0, 0, _sSerial::_sColor8{0xFFFFFFFFu}, 1, 1, 0, 0, 1, 1, 0, 0};
    struct Row
    {
        const char* name;
        bool particle;
        uint32_t packetsAfter;
    };
    // Both kinds answer 0 for the last slot, but the vertices are still queued and the particle is
    // not. For texture vertices a result of 0 therefore does not prove that nothing was drawn.
    const Row rows[] = {{"texture_vertices", false, 1024}, {"particles", true, 1023}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row filled the pool, so the pool, the packet list, the packet store and the
        // primitive state all have to start over before the next 1023 submissions.
        OvEnv::DrawAllPrimitive(g_pEnv);
        m_main.beginPacketList();
        scenePacket::rewind();
        _sPrimitive::reset();
        OvPrimitiveSetType(19, 1);
        // Fills the pool of 1024 up to its last slot, so the submission below is the one that
        // takes it.
        for (int i = 0; i < 1023; ++i)
            ASSERT_EQ(OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr), 1) << i;
        const int result = row.particle ? OvPrimitiveSetParticleVertex(&p, 1)
                                        : OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr);
        EXPECT_EQ(result, 0) << "the pool filled";
        EXPECT_EQ(g_pEnv->GetPoolCount(), 1024u);
        EXPECT_EQ(m_main.getPacketNumber(), row.packetsAfter);
        // Every later submission is refused; the polygon draws still answer 1.
        EXPECT_EQ(OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr), 0);
        EXPECT_EQ(OvPrimitiveSetParticleVertex(&p, 1), 0);
        const TzVector line[2] = {{0, 0, 0, 0}, {1, 1, 0, 0}};
        EXPECT_EQ(OvLine3DDrawStrip(line, 2, 1), 0);
        EXPECT_EQ(OvPolygon2DDrawStrip(tri, 3, 0), 1);
        // A full pool has no next primitive, so code that wants to prepare the next slot has to
        // check for null.
        EXPECT_EQ(g_pEnv->GetNextPrimitive(), nullptr);
        EXPECT_EQ(m_main.getPacketNumber(), row.packetsAfter);
    }
}

TEST_F(EnvTest, AFullWorkBufferDropsTheSubmissionAndKeepsTheSlotFree)
{
    // Room for eight vertices of 24 bytes. Two triangles take six, and neither a third triangle
    // nor the six vertices of a particle fit into the two that remain.
    _sPrimitive::initializeWorkBuffer(24 * 8, 64);
    const OvTextureVertex tri[3] = {tv(0, 0, 0, 0xFFFFFFFFu), tv(1, 0, 0, 0xFFFFFFFFu),
                                    tv(0, 1, 0, 0xFFFFFFFFu)};
    OvPrimitiveSetType(19, 1);
    ASSERT_EQ(OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr), 1);
    ASSERT_EQ(OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr), 1);
    EXPECT_EQ(OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr), 0) << "6 of 8 vertices used";
    // A submission that finds no buffer space takes no pool slot and no budget, so both still show
    // two triangles.
    EXPECT_EQ(g_pEnv->GetPoolCount(), 2u);
    EXPECT_EQ(g_pEnv->GetRestVertexCount(), 10240 - 6);
    const OvParticleVertex p{0, 0, 0, _sSerial::_sColor8{0xFFFFFFFFu}, 1, 1, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(OvPrimitiveSetParticleVertex(&p, 1), 0);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 2u);
    EXPECT_EQ(m_main.getPacketNumber(), 2u);
}

TEST_F(EnvTest, BlendModesGoToTheNextSlotAndTheAttribute)
{
    struct Row
    {
        uint8_t mode;
        _sAttribute::BlendModeType preset;
    };
    // Modes without a preset of their own, such as 9 and 255, fall back to alpha blending.
    const Row rows[] = {
        {0, _sAttribute::kBLEND_ALPHA},    {3, _sAttribute::kBLEND_ALPHA},
        {4, _sAttribute::kBLEND_ADD},      {5, _sAttribute::kBLEND_MULTIPLY},
        {6, _sAttribute::kBLEND_MULTIPLY}, {7, _sAttribute::kBLEND_INVERT},
        {9, _sAttribute::kBLEND_ALPHA},    {255, _sAttribute::kBLEND_ALPHA},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.mode));
        // Set to a preset that no row expects, so a call that leaves the slot alone fails the
        // check.
        g_pEnv->GetNextPrimitive()->attribute.BlendMode = _sAttribute::kBLEND_INVERT_ALPHA;
        EXPECT_EQ(OvPrimitiveSetBlendMode(row.mode), 1);
        EXPECT_EQ(g_pEnv->GetNextPrimitive()->attribute.BlendMode, row.preset);
        // The attribute keeps the mode as given, even when the slot got the fallback: 255 stays
        // 255 here.
        EXPECT_EQ(g_pEnv->GetAttribute()->blendMode, row.mode);
    }
}

TEST_F(EnvTest, APolygonDrawTakesTheAttributesBlendAndLeavesTypeAndTransparencySet)
{
    const OvTextureVertex quad[4] = {tv(0, 0, 0, 0xFFFFFFFFu), tv(1, 0, 0, 0xFFFFFFFFu),
                                     tv(0, 1, 0, 0xFFFFFFFFu), tv(1, 1, 0, 0xFFFFFFFFu)};
    // Type and transparency are set to something other than what the polygon draw uses, so the two
    // checks after it show that it overwrites them and does not put them back. A later immediate
    // submission inherits those values.
    OvPrimitiveSetType(19, 0);
    // Mode 4 maps to the additive preset. It is written to the attribute directly, so the draw
    // itself has to carry it over to the slot.
    g_pEnv->GetAttribute()->blendMode = 4;
    g_pEnv->SetSortGroup(12);
    EXPECT_EQ(OvPolygon3DDrawStrip(quad, 4, 0), 1);
    EXPECT_EQ(OvPrimitive::uCurrentPrimitiveType, 1u);
    EXPECT_EQ(OvPrimitive::bCurrentTransparent, 1u);
    const scenePacket* polygon = queued(0);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->ulVertexCount, 4u);
    EXPECT_EQ(polygon->usPrimitiveType, uint32_t(_sSceneState::kPRIMITIVE_TRIANGLE_STRIP));
    EXPECT_EQ(polygon->pAttribute->BlendMode, _sAttribute::kBLEND_ADD);
    EXPECT_TRUE(polygon->pAttribute->isAlphaBlend);
    EXPECT_EQ(polygon->pAttribute->usSortGroup, 12u);
    EXPECT_EQ(polygon->pAttribute->pTexture, nullptr) << "no current texture";
    EXPECT_EQ(OvPolygon2DDrawStrip(quad, 4, 0), 1);
    // The 2D strip leaves another type behind than the 3D strip, although both draw triangle
    // strips.
    EXPECT_EQ(OvPrimitive::uCurrentPrimitiveType, 3u);
}

TEST_F(EnvTest, ALineStripIsUntexturedPositionsUnderTheCurrentMatrix)
{
    ZrMatrix m = _sSerial::_sMatrix44::unit;
    m.m[1][3] = 3.0f;
    g_pEnv->SetCurrentMatrix(&m);
    const TzVector points[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}};
    // Set on the slot itself. Unlike a polygon draw, a line strip does not replace it with the
    // blend mode of the current attribute.
    g_pEnv->GetNextPrimitive()->attribute.BlendMode = _sAttribute::kBLEND_ADD;
    ASSERT_EQ(OvLine3DDrawStrip(points, 3, 0), 1);
    const scenePacket* line = queued(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->usPrimitiveType, uint32_t(_sSceneState::kPRIMITIVE_LINE_STRIP));
    EXPECT_EQ(line->pAttribute->ulVertexFormat, 1u);
    EXPECT_FALSE(line->pAttribute->isAlphaBlend);
    EXPECT_EQ(line->pAttribute->BlendMode, _sAttribute::kBLEND_ADD) << "the preset is kept";
    // Read as bare floats, because a line vertex here is three floats of position without colour
    // or texture coordinates.
    const float* p = static_cast<const float*>(line->pVertexData);
    // The three points with the matrix's shift of 3 added to y: (1, 1, 0) becomes (1, 4, 0).
    const float want[9] = {0, 3, 0, 1, 3, 0, 1, 4, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p[i], want[i]) << i;
    EXPECT_EQ(OvLine3DDrawStrip(points, 0, 0), 0);
    EXPECT_EQ(OvLine3DDrawStrip(nullptr, 3, 0), 0);
}

TEST_F(EnvTest, WithoutAnEnvironmentEverySubmissionIsRefused)
{
    // Leaves g_pEnv null, so the calls below have to check for it before they reach a pool, a
    // store or a camera.
    OvEnv::TerminateOvEnv();
    const OvTextureVertex tri[3] = {tv(0, 0, 0, 0xFFFFFFFFu), tv(1, 0, 0, 0xFFFFFFFFu),
                                    tv(0, 1, 0, 0xFFFFFFFFu)};
    EXPECT_EQ(OvPrimitiveSetTextureVertex(tri, 3, 3, nullptr), 0);
    EXPECT_EQ(OvPrimitiveBeginTextureVertex(3), 0);
    EXPECT_EQ(OvPrimitiveEndParticleVertex(), 0);
    // The draws and setters from here on answer 1 even without an environment, while the
    // submissions above answer 0.
    EXPECT_EQ(OvPolygon2DDrawStrip(tri, 3, 0), 1);
    EXPECT_EQ(OvPrimitiveSetBlendMode(4), 1);
    EXPECT_EQ(OvPrimitiveSetTexture(nullptr, 0), 1);
    const TzVector origin{0, 0, 0, 0};
    // Start at 1 so that the zero read back shows the projection wrote its output, although there
    // was no camera to project through.
    float x = 1, y = 1;
    EXPECT_EQ(OvScreen::CalculateProjection(nullptr, &origin, &x, &y), 1);
    EXPECT_EQ(x, 0.0f);
}

} // namespace
} // namespace envtest
