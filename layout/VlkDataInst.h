#pragma once
// One loaded layout: its solved native data with cursors over the records (current trunk,
// branch control, leaf control and module), and the runtime resource objects its leaves draw
// with. Users select the record they need immediately before reading it: trunk, then branch,
// then leaf, then module; the cursors have no lasting meaning between calls.
//
//     VlkDataInst data(chunk, chunkSize, false);   // solves the chunk; trunk 0 current
//     data.AttachResource(resources, resourceSize, 0);
//     if (data.SetCurrentBranchData(0) && data.SetCurrentLeafData(0))
//         for (uint32_t i = 0; i < data.GetMomNum(-1); ++i) data.SetCurrentMomData(-1, i); ...
//
// The chunks belong to the caller and must outlive the instance. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "layout/VldRecords.h"
#include "layout/VlkBase.h"
#include "layout/ZrChunk.h"

class ZrBase;
namespace _sSerial {
class _sSceneDatabase;
}
namespace pelo {
class AnimDatabase;
}
namespace morvane {
class Object;
}

class VlkDataInst : public _vlkBase
{
public:
    // The list id that stands for the current leaf's first module list.
    static constexpr uint32_t kFIRST_MOMLIST = 0xFFFFFFFFu;

    // Solves the native data of size bytes (null on failure, with the solver's message); trunk 0
    // becomes current.
    VlkDataInst(ZrChunk* nativeData, size_t size, bool asyncLoading);
    ~VlkDataInst() override;

    VlkDataInst(const VlkDataInst&) = delete;
    VlkDataInst& operator=(const VlkDataInst&) = delete;

    // Trunks.
    uint32_t GetTrunkDataNum() const;
    // 1 when trunk n exists and points to a control record inside the chunk.
    int CheckExistTrunkData(uint32_t n) const;
    uint32_t GetOptionParam(uint32_t n) const;

    // Cursors: 1 and the record selected, or 0 with nothing changed. Selecting a trunk clears
    // branch, leaf and module; a branch clears leaf and module; a leaf clears the module. Without
    // the record a selection depends on, the selection is refused.
    int SetCurrentTrunkData(uint32_t n);
    int SetCurrentBranchData(uint32_t n);
    int SetCurrentLeafData(uint32_t n);
    int SetCurrentMomData(uint32_t listId, uint32_t n);

    // Module lists of the current leaf; list id kFIRST_MOMLIST (-1) stands for the first list's.
    _vldMomList* GetMomlist(int32_t listId) const;
    uint32_t GetMomNum(uint32_t listId) const;
    // 1 and the id of the current leaf's module list that holds the record, or 0 with *outId
    // untouched. A module passes its own data record.
    int searchMomentumListID(const _vldMom* record, int32_t* outId) const;

    // 1 when every resource the leaf control's kind needs is present.
    int CheckVirtualResourceAttached(const _vldLeafControl* leaf) const;

    // Checked record access into the native data (null when absent or out of the chunk).
    template <class T>
    T* NativeRecord(uint32_t offset, uint32_t count = 1) const
    {
        return ZrChunkRecord<T>(nativeChunk(), offset, count);
    }
    // Entry n of a table of count pointer words at tableOffset, as a record; null when absent.
    template <class T>
    T* NativeTableEntry(uint32_t tableOffset, uint32_t count, uint32_t n) const
    {
        const uint32_t* table = NativeRecord<uint32_t>(tableOffset, count);
        return table != nullptr && n < count ? NativeRecord<T>(table[n]) : nullptr;
    }
    const ZrChunk* nativeChunk() const
    {
        return _pNativeData != nullptr ? &_pNativeData->chunk : nullptr;
    }

    // The stem the layout was read from, for messages; empty when the loader gave none.
    void setName(const char* stem);
    const char* getName() const { return _name; }

