#pragma once
// A texture resource of a layout: a scene database that holds only textures, drawn from by the
// immediate primitives (the environment's current texture) and the sprites. Ownership and release
// as for OvModel: an owning wrapper releases its database at its deletion check, a borrowing one
// never.
//
// A surface is a texture index inside the database. GetSurface is the one checked way to reach
// one: a surface outside the database's textures (negative, or at or past the count) gives null,
// and whoever draws with it draws without a texture there, never reading past the list. A texture
// deleted while an environment still has it as its current texture takes itself out of it.
#include <cstdint>

#include "layout/adaptor/ZrBase.h"

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class OvTexture : public OvContainer
{
public:
    // Main thread only. The database may be null.
    OvTexture(_sSerial::_sSceneDatabase* database, bool owns);
    ~OvTexture() override;
    OvTexture(const OvTexture&) = delete;
    OvTexture& operator=(const OvTexture&) = delete;

    // Lists the texture for deletion; the database stays until the deletion check. Returns 1.
    int Destroy();
    // As OvModel::replaceResource.
    void replaceResource(_sSerial::_sSceneDatabase* database);

    // The database's texture number `surface`; null without a database or outside its textures.
    _sSerial::_sTexture* GetSurface(int32_t surface) const;
    // The database's texture count (its signed 16-bit count widened, never negative); 0 without.
    int32_t GetSurfaceNumber() const;

    _sSerial::_sSceneDatabase* GetSceneDatabase() const { return _pSceneDatabase; }
    bool IsOwner() const { return _bOwner; }

private:
    _sSerial::_sSceneDatabase* _pSceneDatabase;
    bool _bOwner;
};
