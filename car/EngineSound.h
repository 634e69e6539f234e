#pragma once
// A controller's engine sound as its owner sees it: destroyed through this base. The sound's
// voices, cues and levels derive from it.

class EngineSound
{
public:
    EngineSound() = default;
    EngineSound(const EngineSound&) = delete;
    EngineSound& operator=(const EngineSound&) = delete;
    virtual ~EngineSound() = default;
};
