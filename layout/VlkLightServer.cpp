/*
 * Keeps an array of light packs and a cursor into it. Saving and restoring the light state are
 * both copies into the pack after the cursor, so the cursor only moves forward until ServerExec
 * rewinds it. The nesting is carried by pLink: a push links to the pack it copied, while a pop
 * copies the linked pack and takes over that pack's own link. GetLight, SetPermission and
 * PublishID work on the pack under the cursor, Release on a pack given by number. Each pack owns
 * its OvLight objects, so copies carry values from light to light and never share pointers.
 */
#include "layout/VlkLightServer.h"

#include "core/nuvoset/Allocate.h"
#include "layout/adaptor/OvLight.h"

// The registered default server; null at start.
VlkLightServer* _gpDefLightServer = nullptr;

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace vlklightserver {

constexpr _sSerial::_sVector4d kWHITE{1.0f, 1.0f, 1.0f, 1.0f};
// A released ambient light goes dark but stays opaque.
constexpr _sSerial::_sVector4d kRELEASED_AMBIENT{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace vlklightserver

VlkLightServer::VlkLightServer()
{
    SetStackCount(kDEFAULT_STACK_COUNT);
}

VlkLightServer::~VlkLightServer()
{
    // The identity test keeps another server registered when one that is not the default is
    // destroyed.
    if (_gpDefLightServer == this)
        _gpDefLightServer = nullptr;
    _AllRelease();
}

// ---- Packs ----

void VlkLightServer::releasePack(_VlkLightPack* pack)
{
    nuvo::destroy(pack->pAmbient);
    pack->pAmbient = nullptr;
    for (OvLight*& light : pack->pLight) {
        nuvo::destroy(light);
        light = nullptr;
    }
}

bool VlkLightServer::refreshPack(_VlkLightPack* pack)
{
    // The old lights must go first: the assignment after this nulls the pointers, and lights still
    // held there would leak. It also drops the link and sets the permissions back to 1.
    releasePack(pack);
    *pack = _VlkLightPack{};
    pack->pAmbient = nuvo::create<OvLight>();
    bool complete = pack->pAmbient != nullptr;
    for (OvLight*& light : pack->pLight) {
        light = nuvo::create<OvLight>();
        // The loop goes on after a failed allocation, so a pack reported as incomplete can have
        // gaps anywhere among its lights.
        complete = complete && light != nullptr;
    }
    return complete;
}

void VlkLightServer::_AllRelease()
{
    for (int32_t n = 0; pPacks && n < nStackCount; ++n)
        releasePack(&pPacks[n]);
    nuvo::destroyArray(pPacks);
    pPacks = nullptr;
    pCurrent = nullptr;
    nStackCount = 0;
    nStackNum = 0;
}

void VlkLightServer::_InitLightPack(_VlkLightPack* pack)
{
    if (!pack)
        return;
    if (pack->pAmbient) {
        pack->pAmbient->ulKind = OvLight::kKIND_AMBIENT;
        pack->pAmbient->vDiffuse = vlklightserver::kWHITE;
    }
    for (OvLight* light : pack->pLight) {
        if (!light)
            continue;
        light->ulKind = OvLight::kKIND_RESET;
        light->vDirection = _sSerial::_sVector3d::unitNZ;
        light->vDiffuse = vlklightserver::kWHITE;
        light->vSpecular = vlklightserver::kWHITE;
    }
}

void VlkLightServer::copyPack(_VlkLightPack* destination, const _VlkLightPack* source)
{
    if (destination->pAmbient) {
        destination->pAmbient->ulKind = OvLight::kKIND_AMBIENT;
        if (source->pAmbient)
            destination->pAmbient->vDiffuse = source->pAmbient->vDiffuse;
    }
    destination->ulAmbientInUse = source->ulAmbientInUse;
    for (int i = 0; i < kLIGHTS; ++i) {
        OvLight* to = destination->pLight[i];
        const OvLight* from = source->pLight[i];
        // The id mark and the permission are skipped together with the light, so a slot that lacks
        // a light on either side keeps the destination's earlier bookkeeping.
        if (!to || !from)
            continue;
        destination->ulIdInUse[i] = source->ulIdInUse[i];
        destination->ulPermission[i] = source->ulPermission[i];
        to->ulKind = from->ulKind;
        to->vDirection = from->vDirection;
        to->vDiffuse = from->vDiffuse;
        to->vSpecular = from->vSpecular;
    }
}

void VlkLightServer::_PushLightPack(_VlkLightPack* destination, const _VlkLightPack* source)
{
    if (!destination || !source)
        return;
    copyPack(destination, source);
    destination->pLink = const_cast<_VlkLightPack*>(source);
}

void VlkLightServer::_PopLightPack(_VlkLightPack* destination, const _VlkLightPack* source)
{
    if (!destination || !source)
        return;
    copyPack(destination, source);
    destination->pLink = source->pLink;
}

VlkLightServer::_VlkLightPack* VlkLightServer::_GetLightPack(int32_t n) const
{
    if (!pPacks || n < 0 || n >= nStackCount)
        return nullptr;
    return &pPacks[n];
}

// ---- Set-up ----

void VlkLightServer::Init()
{
    if (IsFailed())
        return;
    // The array and the cursor stay as they are and only the contents of the packs are replaced,
    // so pointers taken from GetLight before this call are no longer valid.
    for (int32_t n = 0; n < nStackCount; ++n) {
        if (!refreshPack(&pPacks[n])) {
            fail();
            return;
        }
    }
}

void VlkLightServer::SetStackCount(int32_t n)
{
    if (IsFailed())
        return;
    // Runs before the count is checked: a negative count loses the present packs as well, and a
    // count of 0 ends with no current pack but without the failed bit.
    _AllRelease();
    if (n < 0) {
        fail();
        return;
    }
    if (n == 0)
        return;
    pPacks = nuvo::createArray<_VlkLightPack>(size_t(n));
    if (!pPacks) {
        fail();
        return;
    }
    nStackCount = n;
    for (int32_t k = 0; k < n; ++k) {
        if (!refreshPack(&pPacks[k])) {
            // No usable pack is left behind: a half-built stack would pass lights that do
            // not exist to the pack copy.
            _AllRelease();
            fail();
            return;
        }
    }
    pCurrent = &pPacks[0];
    nStackNum = 0;
}

// ---- Per frame ----

void VlkLightServer::ServerExec()
{
    if (IsFailed())
        return;
    // Only the cursor moves. Pack 0 keeps its colours, permissions and handed-out ids from the
    // frame before; later packs are overwritten as pushes and pops reach them.
    nStackNum = 0;
    pCurrent = _GetLightPack(0);
}

int32_t VlkLightServer::Push()
{
    if (IsFailed())
        return 0;
    const int32_t n = nStackNum + 1;
    // With 20 packs the last index is 19, so pushes and pops together may number 19 between two
    // rewinds; a twentieth fails the server.
    if (n >= nStackCount) {
        fail();
        return 0;
    }
    _PushLightPack(&pPacks[n], &pPacks[n - 1]);
    pCurrent = &pPacks[n];
    nStackNum = n;
    return 1;
}

int32_t VlkLightServer::Pop()
{
    if (IsFailed() || !pCurrent || nStackNum == 0)
        return 0;
    // A pack without a link holds no pushed state (a pop beyond its pushes): nothing to return
    // to, so nothing changes, as at pack 0.
    const _VlkLightPack* source = pPacks[nStackNum].pLink;
    if (!source)
        return 0;
    // Push, push, pop, pop from pack 0 fills pack 1 (link 0), pack 2 (link 1), pack 3 (copy of 1,
    // link 0) and pack 4 (copy of 0, no link); a further pop then returns 0.
    const int32_t n = nStackNum + 1;
    if (n >= nStackCount) {
        fail();
        return 0;
    }
    _PopLightPack(&pPacks[n], source);
    pCurrent = &pPacks[n];
    nStackNum = n;
    return 1;
}

int32_t VlkLightServer::GetCurrentStackNum() const
{
    return nStackNum;
}

// ---- Lights of the current pack ----

OvLight* VlkLightServer::GetLight(int32_t i) const
{
    if (IsFailed() || !pCurrent || i < 0)
        return nullptr;
    return i < kLIGHTS ? pCurrent->pLight[i] : pCurrent->pAmbient;
}

void VlkLightServer::SetLight(int32_t) {}

void VlkLightServer::SetPermission(int32_t i, uint32_t value)
{
    if (IsFailed() || !pCurrent || i < 0 || i >= kLIGHTS)
        return;
    pCurrent->ulPermission[i] = value;
}

int32_t VlkLightServer::PublishID()
{
    if (IsFailed() || !pCurrent)
        return -1;
    // The mark is set in the current pack alone. A push copies it onward, but a pop brings back
    // the marks of the saved pack, so an id handed out between the two counts as free again
    // afterwards.
    for (int32_t i = 0; i < kLIGHTS; ++i) {
        if (pCurrent->pLight[i] && pCurrent->ulPermission[i] && !pCurrent->ulIdInUse[i]) {
            pCurrent->ulIdInUse[i] = 1;
            return i;
        }
    }
    return -1;
}

bool VlkLightServer::CheckAmbientID() const
{
    if (IsFailed())
        return false;
    return !pCurrent || pCurrent->ulAmbientInUse == 0;
}

void VlkLightServer::Release(int32_t i, int32_t pack)
{
    if (IsFailed() || i < 0)
        return;
    // Found by number and not through the cursor: an id freed in pack 0 stays marked in a pack
    // that was copied from it earlier.
    _VlkLightPack* target = _GetLightPack(pack);
    if (!target)
        return;
    if (i < kLIGHTS) {
        target->ulIdInUse[i] = 0;
        return;
    }
    if (target->pAmbient)
        target->pAmbient->vDiffuse = vlklightserver::kRELEASED_AMBIENT;
    target->ulAmbientInUse = 0;
}

// ---- Default server ----

int32_t VlkSetDefaultLightServer(VlkLightServer* server)
{
    // A registered server has to be erased before another can take its place. Passing null while
    // the slot is empty returns 1 and leaves it empty.
    if (_gpDefLightServer)
        return 0;
    _gpDefLightServer = server;
    return 1;
}

void VlkEraseDefaultLightServer()
{
    _gpDefLightServer = nullptr;
}

VlkLightServer* _vlkGetDefaultLightServer()
{
    return _gpDefLightServer;
}
