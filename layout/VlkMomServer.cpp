/*
 * Keeps set-up functions in five singly linked chains, picked by id modulo the bucket count, and
 * holds one default registry pointer for the whole program. Table rows, the library's own or a
 * host's, go through AttachMomentum one at a time, so its rules on duplicates and failed
 * allocations hold for bulk registration too. The default pointer is only borrowed: nothing here
 * deletes the registry it names.
 */
#include "layout/VlkMomServer.h"

#include <new>

#include "layout/momentum/VlmLibrary.h"

bool VlkMomServer::_bRefuseAllocation = false;

namespace {

VlkMomServer* s_pDefaultServer = nullptr;

// The library's module classes, in id order.
const VlkMomentumTableRow kLIBRARY_TABLE[] = {
#define VLM_LIBRARY_ROW(id, cls) {id, cls::SetUp, cls::GetId},
#include "layout/momentum/VlmLibrary.def"
#undef VLM_LIBRARY_ROW
};
constexpr uint32_t kLIBRARY_TABLE_NUM = sizeof kLIBRARY_TABLE / sizeof kLIBRARY_TABLE[0];

} // namespace

VlkMomServer::VlkMomServer()
{
    _state &= ~(kSTATE_DELAYED | kSTATE_FAILED);
}

VlkMomServer::~VlkMomServer()
{
    for (Node*& head : _pBucket) {
        while (head) {
            Node* next = head->next;
            // Array delete, because AttachMomentum allocates each node as an array of one.
            delete[] head;
            head = next;
        }
    }
}

int VlkMomServer::AttachMomentum(VlkMomSetUpFunc setUp, VlkMomIdFunc getId)
{
    if (!setUp || !getId)
        return 0;
    const uint32_t id = getId();
    // Walks by the address of the link, so the loop ends on the null slot to fill, be it the
    // bucket head or the last node's next. Id 2003 goes to bucket 2003 % 5 = 3.
    Node** link = &_pBucket[id % kBUCKET_NUM];
    for (; *link; link = &(*link)->next) {
        if ((*link)->id == id)
            return 0;
    }
    Node* node = _bRefuseAllocation ? nullptr : new (std::nothrow) Node[1];
    if (!node)
        return 0;
    node->setUp = setUp;
    node->id = id;
    node->next = nullptr;
    *link = node;
    return 1;
}

VlkMomSetUpFunc VlkMomServer::_GetMomentumSetup(uint32_t id) const
{
    for (const Node* node = _pBucket[id % kBUCKET_NUM]; node; node = node->next) {
        if (node->id == id)
            return node->setUp;
    }
    return nullptr;
}

int VlkSetDefaultMomentumServer(VlkMomServer* server)
{
    // A default already set is not replaced; VlkEraseDefaultMomentumServer has to clear it first.
    if (s_pDefaultServer)
        return 0;
    s_pDefaultServer = server;
    return 1;
}

void VlkEraseDefaultMomentumServer()
{
    s_pDefaultServer = nullptr;
}

VlkMomServer* _vlkGetDefaultMomentumServer()
{
    return s_pDefaultServer;
}

uint32_t VlkAttachMomentumTable(VlkMomServer* server, const VlkMomentumTableRow* rows,
                                uint32_t count)
{
    if (!server || !rows)
        return 0;
    uint32_t attached = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const VlkMomentumTableRow& row = rows[i];
        // A row keyed otherwise than its class would register the class under a foreign id.
        if (!row.getId || row.getId() != row.id)
            continue;
        // Adds 0 or 1, so attaching the same table a second time returns 0.
        attached += static_cast<uint32_t>(server->AttachMomentum(row.setUp, row.getId));
    }
    return attached;
}

const VlkMomentumTableRow* VlkGetLibraryMomentumTable(uint32_t* count)
{
    if (count)
        *count = kLIBRARY_TABLE_NUM;
    return kLIBRARY_TABLE;
}

uint32_t VlkInitializeLibraryMomentums(VlkMomServer* server)
{
    return VlkAttachMomentumTable(server, kLIBRARY_TABLE, kLIBRARY_TABLE_NUM);
}

void VlkSetColorPalleteMax(uint8_t max)
{
    _vlmTextBox::setColorPalleteMax(max);
}

uint8_t VlkGetColorPalleteMax()
{
    return _vlmTextBox::getColorPalleteMax();
}
