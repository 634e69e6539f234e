#pragma once
// The lights that layouts may change while they draw, kept as a stack of light packs: a trunk
// can save the light state before drawing its branches (Push) and restore it after (Pop). Every
// push and every pop takes the next pack of the array, so the state after a pop is the one
// before the matching push, held in a new pack; only ServerExec rewinds to pack 0. Running past
// the last pack, or an allocation failure, sets the failed bit, after which the server is inert
// for good. A process-wide default server can be registered; trunks started without one of
// their own take it. Main thread only; the default pointer is not locked.
//
// Light indices outside 0 to 7 (and, where the ambient light is meant, above 7) and pack numbers
// outside the array are skipped.
#include <cstdint>

#include "layout/VlkBase.h"

class OvLight;

class VlkLightServer : public _vlkBase
{
public:
    enum : int32_t {
        kLIGHTS = 8,
        kDEFAULT_STACK_COUNT = 20,
    };

    struct _VlkLightPack
    {
        OvLight* pAmbient = nullptr;
        OvLight* pLight[kLIGHTS] = {};
        // The pack this one's state was copied from by a push (that pack's link after a pop);
        // null in a fresh pack.
        _VlkLightPack* pLink = nullptr;
        uint32_t ulAmbientInUse = 0;
        uint32_t ulIdInUse[kLIGHTS] = {};                          // handed out by PublishID
        uint32_t ulPermission[kLIGHTS] = {1, 1, 1, 1, 1, 1, 1, 1}; // PublishID may hand it out
    };

    // kDEFAULT_STACK_COUNT fresh packs, pack 0 current.
    VlkLightServer();
    // Also unregisters the server when it is the default, so no dangling default remains.
    ~VlkLightServer() override;
    VlkLightServer(const VlkLightServer&) = delete;
    VlkLightServer& operator=(const VlkLightServer&) = delete;

    // Every pack gets new lights (the old ones freed) and becomes fresh.
    void Init();
    // n fresh packs with new lights instead of the present ones; pack 0 current, stack number 0.
    // A negative count fails the server; a count of 0 leaves it without packs.
    void SetStackCount(int32_t n);
    // Rewinds to pack 0, once per frame.
    void ServerExec();
    // 1 done, 0 not done.
    int32_t Push();
    // 0 without a pushed state to return to (at pack 0, or from a pack that holds no link).
    int32_t Pop();
    int32_t GetCurrentStackNum() const;

    // 0 to 7: light i of the current pack; above 7: its ambient light; null below 0, without a
    // current pack or when failed.
    OvLight* GetLight(int32_t i) const;
    void SetLight(int32_t i); // no effect
    void SetPermission(int32_t i, uint32_t value);
    // The lowest light of the current pack that exists, is permitted and not handed out, marked
    // handed out; -1 when none or when failed.
    int32_t PublishID();
    // True without a current pack or when its ambient light is not taken; false when failed.
    bool CheckAmbientID() const;
    // 0 to 7: light i's id of that pack is free again. Above 7: that pack's ambient colour 1
    // becomes (0, 0, 0, 1) and its ambient free.
    void Release(int32_t i, int32_t pack);

    bool IsFailed() const { return (_state & kSTATE_FAILED) != 0; }
    int32_t GetStackCount() const { return nStackCount; }
    // Pack n, null outside the array.
    _VlkLightPack* _GetLightPack(int32_t n) const;
    _VlkLightPack* _GetCurrentLightPack() const { return pCurrent; }

    // Ambient kind 0 and colour 1 white; every other light kind 2, vector (0, 0, -1), both
    // colours white.
    static void _InitLightPack(_VlkLightPack* pack);
    // Copies source's state into destination, link = source.
    static void _PushLightPack(_VlkLightPack* destination, const _VlkLightPack* source);
    // The same copy, link = the source's link.
    static void _PopLightPack(_VlkLightPack* destination, const _VlkLightPack* source);
    // Frees every pack's lights and the pack array; the server is left without packs.
    void _AllRelease();

private:
    static void copyPack(_VlkLightPack* destination, const _VlkLightPack* source);
    // New lights for one pack, replacing and freeing its present ones, and its bookkeeping made
    // fresh; false when a light cannot be allocated.
    static bool refreshPack(_VlkLightPack* pack);
    static void releasePack(_VlkLightPack* pack);
    void fail() { _state |= kSTATE_FAILED; }

    _VlkLightPack* pPacks = nullptr; // owned array of nStackCount packs
    _VlkLightPack* pCurrent = nullptr;
    int32_t nStackCount = 0;
    int32_t nStackNum = 0;
};

// Registers the default server: 1, or 0 with nothing changed when one is registered already.
int32_t VlkSetDefaultLightServer(VlkLightServer* server);
void VlkEraseDefaultLightServer();
// The registered default, or null.
VlkLightServer* _vlkGetDefaultLightServer();