    // Resource slots, attach and detach (VlkDataInstResource.cpp)
    // -------------------------------------------------------------------------------------------
    // Slot i holds the runtime object made from resource entry i. All chunks attached to one
    // instance share the numbering; a later chunk with more entries grows the arrays. A slot's
    // object is owned unless it is borrowed (a wrapper put into several slots is owned by the
    // first and borrowed by the others). Resource data whose stream does not fit the memory it
    // lies in, or cannot be read, leaves its slot empty.
    //
    // Kind codes: four characters, the first in the most significant byte.
    static constexpr uint32_t kKIND_OMDL = 0x4F4D444Cu;
    static constexpr uint32_t kKIND_OTXR = 0x4F545852u;
    static constexpr uint32_t kKIND_OMTN = 0x4F4D544Eu;
    static constexpr uint32_t kKIND_OSFT = 0x4F534654u;
    static constexpr uint32_t kKIND_OCMR = 0x4F434D52u;
    static constexpr uint32_t kKIND_OBSP = 0x4F425350u;
    // Slot flags bit 0: the object belongs to someone else.
    static constexpr uint8_t kSLOT_BORROWED = 0x01;

    // Background load jobs of the scene and animation databases of one attach, on the engine's
    // worker pool. A job that cannot be started counts as finished without a result.
    class LoadObj
    {
    public:
        LoadObj();
        ~LoadObj();
        LoadObj(const LoadObj&) = delete;
        LoadObj& operator=(const LoadObj&) = delete;

        // Drops every job (waiting for running ones) and prepares empty ones; counts 0.
        void initialize(uint32_t sceneJobs, uint32_t animJobs);
        // Ignored beyond the prepared capacity.
        void registSceneDBBuffer(void* buffer, uint32_t length, uint32_t bank, uint32_t id,
                                 uint32_t slot);
        void registAnimDBBuffer(void* buffer, uint32_t length, uint32_t id, uint32_t slot);
        // Starts the scene jobs, then the animation jobs; false at the first that cannot start
        // (it and the rest are marked as not started).
        bool create();
        // Every registered job has finished or was never started (true with no jobs).
        bool isFinished() const;
        // Fills the instance's slots from the finished jobs; jobs without a result are skipped.
        void setResources(void** unused0, uint32_t* unused1, VlkDataInst* instance);

        uint32_t _sceneCapacity = 0;
        uint32_t _animCapacity = 0;
        uint32_t _sceneNum = 0;
        uint32_t _animNum = 0;

    private:
        friend class VlkDataInst;
        struct Jobs;
        std::unique_ptr<Jobs> _jobs;
    };

    // The attach's generation number, 0 for a null chunk. size: the bytes loaded at resources.
    uint32_t AttachResource(ZrChunk* resources, size_t size, uint32_t flags);
    // data must lie in the memory the current attach or overwrite named (its stream is checked
    // against that memory's end).
    virtual void _attachResource(ZrChunk* data, uint32_t slot, uint32_t flags);
    virtual void _detachResource(uint32_t slot);
    int DetachResource(uint32_t generation, uint32_t all);
    void* GetResourcePtr(uint32_t slot) const;
    // size: the bytes readable at data.
    int OverwriteResource(ZrChunk* data, size_t size, int32_t virtualId, uint32_t flags);
    int OverwriteResourceInstance(void* object, uint32_t kind, int32_t virtualId, uint32_t mode,
                                  uint32_t unused);
    int OverwriteResourceInstance(_sSerial::_sSceneDatabase* database, int32_t virtualId, bool owns,
                                  bool unused);
    void registResources();
    void registSceneDatabase(_sSerial::_sSceneDatabase* database, uint32_t slot);
    void registAnimDatabase(pelo::AnimDatabase* database, uint32_t slot);
    int deserializeSceneDatabase(ZrChunk* data, uint32_t slot);
    int deserializeAnimDatabase(ZrChunk* data, uint32_t slot);
    void deserializeAnonymous(ZrChunk* data, uint32_t slot);
    static morvane::Object* getResource(void* chunk, size_t size, uint32_t entry);
    static uint32_t getResourceNumber(void* chunk, size_t size);
    // The length of the resource data at data (an object stream: its header's size word + 16;
    // else the block's length word), or 0 when that is not all inside the room bytes there.
    static uint32_t GetResourceDataLength(const ZrChunk* data, size_t room);

