#pragma once
// The base of every module: an object of a class derived from _vlkMomBase that a leaf owns, one
// per module record of its current module list, linked into the leaf's chain. The runtime talks
// to a module only through the virtual hooks below, called by the calling window of the base:
//
//     exec, every frame:  [ExecCalling1st once] ExecCallingNow ... inside the record's window,
//                         ExecCallingFinished once on the first exec after it, ExecCallingAfter
//                         after it when the record asks for after calls, then Exec (inside the
//                         window, or at any time with after calls);
//     draw (while the module's draw bit 0x40 is set): the same five Draw hooks, following the
//                         window as the exec of the same frame left it.
//
// A module reads its parameter block only through param(), a view bounded by the record's
// parameter count and by the chunk; a class that needs more words than its block holds is refused
// by its set-up (VlkMomCreate), so the leaf fails instead of reading past the block.
//
//     class MyMom : public _vlkMomBase {
//     public:
//         static constexpr uint32_t kPARAM_WORDS = 3;
//         static uint32_t GetId() { return 9000; }
//         static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
//         { return VlkMomCreate<MyMom>(t, b, l); }
//         using _vlkMomBase::_vlkMomBase;
//         void ExecCallingNow(ZrMatrix* m, float) override { ... param().f32(0) ... }
//     };
//
// Main thread only.
#include <cstdint>
#include <cstring>
#include <new>

#include "layout/VlkBase.h"
#include "layout/VlkStatus.h"

struct ZrChunk;
struct _vldLeafControl;
struct _vldMom;
struct _vldMomParam;

// A module's parameter block: count 32-bit words in the native data, and the chunk that holds it
// so that the block's offset words (list and item records) can be followed with the same bounds.
// Every read past the block gives 0 or null. The native data is the loaded layout's own memory,
// which the host's setters write in place: a write past the block is refused (false), and a
// writable follow gives null for records outside the chunk.
class VlkMomParamView
{
public:
    VlkMomParamView() = default;
    VlkMomParamView(const uint32_t* words, uint32_t count, const ZrChunk* chunk)
        : _pWords(words), _count(words ? count : 0), _pChunk(chunk)
    {}

    uint32_t size() const { return _count; }
    bool has(uint32_t words) const { return words <= _count; }
    const uint32_t* data() const { return _pWords; }
    const ZrChunk* chunk() const { return _pChunk; }

    uint32_t u32(uint32_t index) const { return index < _count ? _pWords[index] : 0; }
    int32_t s32(uint32_t index) const { return static_cast<int32_t>(u32(index)); }
    float f32(uint32_t index) const
    {
        const uint32_t word = u32(index);
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }

    // count records of T at the offset that word `index` holds, inside the chunk; null when the
    // word is beyond the block, 0, misaligned, or the records do not lie in the chunk.
    template <class T>
    const T* follow(uint32_t index, uint32_t count = 1) const
    {
        return static_cast<const T*>(followBytes(index, alignof(T), sizeof(T), count));
    }

    // Bounded writes of word index; false (nothing written) past the block.
    bool setU32(uint32_t index, uint32_t value) const;
    bool setS32(uint32_t index, int32_t value) const { return setU32(index, uint32_t(value)); }
    bool setF32(uint32_t index, float value) const;

    // follow for writing: the same checks, into the same loaded native data.
    template <class T>
    T* followWritable(uint32_t index, uint32_t count = 1) const
    {
        return static_cast<T*>(const_cast<void*>(followBytes(index, alignof(T), sizeof(T), count)));
    }
    // count records of T at a chunk offset (an offset word read from a followed record), or null
    // when they do not lie aligned inside the chunk.
    template <class T>
    T* recordAt(uint32_t offset, uint32_t count = 1) const
    {
        return static_cast<T*>(const_cast<void*>(recordBytes(offset, alignof(T), sizeof(T), count)));
    }

private:
    const void* followBytes(uint32_t index, uint32_t align, uint32_t size, uint32_t count) const;
    const void* recordBytes(uint32_t offset, uint32_t align, uint32_t size, uint32_t count) const;

    const uint32_t* _pWords = nullptr;
    uint32_t _count = 0;
    const ZrChunk* _pChunk = nullptr;
};

class _vlkMomBase : public _vlkBase
{
public:
    // Calling-window state bits.
    enum : uint32_t {
        kEXEC_FIRST = 0x01,
        kDRAW_FIRST = 0x02,
        kEXEC_FINISHED = 0x04,
        kDRAW_FINISHED = 0x08,
        kIN_WINDOW = 0x10,
        kSEND_PARAM = 0x20,
        kDRAW = 0x40, // the leaf runs the draw hooks only while it is set
    };
    enum TRANS_VEC_TYPE : int32_t {
        TRANS_VEC_LOCAL = 0,     // in the matrix's own frame
        TRANS_VEC_WORLD_ADD = 1, // added to the translation
        TRANS_VEC_WORLD_SET = 2, // becomes the translation
        TRANS_VEC_VIEW_ADD = 3,  // from view space, added
        TRANS_VEC_VIEW_SET = 4,  // from view space, set
        TRANS_VEC_DRAW_A = 5,    // draw-side types: the matrix is not moved
        TRANS_VEC_DRAW_B = 6,
    };
    enum COLOR_BLEND_MODE : int32_t {
        COLOR_BLEND_MULTIPLY = 0,
        COLOR_BLEND_ADD = 1,
        COLOR_BLEND_SUBTRACT = 2,
    };
    enum GT_COUNTER : int32_t {
        GT_COUNTER_MY = 0,
        GT_COUNTER_BRANCH = 1,
        GT_COUNTER_LEAF = 2,
        GT_COUNTER_MOM = 3,
    };

