#include "course/cCrsColliResult.h"

void cInitResult(void* result)
{
    _cResult* r = static_cast<_cResult*>(result);
    r->nArea = -1;
    r->nTriangle = -1;
    r->vNormal = {0.0f, 1.0f, 0.0f};
    r->fDistance = 0.0f;
}

cCrsColliResult::cCrsColliResult()
{
    vNormal = _sSerial::_sVector3d::zero;
    vContact = _sSerial::_sVector3d::zero;
    vPosition = _sSerial::_sVector3d::zero;
    vPrevPosition = _sSerial::_sVector3d::zero;
    // Read by nothing before the first query, but a record copied whole must not carry garbage.
    ulAttribute = 0;
    cInitResult(this);
    fSidePathPos = 0.0f;
    bHit = false;
    bMarkedWall = false;
}
