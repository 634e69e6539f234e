#pragma once
// A light: a camera whose eye and view direction are the light's position and direction, with a
// type, three colours and a slot in the engine's table of 256 lights (_sScene::pLightList). At most
// four lights are attached at a time; the attached set is one static record, LightInfo, which
// every model copies when it is queued. Main thread only.
#include <cstdint>

#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sCamera.h"

class _sLight : public _sCamera
{
public:
    enum {
        kLIGHTS = 256,
        kATTACHED = 4,
        kTYPE_NONE = 0,
        kTYPE_DIRECTIONAL = 1, // lit along the camera's view direction
        kTYPE_SECOND = 2,      // listed after the directional lights
    };

    // The attached set: type Info, one static instance LightInfo, of which every model keeps the
    // copy taken when it was queued. Indices list type-1 lights first, then type-2 lights, each
    // kind in the order it was attached; lights of other types count towards the four but get no
    // list position.
    struct Info
    {
        uint8_t ucCode;             // combination code: T(type-1 count) + type-2 count
        uint8_t ucCount;            // attached lights, 0 to 4
        uint8_t ucDirectional;      // attached lights of type 1
        uint8_t ucListed;           // attached lights of type 1 or 2
        uint8_t ucIndex[kATTACHED]; // table indices
    };
    static_assert(sizeof(Info) == 8);

    static Info LightInfo;

    uint32_t ulIndex = 0; // table slot; 0 when not registered
    uint32_t ulType = kTYPE_NONE;
    bool isEnable = false;
    _sSerial::_sVector4d vAmbient = _sSerial::_sVector4d::zero;
    _sSerial::_sVector4d vDiffuse = _sSerial::_sVector4d::zero;
    _sSerial::_sVector4d vSpecular = _sSerial::_sVector4d::zero;
    float fReserved[3] = {}; // the owner's; the engine neither reads nor writes them

    _sLight() = default;
    // Does not unregister: owners call terminate first, else the table keeps a dangling entry.
    ~_sLight() override;

    // The table, without bounds checks: callers pass indices below kLIGHTS.
    static _sLight* get(uint32_t index);
    static void entry(uint32_t index, _sLight* light);
    static void erase(uint32_t index);

    // Registers the light. Index 0 takes the first free slot from 1 upward; an explicit index
    // overwrites whatever was there. Refused (the light stays unregistered, index 0, with a
    // message on standard output) when no slot is free or the index lies past the table.
    void initialize(uint32_t type, uint32_t index);
    void attach();
    void detach();
    // Attaches or detaches on a change of the flag, and records it even when attach could not
    // add the light.
    void enable(bool on);
    // Detaches when enabled, leaves the table (unless another light has since taken the slot),
    // resets index, type and enabled.
    void terminate();
};
