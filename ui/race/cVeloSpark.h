#pragma once
// Sparks from a layout with two groups: emitters (2001) of unique code 3 and particle systems
// (2041) of unique code 4, switched and placed together. Main thread only.
#include <set>

#include "engine/scene/math/sVector3d.h"
#include "ui/race/cVeloGush.h"

class cVeloSpark : public cVeloGush
{
public:
    explicit cVeloSpark(const char* stem) : cVeloGush(stem) {}
    ~cVeloSpark() override;

    using cVeloGush::initialize;
    // Starts trunk 0, collects both groups and switches their emission off.
    void initialize();
    void destroy() override;
    void setEnableEmit(bool on);
    void setEmitPosition(const _sSerial::_sVector3d& p);

    std::set<_vldMom*> group3, group4;
};
