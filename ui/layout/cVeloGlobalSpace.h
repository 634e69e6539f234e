#pragma once
// The module instance registry and the soft-control stack behind one static facade. Game code
// addresses layout modules by the unique code of their module record; the runtime makes and
// deletes module instances on its own as branches start, leaves appear and module lists switch.
// The game's own layout modules therefore register here in their constructors and leave in their
// destructors, and the registry answers which live instance holds a code in a trunk:
//
//     MyGameMom::MyGameMom(t, b, l) : _vlkMomBase(t, b, l) { cVeloGlobalSpace::Insert(t, this); }
//     MyGameMom::~MyGameMom() { cVeloGlobalSpace::Erase(_pTrunkStatus, this); }
//     void MyGameMom::_swapCallback(uint32_t) { cVeloGlobalSpace::callbackMakeMomentum(_pTrunkStatus, this); }
//     _vlkMomBase* m = cVeloGlobalSpace::Find(trunkStatus, code);   // null when none
//
// Beside it three small tables the draw modules share (a leaf's shadow module, a leaf's draw
// parameter, a branch's primitive shader) and the count of the modules' support objects. The
// runtime's own modules do not register and cannot be found by code.
//
// The space exists from the layout manager's construction to its destruction (Initialize,
// Finalize); every operation is harmless without it. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloSoftCtrlStack.h"

class _vlkMomBase;
struct _vlkBranchStatus;
struct _vlkLeafStatus;
struct _vlkTrunkStatus;

// A leaf's draw parameter, set by the draw-parameter module every frame.
struct sDrawParam
{
    uint8_t flag = 0;
    int32_t value = 0;
};

class cGlobalSpace;

class cVeloGlobalSpace
{
public:
    static constexpr unsigned long kSOFT_CTRL_PACKETS = 512;

    // Creates the space (empty tables, 512 free packets) when there is none.
    static void Initialize();
    // Destroys the stack and every table and deletes the space.
    static void Finalize();
    static bool IsInitialized();

    static long calcUniqueCode(long code) { return code; }

    // Registers the module under the trunk with the code of its own module record (the record
    // the trunk's data instance is positioned on while the module is made), after the trunk's
    // earlier entries. A negative code, or a module without a record, adds nothing.
    static void Insert(_vlkTrunkStatus* trunk, _vlkMomBase* module);
    // Removes every entry of the module under the trunk.
    static void Erase(_vlkTrunkStatus* trunk, _vlkMomBase* module);
    // The first module registered under the trunk with the code; null when none.
    static _vlkMomBase* Find(_vlkTrunkStatus* trunk, long code);
    // Entries added minus removed.
    static long getRegisteredCount();

    // A game module was made anew: replays the trunk's packets of the module's own record code.
    // The code is the module's own, not the data instance's current record: the runtime calls
    // the hook once the whole chain is made, when the cursor stands on the list's last record.
    static void callbackMakeMomentum(_vlkTrunkStatus* trunk, _vlkMomBase* module);

    // The shadow module of a leaf (insert or replace).
    static void addMom(_vlkLeafStatus* leaf, _vlkMomBase* module);
    static _vlkMomBase* getMom(_vlkLeafStatus* leaf);
    static void removeMom(_vlkLeafStatus* leaf);
    // The primitive shader of a branch; -1 when none.
    static void addPrimitiveShader(_vlkBranchStatus* branch, long id);
    static long getPrimitiveShader(_vlkBranchStatus* branch);
    static void removePrimitiveShader(_vlkBranchStatus* branch);
    // The draw parameter of a leaf; {0, 0} when none.
    static void addDrawParam(_vlkLeafStatus* leaf, sDrawParam param);
    static sDrawParam getDrawParam(_vlkLeafStatus* leaf);
    static void removeDrawParam(_vlkLeafStatus* leaf);

    // Live support objects of the game modules (primitive and model objects).
    static void incOv();
    static void decOv();
    static long getOv();

    // The soft-control stack (null results and 0 without a space).
    static sSoftCtrlPacket* getStack(const _vlkTrunkStatus* trunk, long index, long code);
    static long getSoftCtrlPacketCount();
    static void eraseSoftCtrlPacket(unsigned long position);
    static void eraseSoftCtrlPacket(_vlkTrunkStatus* trunk);
    static cVeloSoftCtrlStack* getSoftCtrlStack();
    static void executeStack() {}

    static float getCarShFogScale();
    static void setCarShFogScale(float scale);

private:
    static cGlobalSpace* s_pGlobalSpace;
};
