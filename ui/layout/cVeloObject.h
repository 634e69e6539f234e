#pragma once
// The base of everything that plays a layout: one VlkTrunk started on one trunk of a loaded
// layout, with its placement matrix, a time scale, the scene manager it draws into and a queue of
// module-list switches applied at the next update. Game code changes what a layout shows mostly
// by switching module lists of its branches, at once (swapMomlist) or queued and deduplicated
// (pushMomlistSwap, drained by ExecuteSwap before the trunk runs):
//
//     obj.initialize(data, 0);               // loaded
//     obj.pushMomlistSwap(0, 1, 2);          // applied at the next onUpdate, once
//     obj.onUpdate(step); obj.onDraw();
//     obj.destroy();                         // may be initialised again
//
// Every operation does nothing (answers 0, false or null) while the object has no trunk. Applying
// a switch removes the trunk's soft-control packets first, so values pushed for the old module
// list do not reach the new one. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sMatrix34.h"

class VlkTrunk;
class cVeloData;
struct _vlkTrunkStatus;

class cVeloObject
{
public:
    struct sMomSwap
    {
        uint32_t branchId;
        uint32_t leafId;
        uint32_t momlistId;
        bool operator==(const sMomSwap&) const = default;
    };
    struct sLeafID
    {
        uint32_t leafId;
        uint32_t momlistId;
    };
    struct sBranchMemo
    {
        uint32_t branchId;
        std::vector<sLeafID> leaves;
    };

    cVeloObject();
    virtual ~cVeloObject();
    cVeloObject(const cVeloObject&) = delete;
    cVeloObject& operator=(const cVeloObject&) = delete;

    // Starts a new trunk (rate 1.0) on trunk trunkIndex of the data's data instance, default
    // servers; the start result is not looked at (a trunk that cannot start never runs). Time
    // scale 1, current ids 0, queue and memo emptied, loaded. Without data or a data instance
    // nothing starts and the object stays unloaded.
    virtual void initialize(cVeloData* data, long trunkIndex);
    // Removes the trunk's soft-control packets and deletes the trunk.
    virtual void destroy();
    // Clears the shared mask state, applies the queued switches, runs the trunk by step x scale.
    virtual void onUpdate(float step);
    virtual void onDraw();
    virtual void onDrawBackMirror();
    virtual void switchResource(long key, const char* efoPath);

    // Queries and forwarding.
    _vlkTrunkStatus* getStatus() const;
    VlkTrunk* getTrunk() const { return _pTrunk; }
    cVeloData* getVeloData() const { return _pData; }
    bool IsEnd() const;
    bool CheckFinish() const;
    bool Restart();
    void setFrame(float time);
    bool StartBranch(unsigned short branch);
    bool SleepBranch(unsigned short branch);
    bool ResumeCreation(long id);
    bool StopCreation(long id);
    void setMatrix(const _sSerial::_sMatrix34& m);
    const _sSerial::_sMatrix34& getMatrix() const { return _matrix; }
    void setSceneManager(long id);
    long getSceneManager() const { return _sceneManager; }
    // The scene manager the trunk draws into: its own, or the camera's when that is 0; 0 without
    // a trunk or for a camera id outside the table.
    long getTargetSceneManager() const;

    // Module lists.
    void swapMomlist(unsigned long branchId, unsigned long leafId, unsigned long momlistId,
                     long execNow);
    // Branch id in bits 16-23, leaf id in bits 8-15, module-list id in bits 0-7.
    void swapMomlist(long packed, long execNow);
    void pushMomlistSwap(unsigned long branchId, unsigned long leafId, unsigned long momlistId);
    // Whether applying s changes anything, recording it in the memo.
    bool IsSwap(const sMomSwap& s);
    void ExecuteSwap();
    const std::vector<sMomSwap>& swapQueue() const { return _swapQueue; }

    // Formatters.
    // value <= 0: "0"; else the value (at most 999999999) with thousands commas, ending at index
    // 10 of a buffer of at least 12; otherwise the static " ".
    static const char* createPointString(long value, char* buffer, unsigned int length);
    // m'ss"mmm, or -'--"--- for ms <= 0; 9'59"999 from ten minutes. buffer: 16 bytes.
    static char* createLapTimeString(long ms, char* buffer);
    // The local date of time as yyyy/mm/dd, or ----/--/--; at most length - 1 bytes.
    static char* createLocalTimeString(long& time, char* buffer, unsigned int length);

    // The first byte of the masked primitive-draw module's shared mask state, cleared before a
    // trunk runs; the module class points it at its state when it is registered.
    static uint8_t* s_pMaskFlag;
    static void clearMaskState()
    {
        if (s_pMaskFlag)
            *s_pMaskFlag = 0;
    }

    uint32_t currentMomlistId() const { return _currentMomlistId; }
    uint32_t currentBranchId() const { return _currentBranchId; }
    uint32_t currentLeafId() const { return _currentLeafId; }

protected:
    VlkTrunk* _pTrunk = nullptr;
    long _trunkIndexObject = 0;
    uint32_t _currentMomlistId = 0;
    uint32_t _currentBranchId = 0;
    uint32_t _currentLeafId = 0;

public:
    float timeScale = 1.0f;

protected:
    _sSerial::_sMatrix34 _matrix;
    std::vector<sMomSwap> _swapQueue;
    std::vector<sBranchMemo> _swapMemo;

public:
    uint8_t loaded = 0;
    uint8_t backMirror = 0;
    uint8_t spareObject = 0;

protected:
    cVeloData* _pData = nullptr;
    long _sceneManager = 0;

public:
    uint8_t swapPending = 0;

protected:
    // Runs the trunk's draw and post step, bracketed for a frame scene manager.
    void drawInto(long target);
    void eraseSoftCtrl();
    void startTrunkCommon();
};
