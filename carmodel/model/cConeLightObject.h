#pragma once
// A car object placed by the car's pose: its world matrix is the car state's body matrix times
// its own local matrix, and nothing else of the car object's update runs.
#include "render/objects/cCarObject.h"

class cConeLightObject : public cCarObject
{
public:
    _sSerial::_sMatrix34 localMatrix = _sSerial::_sMatrix34::unit;

    // The cone's own local matrix, the one update reads; it hides the car object's second local
    // matrix, which update never looks at here.
    void setLocalMatrix(const _sSerial::_sMatrix34& m) { localMatrix = m; }
    void update(void* carState) override;
};
