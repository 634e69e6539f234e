/*
 * Brings the layout runtime up and down and links it to scene managers, font managers and text
 * tables. The constructor builds the heap, the module type registry and the first environment, and
 * the destructor undoes them in an order that matters. Scene and font managers sit in two parallel
 * arrays sharing one entry number, while the enable switches are indexed by the manager's own
 * index. Around a frame's trunk drawing, preTrunkDraw() opens packet lists and postTrunkDraw()
 * draws fonts and runs the deletion check. The performance display keeps its own state, shared by
 * every caller.
 */
#include "layout/NuvoVelotraSystem.h"

#include <cmath>
#include <cstring>
#include <set>

#include "anim/AnimDatabase.h"
#include "core/morvane/SerializeHandler.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/Platform.h"
#include "engine/render/sFix.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "layout/SarithTextTable.h"
#include "layout/VlkBase.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/OvBlend.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrBase.h"
#include "text/sFontManager.h"

// Assigned after the constructor returns, so code running inside the first construction still sees
// null here.
NuvoVelotraSystem* NuvoVelotraSystem::_pInstance = nullptr;

namespace {

constexpr const char* kHandlerExtension = "ztd";

} // namespace

bool NuvoVelotraSystem::TextTableKey::operator<(const TextTableKey& other) const
{
    // std::string compares as unsigned bytes, a prefix before the longer text.
    const int byName = name.compare(other.name);
    // The name decides first and the data instance only breaks ties, so two instances can each
    // hold a table of the same name.
    if (byName != 0)
        return byName < 0;
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise and the map needs.
    return std::less<const VlkDataInst*>()(inst, other.inst);
}

NuvoVelotraSystem* NuvoVelotraSystem::initialize(unsigned long heapId,
                                                 _sSceneManager* defaultManager,
                                                 _sFontManager* fontManager,
                                                 unsigned long objectCount)
{
    _pInstance = new NuvoVelotraSystem(heapId, defaultManager, objectCount, fontManager);
    return _pInstance;
}

NuvoVelotraSystem::NuvoVelotraSystem(unsigned long heapId, _sSceneManager* defaultManager,
                                     unsigned long objectCount, _sFontManager* fontManager)
{
    // -1 in a 32-bit word, whatever the width of unsigned long.
    const uint32_t slots = static_cast<uint32_t>(objectCount) == kDEFAULT_OBJECT_COUNT_CODE
                               ? kDEFAULT_OBJECT_COUNT
                               : static_cast<uint32_t>(objectCount);
    OvContainer::Init(slots);

    // A second system leaves the first one's handler listed rather than stacking a duplicate.
    if (!morvane::Serializer::getHandlerByExtension(kHandlerExtension)) {
        _pHandler = new morvane::SerializeHandlerBinary;
        // A refused handler is deleted and nulled at once, so that the destructor unregisters only
        // a handler that was really registered.
        if (!morvane::Serializer::registerHandler(_pHandler, kHandlerExtension)) {
            delete _pHandler;
            _pHandler = nullptr;
        }
    }
    sarith_text_table_morvane::Libsarith_text_table_morvane::registerLibrary();

    // The runtime is given this heap on the next line, so the destructor deletes it only after
    // VlkExitVelotraSystem().
    _pHeap = new ZrHeap(static_cast<uint32_t>(heapId));
    VlkInitVelotraSystem(_pHeap);
    VlkSetRuntimeMode(0);

    _pMomServer = new VlkMomServer;
    // The registry is filled before it becomes the default, so nobody can pick up an empty one.
    initializeMomentums();
    VlkSetDefaultMomentumServer(_pMomServer);

    _sceneManagerCount = 0;
    // The trailing () sets every entry to null; the lookups and draw loops rely on null meaning an
    // unused entry.
    _ppSceneManager = new _sSceneManager*[kSCENE_MANAGER_MAX]();
    _ppFontManager = new _sFontManager*[kSCENE_MANAGER_MAX]();

    // Without a default manager the count stays 0, and the first addSceneManager() call takes
    // entry 0.
    if (defaultManager) {
        _ppSceneManager[0] = defaultManager;
        _defaultSceneManagerId = static_cast<uint8_t>(defaultManager->getIndex());
        OvEnv::createOvEnv(defaultManager, true, 0);
        if (fontManager) {
            if (OvEnv* env = OvEnv::get(defaultManager->getIndex()))
                env->SetFontManager(fontManager);
            _ppFontManager[0] = fontManager;
        }
        _sceneManagerCount = 1;
    }

    if (!OvEnv::g_pSceneDatabaseMap)
        OvEnv::g_pSceneDatabaseMap = new std::set<_sSerial::_sSceneDatabase*>;
    // Every manager starts enabled, because isSceneManagerEnable() takes any non-zero value as on.
    std::memset(_enable, 1, sizeof(_enable));
}

