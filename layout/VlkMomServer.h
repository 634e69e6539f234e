#pragma once
// The module registry: maps a module type id (the second word of a module record) to the set-up
// function of the class that implements it. The layout system binding makes one at start-up,
// fills it with the library's types and makes it the default; the host adds its own types from
// id 2000 on. Leaves ask their trunk's registry for each module of their module list.
//
//     VlkMomServer server;
//     server.AttachMomentum(MyModule::SetUp, MyModule::GetId);   // 1, or 0 when refused
//     if (VlkMomSetUpFunc setUp = server._GetMomentumSetup(id)) module = setUp(trunk, branch, leaf);
//
// Main thread only.
#include <cstdint>

#include "layout/VlkBase.h"

class _vlkMomBase;
struct _vlkBranchStatus;
struct _vlkLeafStatus;
struct _vlkTrunkStatus;

// Allocates and constructs one module of a class, or null when it cannot (its set-up failed).
typedef _vlkMomBase* (*VlkMomSetUpFunc)(_vlkTrunkStatus*, _vlkBranchStatus*, _vlkLeafStatus*);
// The class's type id.
typedef uint32_t (*VlkMomIdFunc)();

class VlkMomServer : public _vlkBase
{
public:
    // Ids live in bucket id % kBUCKET_NUM, in registration order within a bucket.
    static constexpr uint32_t kBUCKET_NUM = 5;

    struct Node
    {
        VlkMomSetUpFunc setUp;
        uint32_t id;
        Node* next;
    };

    VlkMomServer();
    ~VlkMomServer() override;
    VlkMomServer(const VlkMomServer&) = delete;
    VlkMomServer& operator=(const VlkMomServer&) = delete;

    // 1 when registered; 0 for a null set-up or id function, an id already present (the first
    // registration stays) or a node that cannot be allocated.
    int AttachMomentum(VlkMomSetUpFunc setUp, VlkMomIdFunc getId);
    // The set-up function of the id, or null when it is not registered.
    VlkMomSetUpFunc _GetMomentumSetup(uint32_t id) const;

    Node* _pBucket[kBUCKET_NUM] = {};

    // Makes every later node allocation fail while set (for tests of the out-of-memory path).
    static bool _bRefuseAllocation;
};

// The default registry, used by trunks started without one.
// 1 and the given registry becomes the default when none is set; 0 and nothing changes else.
int VlkSetDefaultMomentumServer(VlkMomServer* server);
void VlkEraseDefaultMomentumServer();
VlkMomServer* _vlkGetDefaultMomentumServer();

// One module class of a registration table: its type id and its static functions.
struct VlkMomentumTableRow
{
    uint32_t id;
    VlkMomSetUpFunc setUp;
    VlkMomIdFunc getId;
};

// Registers the rows in order; a row whose id function does not give its id is skipped, as is
// every row the registry refuses. The number of rows registered.
uint32_t VlkAttachMomentumTable(VlkMomServer* server, const VlkMomentumTableRow* rows,
                                uint32_t count);
// The library's module classes in id order (one row each in layout/momentum/VlmLibrary.def), and
// their registration (the binding's initializeMomentums).
const VlkMomentumTableRow* VlkGetLibraryMomentumTable(uint32_t* count);
uint32_t VlkInitializeLibraryMomentums(VlkMomServer* server);

// The number of palette entries text boxes take from their parameter blocks, 2 at start: they
// forward to _vlmTextBox's setting.
void VlkSetColorPalleteMax(uint8_t max);
uint8_t VlkGetColorPalleteMax();
