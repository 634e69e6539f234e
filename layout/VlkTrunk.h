#pragma once
// Plays one trunk of a layout: an independent timeline of branch records. The trunk creates the
// branches its record starts with, counts its start delay, advances its clock, runs branch chains
// and repeats, tests its coordinate against the screen and a far distance, sends timed messages
// to the host, ends at its length, seeks and restarts; the host starts, puts to sleep, wakes and
// finishes branches by their record's id (-1: every branch).
//
//     VlkTrunk trunk(1.0f);
//     trunk.Start(&data, 0, nullptr, nullptr, nullptr);
//     per frame: trunk.ServerExec(step);            // update phase
//                trunk.ServerDraw(); trunk.ServerPostExec();   // between the pre- and post-trunk
//                                                              // draw of the layout system
//
// Every branch operation selects the trunk and the branch record in the data instance first,
// because branches, leaves and modules read the current records. The data instance must outlive
// the trunk. Counts of the native data are taken only as far as their tables lie in the chunk;
// chain targets outside the branch table are skipped. Main thread only.
#include <cstdint>

#include "layout/VlkBase.h"
#include "layout/VlkStatus.h"

class OvObject3D;
class VlkDataInst;
class VlkLightServer;
class VlkMomServer;
class _vlkBranch;
class _vlkSprite;
struct _vldBranchControl;
struct _vldTrunkControl;

class VlkTrunk : public _vlkBase
{
public:
    // Bits of the state word as the trunk uses them.
    enum : uint32_t {
        kTRUNK_STARTED = kSTATE_RUNNING, // Start or Restart succeeded
        kTRUNK_RUNNING = kSTATE_DELAYED, // the start delay has elapsed
        kTRUNK_ENDED = kSTATE_ENDED,     // the branches are deleted
        kTRUNK_FAILED = kSTATE_FAILED,   // the branch tables could not be allocated
    };
    // Bits of the trunk record's flags.
    enum : uint32_t {
        kFLAG_XY_SKIP_EXEC = 0x001,
        kFLAG_XY_SKIP_DRAW = 0x002,
        kFLAG_Z_SKIP_EXEC = 0x008,
        kFLAG_Z_SKIP_DRAW = 0x010,
        kFLAG_DEBUG = 0x020,
        kFLAG_KEEP_ATTRIBUTE = 0x040,
        kFLAG_NO_RUN_COUNTER = 0x080,
        kFLAG_PUSH_LIGHTS = 0x200,
    };
    // Host message kinds.
    enum : uint32_t {
        kMESSAGE_TIMED = 0,
        kMESSAGE_BRANCH_MADE = 1,
    };

    // What a branch's chain leaves for a target branch until the second chain pass.
    struct ChainRequest
    {
        uint32_t startRequest;
        uint32_t useMatrix;
        ZrMatrix matrix;
    };

    // A stopped trunk; baseStep is the step of fixed-step modules and the first frame step.
    explicit VlkTrunk(float baseStep);
    // Ends the trunk unless it has ended, then takes its user data out of the text tables of its
    // data instance.
    ~VlkTrunk() override;
    VlkTrunk(const VlkTrunk&) = delete;
    VlkTrunk& operator=(const VlkTrunk&) = delete;

    // 1 on success; 0 when started, running or ended already, without a data instance, for a
    // trunk index the data does not hold, or when the tables cannot be allocated (failed).
    // Null servers are replaced by the registry's and the light server's defaults.
    int Start(VlkDataInst* inst, uint32_t trunkIndex, OvObject3D* coordinate, VlkMomServer* moms,
              VlkLightServer* lights);
    // Ends everything and starts again on the same data with a fresh clock. 0 when the trunk was
    // never started or the tables cannot be allocated (then failed).
    int Restart();

    // Per frame.
    void ServerExec(float step);
    void ServerDraw();
    void ServerPostExec();
    // Seeks to time (nothing before the start delay).
    void setFrame(float time);

    // Branch control by the host; 1 when something matched (see each).
    virtual int StopCreation(int32_t id);
    virtual int ResumeCreation(int32_t id);
    virtual int StartBranch(int32_t id, uint32_t restart);
    virtual int SleepBranch(int32_t id);
    virtual int ResumeBranch(int32_t id);
    virtual int FinishBranch(int32_t id);
    void SetCurrentMomlistId(int32_t branchId, uint32_t leafId, uint32_t momlistId);
    void SetMomentumControlId(int32_t branchId, int32_t controlId, int32_t a, int32_t b);
    int ChangeCurrertModel(int32_t branchId, int32_t leafId, int8_t index);
    int ChangeCurrertTexture(int32_t branchId, int32_t leafId, int32_t index);
    void SetCoordinateObject(OvObject3D* object);
    void SetCoordinateSprite(_vlkSprite* sprite);
    void SetMessageCallBack(VlkMessageCallBack callback) { _status.messageCallBack = callback; }