NuvoVelotraSystem::~NuvoVelotraSystem()
{
    // The waiting databases belong to their data instances.
    if (OvEnv::g_pSceneDatabaseMap) {
        OvEnv::g_pSceneDatabaseMap->clear();
        delete OvEnv::g_pSceneDatabaseMap;
        OvEnv::g_pSceneDatabaseMap = nullptr;
    }
    // Drops only the map's pointers; the tables themselves are not deleted here.
    _textTables.clear();

    // Only the pointer arrays are freed; the scene and font managers they name are left alone.
    delete[] _ppSceneManager;
    _ppSceneManager = nullptr;
    delete[] _ppFontManager;
    _ppFontManager = nullptr;
    _sceneManagerCount = 0;

    // Trunks started later must not find a freed registry as their default.
    if (_vlkGetDefaultMomentumServer() == _pMomServer)
        VlkEraseDefaultMomentumServer();
    // Deleted after the default has been checked, and the default is erased only if it is still
    // this server, so one set by someone else stays.
    delete _pMomServer;
    _pMomServer = nullptr;

    OvEnv::TerminateOvEnv();
    VlkExitVelotraSystem();
    delete _pHeap;
    _pHeap = nullptr;
    OvContainer::Terminate();
    pelo::AnimDatabase::terminate();

    // Null when registration was refused, in which case there is nothing to take off the
    // serializer's list.
    if (_pHandler) {
        morvane::Serializer::unregisterHandler(_pHandler);
        delete _pHandler;
        _pHandler = nullptr;
    }
}

// ---- Scene managers ----

bool NuvoVelotraSystem::addSceneManager(_sSceneManager* manager, _sFontManager* fontManager,
                                        bool isDefault, unsigned long envNumber)
{
    if (!manager) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] NuvoVelotraSystem::addSceneManager : no scene "
                                  "manager.\n");
        return false;
    }
    if (_sceneManagerCount >= kSCENE_MANAGER_MAX) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] NuvoVelotraSystem::addSceneManager : all %u "
                                  "entries are used; scene manager %u is not added.\n",
                                  kSCENE_MANAGER_MAX, manager->getIndex());
        return false;
    }
    // The new entry is the current count, which is raised only at the end; the font manager goes
    // under the same number so that postTrunkDraw() can pair the two.
    const uint32_t entry = _sceneManagerCount;
    _ppSceneManager[entry] = manager;
    if (isDefault)
        _defaultSceneManagerId = static_cast<uint8_t>(manager->getIndex());
    // The environment keeps the camera group in 32 bits; larger numbers are out of its table.
    const uint32_t group =
        envNumber > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(envNumber);
    OvEnv::createOvEnv(manager, isDefault, group);
    if (fontManager) {
        if (OvEnv* env = OvEnv::get(manager->getIndex()))
            env->SetFontManager(fontManager);
        _ppFontManager[entry] = fontManager;
    }
    ++_sceneManagerCount;
    return true;
}