    // Takes the data instance from the trunk status and, from it, the current module record and
    // leaf control (the leaf selects them before the set-up).
    _vlkMomBase(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlkMomBase() override;
    _vlkMomBase(const _vlkMomBase&) = delete;
    _vlkMomBase& operator=(const _vlkMomBase&) = delete;

    // Hooks, in slot order. The base bodies do nothing, except initializeState, which overrides
    // call first: it clears the window bits (kSEND_PARAM and kDRAW stay), sets the local time to
    // 0, or to time minus the trunk's base step for a fixed-step record, and clears the state
    // word's two top bits.
    virtual void initializeState(float time);
    virtual void _swapCallback(uint32_t swapped);
    virtual void ExecCalling1st(ZrMatrix* matrix, float step);
    virtual void ExecCallingNow(ZrMatrix* matrix, float step);
    virtual void ExecCallingFinished(ZrMatrix* matrix, float step);
    virtual void ExecCallingAfter(ZrMatrix* matrix, float step);
    virtual void Exec(ZrMatrix* matrix, float step);
    virtual void DrawCalling1st(ZrMatrix* matrix, float step);
    virtual void DrawCallingNow(ZrMatrix* matrix, float step);
    virtual void DrawCallingFinished(ZrMatrix* matrix, float step);
    virtual void DrawCallingAfter(ZrMatrix* matrix, float step);
    virtual void Draw(ZrMatrix* matrix, float step);
    virtual void ControlCallback(int32_t a, int32_t b);
    virtual void SetExternControlParam(uint32_t kind, float value);
    virtual void ClearExternControlParam();

    // Calling window, run by the leaf.
    void _serverExec(ZrMatrix* matrix, float step);
    void _serverDraw(ZrMatrix* matrix, float step);
    // 1 and kIN_WINDOW set when the local time lies inside the window, else 0 and cleared.
    uint32_t _isInCallingTime();
    uint32_t _isKeepAffection() const;
    void _setMomentumControlId(int32_t id, int32_t a, int32_t b);

    // Counters.
    float GetMyCounter() const;     // local time minus the window start (a negative start as 0)
    float GetBranchCounter() const; // the branch clock
    float GetLeafGTCounter() const; // the branch clock minus the leaf control's start
    float GetMomGTCounter() const;  // ... minus the window start as well
    // Kinds outside 0 to 3 give 0.
    float GetGTCounter(GT_COUNTER kind) const;

    // On the leaf status: they apply to the whole leaf.
    void SetLocalTimeRate(float rate);
    void ResetLocalTimeRate();
    void DetachCoordinate();

    // out = base op operand per channel (base null: out); another mode leaves out as it is.
    // No clamping. Returns the base used.
    const OvColorReal* SetColor(OvColorReal* out, COLOR_BLEND_MODE mode, const OvColorReal* operand,
                                const OvColorReal* base) const;
    void CalcTranslateVectorMain(ZrMatrix* matrix, TRANS_VEC_TYPE type, const TzVector* v,
                                 int32_t unused) const;
    void CalcTranslateVectorDraw(ZrMatrix* matrix, TRANS_VEC_TYPE type, const TzVector* v,
                                 int32_t unused) const;

    void SetSendParam() { _stateBits |= kSEND_PARAM; }
    uint32_t IsSendParam() const { return _stateBits & kSEND_PARAM; }
    // 1 and the id of the current leaf's module list that holds this module's record, or 0.
    int searchMomentumListID(int32_t* outId) const;
    // For a leaf bound to a text-table font: the count of its control's first resource list.
    uint32_t getSarithTextTableResourceNumber() const;
    uint32_t IsDebug() const;
    // Whether the module was made from a module record (false: it reads an empty record).
    bool HasMomRecord() const;

    const VlkMomParamView& param() const { return _param; }
    // The view a module of the data instance's current module record would get.
    static VlkMomParamView CurrentParam(const _vlkTrunkStatus* trunk);

    VlkDataInst* _pDataInst = nullptr;
    const _vldMom* _pMomData; // never null: a record-less module reads an empty record
    const _vldLeafControl* _pLeafControl = nullptr;
    uint32_t _stateBits = 0;
    float _localTime = 0.0f;
    _vlkMomBase* _pNext = nullptr; // the next module of the leaf's chain
    _vlkTrunkStatus* _pTrunkStatus;
    _vlkBranchStatus* _pBranchStatus;
    _vlkLeafStatus* _pLeafStatus;
    const _vldMomParam* _pParam = nullptr; // the block's first word, null when it has none
    VlkMomParamView _param;

private:
    bool inWindow() const;
};

// The set-up of a module class: null when the current module record's block holds fewer than
// T::kPARAM_WORDS words (or none when the class declares none) or the allocation fails.
template <class T>
_vlkMomBase* VlkMomCreate(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
{
    if constexpr (requires { T::kPARAM_WORDS; }) {
        if (!_vlkMomBase::CurrentParam(trunk).has(T::kPARAM_WORDS))
            return nullptr;
    }
    return new (std::nothrow) T(trunk, branch, leaf);
}