    // Queries.
    int IsEnd();
    int IsBranchRunning(int32_t id);
    int IsEnableRunCounter() const;
    OvObject3D* searchOvObject3D(int32_t branchId, int32_t leafId);
    ZrMatrix* _getTopMatrixPtr();
    _vlkSprite* _getTopSpritePtr();
    OvObject3D* _getTopObjectPtr();
    ZrMatrix* _getMatrixPtr(int32_t id);
    _vlkSprite* _getSpritePtr(int32_t id);
    OvObject3D* _getObjectPtr(int32_t id);
    _vlkBranch* _getBranch(int32_t id);

    // Steps of the above, also callable alone.
    void _newBranch(uint32_t index, const ZrMatrix* matrix);
    void _deleteBranch(uint32_t index);
    void _serverBranchChainPreExec();
    int _isXYClipOut();
    int _isZClipOut();
    void initializeStatus(float time);
    void _end();
    void _releaseBranchArray();
    void _releaseBranchChainArray();

    // Reading the state.
    _vlkTrunkStatus* GetStatus() { return &_status; }
    const _vlkTrunkStatus* GetStatus() const { return &_status; }
    uint32_t GetBranchNum() const { return _branchNum; }
    // The branch in slot index, or null.
    _vlkBranch* GetBranchAt(uint32_t index) const;
    float GetClock() const { return _clock; }
    // The trunk record's length (negative: endless; -1 without a record) and the state word.
    float GetLength() const;
    uint32_t GetState() const { return _state; }
    float GetDelayCounter() const { return _delayCounter; }
    uint32_t GetNextMessage() const { return _nextMessage; }
    int32_t IsXYClipped() const { return _xyClipped; }
    int32_t IsZClipped() const { return _zClipped; }
    void SetSceneManagerOverride(int32_t id) { _sceneManagerOverride = id; }
    int32_t GetSceneManagerOverride() const { return _sceneManagerOverride; }

private:
    bool isActive() const;
    // Selects the trunk, then branch record index; the record, or null.
    _vldBranchControl* selectBranch(uint32_t index) const;
    bool selectTrunk() const;
    bool matches(uint32_t index, int32_t id) const;
    // Which slots a host call reaches: every slot whose record the id names, or only the slots
    // that hold a branch.
    enum class Reach { kEVERY_SLOT, kLIVE_BRANCHES };
    // Calls visit(slot) for each slot within reach whose record id names (-1: every record),
    // with that record selected; whether it called it at all. False without a branch array.
    template <class Visit>
    bool forEachNamed(int32_t id, Reach reach, Visit visit);
    // Calls change(branch, leaf) for each leaf of id leafId in the branches of record id
    // branchId; 0 without a data instance, else 1.
    template <class Change>
    int changeLeaves(int32_t branchId, int32_t leafId, Change change);
    // Start steps 2 to 4 on the kept data; false when the tables cannot be allocated.
    bool startOn(VlkDataInst* inst, uint32_t trunkIndex, OvObject3D* coordinate, VlkMomServer* moms,
                 VlkLightServer* lights);
    void notifyBranchMade(uint32_t index);
    void selectEnvironment() const;
    // The counts of the trunk record that lie in the chunk.
    uint32_t readableBranchNum() const;
    uint32_t readableMessageNum() const;
    bool branchStillMaking(const _vlkBranch* branch, const _vldBranchControl* record) const;
    void eraseTextTableUserData();

    uint32_t _trunkIndex = 0;
    _vldTrunkControl* _pTrunkControl = nullptr;
    _vlkTrunkStatus _status;
    _vlkBranch** _ppBranch = nullptr;
    uint32_t _branchNum = 0;
    ChainRequest* _pChain = nullptr;
    uint32_t _messageNum = 0;
    int32_t _xyClipped = 0;
    int32_t _zClipped = 0;
    float _delayCounter = 0.0f;
    float _clock = 0.0f;
    uint32_t _nextMessage = 0;
    int32_t _seenRunning = 0;
    int32_t _sceneManagerOverride = 0;
};