    uint32_t GetResourceNum() const { return _resourceNum; }
    uint32_t GetResourceKind(uint32_t slot) const;
    int32_t GetVirtualResourceId(uint32_t slot) const;
    uint32_t GetResourceGeneration(uint32_t slot) const;
    uint8_t GetResourceFlags(uint32_t slot) const;
    uint32_t GetLoadStatus() const { return _loadStatus; }
    const LoadObj& GetLoadObj() const { return _loadObj; }

    // Slot arrays, created by the first attach with a resource chunk (new[], freed with delete[]
    // by the destructor through _releaseResources).
    void** _ppResource = nullptr;
    uint32_t* _pResourceKind = nullptr;
    uint32_t* _pResourceGeneration = nullptr;
    int32_t* _pVirtualId = nullptr;
    uint8_t* _pResourceFlags = nullptr;
    uint32_t _resourceNum = 0;
    uint32_t _generation = 0;
    bool _bAsyncLoading = false;
    LoadObj _loadObj;
    uint32_t _sceneJobNum = 0;
    uint32_t _animJobNum = 0;
    // 1 after construction and at each attach; 2 no resource chunk; 4 a failed resource object;
    // 8 a slot array could not be allocated.
    uint32_t _loadStatus = 1;

    // The resource chunk of the latest attach and its size.
    ZrChunk* _pResourceChunk = nullptr;
    size_t _resourceChunkSize = 0;
    // The end of the memory holding the data being attached.
    const uint8_t* _pAttachEnd = nullptr;

    // Detaches every slot and frees the arrays; run by the destructor.
    void _releaseResources();
    // Scene databases are only deserialised: neither initialised nor entered into the engine's
    // scene table, so nothing reaches GL (for reading untrusted layouts, as the fuzz target does).
    static bool _bDeserializeOnly;

private:
    bool _growSlots(uint32_t count);
    void _fillSlot(uint32_t slot, void* object, uint32_t kind);
    void _failureTest(uint32_t slot);
    _sSerial::_sSceneDatabase* _readSceneDatabase(ZrChunk* data, uint32_t length);

public:
    // -------------------------------------------------------------------------------------------

    // The records, read directly by the trunk, branch, leaf and module code.
    char _name[128] = {};
    _vldHeader* _pNativeData = nullptr;
    _vldTrunkControl* _pCurrentTrunk = nullptr;
    _vldBranchControl* _pCurrentBranch = nullptr;
    _vldLeafControl* _pCurrentLeaf = nullptr;
    _vldMom* _pCurrentMom = nullptr;

private:
    _vldMomList* momListAt(uint32_t n) const;
    _vldMomList* findMomlist(int32_t listId) const;

    // Lists GetMomlist found, by leaf control: every module of every leaf selects its record
    // through it each frame, and the tables of the loaded data never change.
    struct FoundList
    {
        const _vldLeafControl* leaf = nullptr;
        int32_t listId = 0;
        _vldMomList* list = nullptr;
        const uint32_t* moms = nullptr; // the list's module table, null when outside the chunk
    };
    static constexpr uint32_t kFOUND_LIST_BITS = 6;
    static constexpr uint32_t kFOUND_LISTS = 1u << kFOUND_LIST_BITS;
    mutable FoundList _found[kFOUND_LISTS];
    // The entry of the last look-up: a leaf asks for its list once for each of its modules.
    mutable const FoundList* _pLastFound = nullptr;
    // The trunk selected last by number, and the record tables of the trunk and branch
    // selected last, each checked against the chunk once: the runtime selects them for every
    // branch and leaf it walks.
    uint32_t _foundTrunkIndex = UINT32_MAX;
    _vldTrunkControl* _pFoundTrunk = nullptr;
    const _vldTrunkControl* _pBranchTableOf = nullptr;
    const uint32_t* _pBranchTable = nullptr;
    const _vldBranchControl* _pLeafTableOf = nullptr;
    const uint32_t* _pLeafTable = nullptr;
    const FoundList* foundList(int32_t listId) const;
    bool resourceListPresent(const _vldResourceList& list) const;
};
