#pragma once
// The layout runtime's light: an engine light with one kind word of its own. Built with the
// engine light's defaults (identity matrices, zero positions, direction (0, 0, -1), zero
// colours, field of view and aspect -1). The light server uses the direction (vDirection) as
// the light's vector and the diffuse and specular values as its colours 1 and 2. It is never
// entered into the engine's light table, so destroying it needs no terminate.
#include <cstdint>

#include "engine/scene/scene/sLight.h"

class OvLight : public _sLight
{
public:
    enum : uint32_t { kKIND_AMBIENT = 0, kKIND_RESET = 2 };

    uint32_t ulKind = kKIND_AMBIENT; // written only by the light server's pack copy and reset

    OvLight() = default;
    ~OvLight() override = default;
};
