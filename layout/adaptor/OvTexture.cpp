/*
 * Wraps a scene database as a list of textures and releases it only when the wrapper owns it.
 * Destroy leaves the database in place; the destructor releases it, after detaching the texture
 * from the environments.
 */
#include "layout/adaptor/OvTexture.h"

#include "engine/database/common/sSceneDatabase.h"
#include "layout/adaptor/OvEnv.h"

OvTexture::OvTexture(_sSerial::_sSceneDatabase* database, bool owns)
    : OvContainer(nullptr), _pSceneDatabase(database), _bOwner(owns)
{}

OvTexture::~OvTexture()
{
    // An environment still drawing with this texture would reach it through a freed pointer.
    if (OvEnv::_pEnvMap)
        for (const auto& entry : *OvEnv::_pEnvMap)
            if (entry.second && entry.second->GetTexture() == this)
                entry.second->SetTexture(nullptr, 0);
    if (_bOwner && _pSceneDatabase)
        _pSceneDatabase->destroy();
}

int OvTexture::Destroy()
{
    SetDeleteDelay(1);
    return OvContainer::Destroy();
}

void OvTexture::replaceResource(_sSerial::_sSceneDatabase* database)
{
    // Without this check an owning wrapper given its present database would destroy it and keep
    // the dead pointer.
    if (database == _pSceneDatabase)
        return;
    if (_bOwner && _pSceneDatabase)
        _pSceneDatabase->destroy();
    // The ownership flag stays as it was, so an owning wrapper takes over the new database too.
    _pSceneDatabase = database;
}

_sSerial::_sTexture* OvTexture::GetSurface(int32_t surface) const
{
    // The database's own accessor checks no index.
    if (surface < 0 || surface >= GetSurfaceNumber())
        return nullptr;
    return _pSceneDatabase->getTexture(surface);
}

int32_t OvTexture::GetSurfaceNumber() const
{
    if (!_pSceneDatabase)
        return 0;
    const int32_t count = _pSceneDatabase->getTextureNumber();
    return count < 0 ? 0 : count;
}