// Detaches the manager from its environment, which itself stays, then clears its entries in place.
// The other entries keep their numbers, and the draw loops skip the nulls.
void NuvoVelotraSystem::removeSceneManager(unsigned long id)
{
    // Without this test a 64-bit id such as 0x100000001 would be cut to 1 and detach another
    // manager's environment.
    if (id <= 0xFFFFFFFFul) {
        if (OvEnv* env = OvEnv::get(static_cast<uint32_t>(id))) {
            env->SetSceneManager(nullptr);
            env->SetFontManager(nullptr);
        }
    }
    // Goes over the whole array without stopping at a match, so a manager added twice is cleared
    // from both entries.
    for (uint32_t i = 0; i < kSCENE_MANAGER_MAX; ++i) {
        if (_ppSceneManager[i] && _ppSceneManager[i]->getIndex() == id) {
            _ppSceneManager[i] = nullptr;
            _ppFontManager[i] = nullptr;
        }
    }
}

_sSceneManager* NuvoVelotraSystem::getSceneManager(uint32_t entry) const
{
    return entry < kSCENE_MANAGER_MAX ? _ppSceneManager[entry] : nullptr;
}

_sFontManager* NuvoVelotraSystem::getFontManager(uint32_t entry) const
{
    return entry < kSCENE_MANAGER_MAX ? _ppFontManager[entry] : nullptr;
}

// The id is the manager's own index, not its entry number in the array. An id past the table is
// ignored.
void NuvoVelotraSystem::setSceneManagerEnable(unsigned long id, bool enable)
{
    if (id < kSCENE_MANAGER_MAX)
        _enable[id] = enable ? 1 : 0;
}

bool NuvoVelotraSystem::isSceneManagerEnable(unsigned long id) const
{
    // An index past the table has no switch and counts as enabled, so such a manager is still
    // drawn.
    return id >= kSCENE_MANAGER_MAX || _enable[id] != 0;
}

void NuvoVelotraSystem::preTrunkDraw()
{
    for (uint32_t i = 0; i < _sceneManagerCount; ++i) {
        _sSceneManager* manager = _ppSceneManager[i];
        if (!manager || !isSceneManagerEnable(manager->getIndex()))
            continue;
        // A list that is already open is left as it is, so calling this twice does not begin it
        // again.
        if (!manager->isBeginPacketList())
            manager->beginPacketList();
    }
}

void NuvoVelotraSystem::postTrunkDraw()
{
    for (uint32_t i = 0; i < _sceneManagerCount; ++i) {
        _sSceneManager* manager = _ppSceneManager[i];
        if (!manager || !_ppFontManager[i] || !isSceneManagerEnable(manager->getIndex()))
            continue;
        _ppFontManager[i]->draw();
    }
    // Runs once after all the fonts are drawn, even when no manager was enabled.
    OvContainer::DeleteCheck();
}

// ---- Module types ----

uint32_t NuvoVelotraSystem::initializeMomentums(VlkMomServer* server)
{
    return server ? VlkInitializeLibraryMomentums(server) : 0;
}

uint32_t NuvoVelotraSystem::initializeMomentums()
{
    return initializeMomentums(_pMomServer);
}

// ---- Text tables ----

void NuvoVelotraSystem::addSarithTextTable(VlkDataInst* inst,
                                           sarith_text_table_morvane::SarithTextTable* table)
{
    if (!table)
        return;
    // emplace keeps the first table when the same name and instance are added again; to replace
    // one, remove it first. The key holds the name as it is now, so renaming the table later does
    // not move its entry.
    _textTables.emplace(TextTableKey{table->_strName.getText(), inst}, table);
}

sarith_text_table_morvane::SarithTextTable*
NuvoVelotraSystem::getSarithTextTable(const char* name, VlkDataInst* inst) const
{
    // A null name is looked up as the empty name, here and in removeSarithTextTable().
    const auto found = _textTables.find(TextTableKey{name ? name : "", inst});
    return found == _textTables.end() ? nullptr : found->second;
}

void NuvoVelotraSystem::removeSarithTextTable(const char* name, VlkDataInst* inst)
{
    _textTables.erase(TextTableKey{name ? name : "", inst});
}

