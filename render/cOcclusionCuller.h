#pragma once
// Occlusion culling of the course's model groups (entries): each frame the entries are sorted
// nearest first, a depth-only proxy of each is drawn into a small target of the culler's own
// inside a GPU occlusion query, and later the models of entries whose last result counted
// samples are queued into a pass, the coarsest list for 15 samples or fewer. cOcclusionQuery is
// the ring of queries of one entry (the sun uses one too), cTimerQuery 32 elapsed-time queries.
// The GL query calls go through a table that tests replace. Main thread, inside the draw phase.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sVector3d.h"

class _sCamera;
class _sModel;
class _sSceneFrameBuffer;
class _sShader;
namespace _sSerial {
class _sTexture;
}

// The query calls, GL's by default.
struct sQueryApi
{
    void (*generate)(uint32_t* id);
    void (*destroy)(uint32_t id);
    void (*beginSamples)(uint32_t id);
    void (*endSamples)();
    void (*beginTime)(uint32_t id);
    void (*endTime)();
    bool (*isAvailable)(uint32_t id);
    uint64_t (*result)(uint32_t id);
};
extern sQueryApi g_queryApi;
// GL's table, to put back after a test.
const sQueryApi& glQueryApi();

class cOcclusionQuery
{
public:
    enum SlotState : uint32_t { kFREE = 0, kRUNNING = 1, kENDED = 2 };

    cOcclusionQuery() = default;
    ~cOcclusionQuery() { destroy(); }
    cOcclusionQuery(const cOcclusionQuery&) = delete;
    cOcclusionQuery& operator=(const cOcclusionQuery&) = delete;

    void initialize(uint32_t n);
    void destroy();
    bool beginQuery();
    bool endQuery();
    // The last result read in ring order; false when none was available.
    bool getValue(uint32_t& samples);
    uint32_t getActiveQueryNumber() const;
    uint32_t getRingPosition() const { return m_ulPosition; }
    uint32_t getSlotState(uint32_t i) const { return i < m_slots.size() ? m_slots[i].state : 0u; }

private:
    struct Slot
    {
        uint32_t id;
        uint32_t state;
    };
    std::vector<Slot> m_slots;
    uint32_t m_ulPosition = 0;
};

class cTimerQuery
{
public:
    static constexpr int kQUERIES = 32;
    void initialize();
    void terminate();
    void beginQuery(int index);
    void endQuery();
    // Waits for the result; an index outside 0 to 31, or no queries, reads 0.
    uint64_t getTimer(int index) const;

private:
    uint32_t m_aulId[kQUERIES] = {};
    bool m_bMade = false;
};

class cOcclusionCuller
{
public:
    struct ModelList
    {
        _sModel** ppModels;
        uint32_t ulNumber;
    };
    struct Entry
    {
        _sSerial::_sVector3d v3CenterOffset;
        float fRadiusTerm;
        std::vector<ModelList> modelLists; // 0 full detail, the last the coarsest
        cOcclusionQuery* pQuery;
        uint32_t ulVisibleSamples;
        float fSortKey;
    };
    static constexpr uint32_t kLOD_THRESHOLD = 15;

    cOcclusionCuller();
    virtual ~cOcclusionCuller();
    cOcclusionCuller(const cOcclusionCuller&) = delete;
    cOcclusionCuller& operator=(const cOcclusionCuller&) = delete;

    // The proxy target (and, for the first culler, the shared proxy shader). A target that
    // cannot be made leaves the culler queueing by its last results only.
    virtual void initialize(uint32_t width, uint32_t height, uint32_t capacity);
    virtual void destroy();
    // The new count; an entry beyond the capacity is refused and the count returned unchanged.
    virtual uint32_t addEntry(Entry* entry);
    virtual void updateEntries(const _sCamera* camera);
    virtual void pumpVisibleModels(uint32_t sceneManagerId);
    virtual uint32_t getVisibleModelNumber() const { return m_ulVisibleModels; }
    virtual uint32_t getVisibleEntryNumber() const { return m_ulVisibleEntries; }
    void sortEntries(const _sSerial::_sVector3d& point);
    uint32_t getEntryNumber() const { return m_ulEntryNumber; }
    Entry* getEntry(uint32_t i) const { return i < m_ulEntryNumber ? m_ppEntries[i] : nullptr; }
    _sSceneFrameBuffer* getRenderTarget() const { return m_pTarget; }
    static uint32_t getReferenceNumber() { return s_ulReferenceNumber; }
    // The proxies are the shapes' display lists drawn with the shared shader (else boxes).
    static bool isShaderReady() { return s_pShader != nullptr && isShaderLive(); }

private:
    // The shared proxy shader and its two constants; left null when its programs are missing.
    static void createShader();
    // The shader is still the one the engine's shader manager holds under its name.
    static bool isShaderLive();

    _sSceneFrameBuffer* m_pTarget = nullptr;
    _sSerial::_sTexture* m_pColour = nullptr;
    _sSerial::_sTexture* m_pDepth = nullptr;
    Entry** m_ppEntries = nullptr;
    uint32_t m_ulEntryNumber = 0;
    uint32_t m_ulCapacity = 0;
    uint32_t m_ulVisibleModels = 0;
    uint32_t m_ulVisibleEntries = 0;

    static inline uint32_t s_ulReferenceNumber = 0;
    static inline _sShader* s_pShader = nullptr;
    static inline int32_t s_slConstIndex_Local2Proj = -1;
    static inline int32_t s_slConstIndex_Color = -1;
};
