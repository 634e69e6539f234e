#include "layout/adaptor/OvMotion.h"

#include "anim/AnimDatabase.h"

OvMotion::OvMotion(pelo::AnimDatabase* database)
    : OvContainer(nullptr), _pAnimDatabase(database),
      _databaseID(database ? database->_databaseID : 0)
{}

OvMotion::~OvMotion()
{
    if (!_pReleasing)
        _pReleasing = _pAnimDatabase;
    _pAnimDatabase = nullptr;
    releaseDatabase();
}

int OvMotion::Destroy()
{
    if (_pAnimDatabase) {
        _pReleasing = _pAnimDatabase;
        _pAnimDatabase = nullptr;
    }
    SetDeleteDelay(1);
    return OvContainer::Destroy();
}

void OvMotion::releaseDatabase()
{
    pelo::AnimDatabase* database = _pReleasing;
    _pReleasing = nullptr;
    if (!database)
        return;
    // A registered database is only freed by the registry: once it no longer holds this one
    // under its id (shut down, or destroyed by its owner), the pointer is stale.
    if (_databaseID != 0 && pelo::AnimDatabase::getByID(_databaseID) != database)
        return;
    database->destroy();
}

float OvMotion::GetMaxMotionFrame() const
{
    return _pAnimDatabase ? float(_pAnimDatabase->getFrameNumber()) : 0.0f;
}

int OvMotion::GetLocalMatrix(ZrMatrix*, OvModel*, float, int32_t)
{
    return 1;
}
