#pragma once
// What the race participant calls of the car model and of the renderer, which sit above it. The
// car models and the renderer fill their entries when they start and clear them when they go. An
// entry left null is skipped: without pCreate an actor has no car model and drives undrawn (as in
// the tests and the tools).
#include <cstdint>

class cCarModel;
struct cCarSpec;
struct cCarState;
namespace _sSerial {
class _sTexture;
}

struct sActorHooks
{
    // ---- Car model ----
    // A new model for spec in slot, made and set up for the race: the team sticker (null: none;
    // used only when the model has no sticker of its own), the lighting mode (night and wet 3,
    // night 2, wet 1, else 0), the course code's weather nibble for the cone light, shadow on.
    // Null when none could be made.
    cCarModel* (*pCreateModel)(const cCarSpec* spec, long slot, _sSerial::_sTexture* teamSticker,
                               long lightingMode, long weather);
    // Destroys and deletes a model pCreateModel made.
    void (*pDeleteModel)(cCarModel* model);
    // The text of the model's first part with partId, or null when it has none.
    const char* (*pGetPartText)(const cCarModel* model, uint16_t partId);
    // Takes its pose from the car state.
    void (*pUpdateModel)(cCarModel* model, const cCarState* state);
    void (*pDrawModel)(cCarModel* model);
    void (*pDrawSpecularObject)(cCarModel* model);
    void (*pForceHeadLightOff)(cCarModel* model);

    // ---- Renderer ----
    void (*pSetEnableDrawSpecularMap)(long slot, bool enable);

    // ---- Car model, for the engine sound ----
    // Whether the model carries its own custom muffler (the engine sound's table).
    bool (*pIsCustomMufflerOwn)(const cCarModel* model);
};

// Process-wide, zero at start; main thread only.
extern sActorHooks g_actorHooks;