void NuvoVelotraSystem::clearSarithTextTableContents(VlkDataInst* inst)
{
    // The map is sorted by name first, so one instance's tables are scattered and the whole map
    // has to be walked. The entries stay and can still be found afterwards.
    for (auto& entry : _textTables)
        if (entry.first.inst == inst && entry.second)
            entry.second->clearUserData();
}

// ---- Switches ----

namespace {

// Goes from camera index to scene manager id to environment. The range test must come before the
// table is read; callers must accept null, which makes the setter do nothing and the getter return
// false.
OvEnv* envOfCamera(unsigned long cameraIndex)
{
    if (cameraIndex >= OvEnv::kCAMERA_GROUPS)
        return nullptr;
    return OvEnv::get(OvEnv::_cameraID2SceneManIDTable[cameraIndex]);
}

} // namespace

void NuvoVelotraSystem::setAutoPerPixel(unsigned long cameraIndex, bool on)
{
    if (OvEnv* env = envOfCamera(cameraIndex))
        env->SetAutoPerPixel(on);
}

bool NuvoVelotraSystem::isEnableAutoPerPixel(unsigned long cameraIndex) const
{
    const OvEnv* env = envOfCamera(cameraIndex);
    return env && env->IsAutoPerPixel();
}

void NuvoVelotraSystem::attachCamera(unsigned long index)
{
    // Only the low 8 bits are used, so 257 attaches index 1.
    OvEnv::setCameraResourceIndex(static_cast<uint8_t>(index & 0xFF));
}

void NuvoVelotraSystem::setEnableAutoAttachCamera(bool on)
{
    OvEnv::_bAutoAttachCamera = on;
}

bool NuvoVelotraSystem::isEnableAutoAttachCamera() const
{
    return OvEnv::_bAutoAttachCamera;
}

