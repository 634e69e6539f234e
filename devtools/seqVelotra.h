#pragma once
// The layout test: a holder of named layout objects that ends in its first tick and releases
// whatever it holds. Nothing of the system fills its list; a developer's experiment does.
#include <string>
#include <vector>

#include "app/cSequence.h"

class cVeloObject;

class seqVelotra : public cSequence
{
public:
    struct sEntry
    {
        cVeloObject* object = nullptr; // owned
        std::string name;
    };
    std::vector<sEntry> entries;
    // The running layout test, or null.
    static seqVelotra* _pMy;

    seqVelotra() = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void*) override {}
    void onDraw(void*) override {}
    void makeName() override;
};
