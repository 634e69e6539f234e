#include "layout/adaptor/OvModel.h"

#include <algorithm>

#include "engine/database/common/sSceneDatabase.h"
#include "layout/adaptor/OvObject3D.h"

OvModel::OvModel(_sSerial::_sSceneDatabase* database, bool owns)
    : OvContainer(nullptr), _pSceneDatabase(database), _bOwner(owns)
{}

OvModel::~OvModel()
{
    releaseDatabase();
    // A borrowed database outlives the model; the instances only forget the model.
    for (OvObject3D* instance : _instances)
        instance->modelGone();
    _instances.clear();
}

int OvModel::Destroy()
{
    SetDeleteDelay(1);
    return OvContainer::Destroy();
}

void OvModel::replaceResource(_sSerial::_sSceneDatabase* database)
{
    // Releasing the database that is handed back would leave the wrapper on a freed one.
    if (database == _pSceneDatabase)
        return;
    releaseDatabase();
    _pSceneDatabase = database;
}

void OvModel::releaseDatabase()
{
    if (!_bOwner || !_pSceneDatabase)
        return;
    for (OvObject3D* instance : _instances)
        if (instance->GetSceneDatabase() == _pSceneDatabase)
            instance->databaseGone();
    _pSceneDatabase->destroy();
    _pSceneDatabase = nullptr;
}

void OvModel::AttachInstance(OvObject3D* instance)
{
    if (instance && std::find(_instances.begin(), _instances.end(), instance) == _instances.end())
        _instances.push_back(instance);
}

void OvModel::DetachInstance(OvObject3D* instance)
{
    _instances.erase(std::remove(_instances.begin(), _instances.end(), instance), _instances.end());
}