void NuvoVelotraSystem::setParticleVertexBufferSize(unsigned long size)
{
    // Clamped rather than cut: 0x140000000 would otherwise become 0x40000000. The getter returns
    // the clamped size.
    OvEnv::_particleVtxBufSize = size > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

unsigned long NuvoVelotraSystem::getParticleVertexBufferSize() const
{
    return OvEnv::_particleVtxBufSize;
}

void NuvoVelotraSystem::setColorPalleteMax(unsigned char max)
{
    VlkSetColorPalleteMax(max);
}

unsigned char NuvoVelotraSystem::getColorPalleteMax() const
{
    return VlkGetColorPalleteMax();
}

void NuvoVelotraSystem::toKOBlendModeAndFactor(unsigned char code, _sSceneState::BLEND_MODE& mode,
                                               _sSceneState::BLEND_FACTOR& source,
                                               _sSceneState::BLEND_FACTOR& destination)
{
    ::toKOBlendModeAndFactor(code, mode, source, destination);
}

// ---- Performance display ----

namespace {

enum : uint32_t {
    kPERF_FRAME_STATISTICS = 0x20000, // _sSystem::ulFlags: the engine gathers frame statistics
    // Must stay 64 as long as the averages are made by shifting the sums right by 6.
    kPERF_RING = 64,
    kPERF_CPU = 0,
    kPERF_GPU,
    kPERF_POLYGON,
    kPERF_STRIP,
    kPERF_PACKET,
    kPERF_PRIMITIVE,
    kPERF_FRAME,
    // Follows the last sample kind, so it is their number and sizes the arrays; add new kinds
    // above it.
    kPERF_SAMPLES,
    kPERF_MANAGERS = 48, // managers 1 to 47 are looked at
};

// Between calls sum[k] is the total of ring[k], which lets each frame update the average without
// adding up 64 values.
struct PerformanceState
{
    bool started = false;
    uint32_t maxVertices = 0;
    _sSerial::_sColor8 barColour;
    uint32_t ring[kPERF_SAMPLES][kPERF_RING] = {};
    uint32_t sum[kPERF_SAMPLES] = {};
    uint32_t average[kPERF_SAMPLES] = {};
    uint32_t previousFrameTime = 0;
};

PerformanceState& performanceState()
{
    static PerformanceState state;
    return state;
}

// A 12-pixel bar from (x, y), `length` pixels long (0 draws an empty one), as a four-vertex
// strip of positions.
void drawBar(float x, float y, float length)
{
    // Strip order is top left, top right, bottom left, bottom right, so the two triangles share
    // the diagonal and fill the bar.
    const float vertices[4][3] = {
        {x, y, 0.0f}, {x + length, y, 0.0f}, {x, y + 12.0f, 0.0f}, {x + length, y + 12.0f, 0.0f}};
    _sPrimitive::drawPrimitive(vertices, 4, 1, 4, 1);
}

} // namespace

// Takes one sample of each kind, updates the 64-frame averages, then draws bars and text from the
// averages. The bars need a manager whose packet list is open, for example after preTrunkDraw();
// the text is put either way.
void NuvoVelotraSystem::drawPerformance(unsigned long column, unsigned long row)
{
    PerformanceState& st = performanceState();
    if (!st.started) {
        st.started = true;
        st.maxVertices = _sPrimitive::getVertexMaxSize();
        st.barColour = _sSerial::_sColor8(0xFF646464u);
    }
    // Remembered so that the last step switches the flag off only if this call switched it on.
    const bool statisticsWereOn = (_sSystem::ulFlags & kPERF_FRAME_STATISTICS) != 0;
    _sSystem::ulFlags |= kPERF_FRAME_STATISTICS;

    const uint32_t n = _sSystem::ulCount;
    if (n == 0) {
        std::memset(st.ring, 0, sizeof(st.ring));
        std::memset(st.sum, 0, sizeof(st.sum));
        std::memset(st.average, 0, sizeof(st.average));
    }

    uint32_t samples[kPERF_SAMPLES] = {};
    samples[kPERF_CPU] = _sSystem::ulPrevCPUTime;
    samples[kPERF_GPU] = _sSystem::ulPrevGPUTime;
    _sSceneManager* display = nullptr;
    for (uint32_t id = 1; id < kPERF_MANAGERS; ++id) {
        _sSceneManager* manager = _sSceneManager::get(id);
        if (!manager)
            continue;
        samples[kPERF_PACKET] += manager->getPacketNumber();
        // Packets are summed over all managers, but the bars go to the first one found with an
        // open list.
        if (!display && manager->isBeginPacketList())
            display = manager;
    }
    samples[kPERF_PRIMITIVE] = _sPrimitive::getUsedVertexSize();
    const uint32_t frameTime = _sSystem::getFrameTime() * 1000u;
    // Unsigned subtraction survives a wrap of the 32-bit time: 0x100 minus 0xFFFFFF00 gives 0x200.
    samples[kPERF_FRAME] = frameTime - st.previousFrameTime;
    st.previousFrameTime = frameTime;

    const uint32_t slot = n % kPERF_RING;
    for (uint32_t k = 0; k < kPERF_SAMPLES; ++k) {
        // From frame 64 on, the slot holds the sample from one round earlier, which must leave the
        // sum before it is overwritten: frame 70 uses slot 6 and takes out frame 6.
        if (n >= kPERF_RING)
            st.sum[k] -= st.ring[k][slot];
        st.ring[k][slot] = samples[k];
        st.sum[k] += samples[k];
    }
    // Refreshes on four frames and holds for the next four so the numbers can be read: 72 to 75
    // update, 76 to 79 keep. Nothing shows until the ring has filled.
    if ((n & 4) == 0 && n > kPERF_RING)
        for (uint32_t k = 0; k < kPERF_SAMPLES; ++k)
            st.average[k] = st.sum[k] >> 6;

    // Column 2, row 1 puts the first bar at x 280, y 88. The bars are 16 pixels apart, in the same
    // order as the text lines y + 4 to y + 7.
    const float x0 = float((column + 33) * 8);
    const float y0 = float(row * 16 + 72);
    // A view that does not scale (or is not a number) cannot be undone; the text still shows.
    const float viewScale = display ? display->getViewMatrix().m[0][0] : 0.0f;
    if (display && viewScale != 0.0f && std::isfinite(viewScale)) {
        _sSceneManager* previousManager = _sPrimitive::pSceneManagerCurrent;
        const _sSerial::_sMatrix34 previousMatrix = _sPrimitive::matrixCurrent;
        const _sSerial::_sColor8 previousColour = _sPrimitive::uColorCurrent;
        const _sSerial::_sMatrix34& view = display->getViewMatrix();
        _sSerial::_sMatrix34 undo = _sSerial::_sMatrix34::unit;
        // Cancels the view so that bar positions come out as screen pixels. With scale 2 and
        // offset 10, x 100 becomes 45 here and the view turns it back into 100. m[0][0] serves
        // both axes, so this holds for a uniform scale without rotation.
        undo.m[0][0] = 1.0f / viewScale;
        undo.m[1][1] = 1.0f / viewScale;
        undo.m[0][3] = -view.m[0][3] / viewScale;
        undo.m[1][3] = -view.m[1][3] / viewScale;
        undo.m[2][3] = -view.m[2][3] / viewScale;
        _sPrimitive::pSceneManagerCurrent = display;
        _sPrimitive::matrixCurrent = undo;
        _sPrimitive::uColorCurrent = st.barColour;
        // A 60 Hz frame of about 16667 microseconds is 300 pixels long, so 8333 gives about 150.
        constexpr float kPixelsPerFrame = 300.0f / 16666.668f;
        drawBar(x0, y0, float(st.average[kPERF_FRAME]) * kPixelsPerFrame);
        drawBar(x0, y0 + 16.0f, float(st.average[kPERF_CPU]) * kPixelsPerFrame);
        drawBar(x0, y0 + 32.0f, float(st.average[kPERF_GPU]) * kPixelsPerFrame);
        // The test avoids dividing by zero. A thirtieth of the vertex buffer gives 300 pixels, and
        // a tenth gives 900.
        if (st.maxVertices != 0)
            drawBar(x0, y0 + 48.0f,
                    float(st.average[kPERF_PRIMITIVE]) / float(st.maxVertices) * 30.0f * 300.0f);
        // The primitive state is shared by all drawing, so later primitives would land in the
        // wrong manager, place or colour without this.
        _sPrimitive::pSceneManagerCurrent = previousManager;
        _sPrimitive::matrixCurrent = previousMatrix;
        _sPrimitive::uColorCurrent = previousColour;
    }

    static const char* const kIntervals[3] = {"No Wait", "Fix 60fps", "Fix 30fps"};
    // An interval count of 3 or more has no name and prints as empty text instead of reading past
    // the array.
    const char* interval =
        _sSystem::ulIntervalCount < 3 ? kIntervals[_sSystem::ulIntervalCount] : "";
    const long x = long(column);
    const long y = long(row);
    _sFix::put(x, y, "Frame Rate Interval : %s [push w to toggle] ", interval);
    _sFix::put(x, y + 1, "Polygon Number      : %8d", int(st.average[kPERF_POLYGON]));
    _sFix::put(x, y + 2, "Strip Number        : %8d", int(st.average[kPERF_STRIP]));
    _sFix::put(x, y + 3, "Packet Number       : %8d", int(st.average[kPERF_PACKET]));
    _sFix::put(x, y + 4, "Frame Time(usec)    : %8d", int(st.average[kPERF_FRAME]));
    _sFix::put(x, y + 5, "CPU Time(usec)      : %8d", int(st.average[kPERF_CPU]));
    _sFix::put(x, y + 6, "GPU Time(usec)      : %8d", int(st.average[kPERF_GPU]));
    _sFix::put(x, y + 7, "Primitive Buffer    : %8d", int(st.average[kPERF_PRIMITIVE]));

    if (!statisticsWereOn)
        _sSystem::ulFlags &= ~uint32_t(kPERF_FRAME_STATISTICS);
}
