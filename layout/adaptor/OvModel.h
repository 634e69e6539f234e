#pragma once
// A model resource of a layout: a scene database with shapes, held for the model instances made
// from it (OvObject3D). An owning wrapper releases its database when it is deleted, that is at
// the deletion check after Destroy, never earlier: the engine may still draw from it in the frame
// in which it was given up. A borrowing wrapper never releases it.
//
// The model instances made from it are told before a database of theirs is released (at the
// deletion, or by replaceResource): they drop their trees and from then on draw nothing, rather
// than draw from freed shapes when a layout's resources go before its instances.
#include <cstddef>
#include <vector>

#include "layout/adaptor/ZrBase.h"

namespace _sSerial {
class _sSceneDatabase;
}

class OvObject3D;

class OvModel : public OvContainer
{
public:
    // Main thread only. The database may be null (a slot whose data could not be read).
    OvModel(_sSerial::_sSceneDatabase* database, bool owns);
    ~OvModel() override;
    OvModel(const OvModel&) = delete;
    OvModel& operator=(const OvModel&) = delete;

    // Lists the model for deletion; the database stays until the deletion check. Returns 1.
    int Destroy();
    // Takes database in place of the held one. The held one is released at once when the wrapper
    // owns it (a borrowed one is left to its owner); handing back the held one changes nothing.
    // The ownership flag is unchanged.
    void replaceResource(_sSerial::_sSceneDatabase* database);

    _sSerial::_sSceneDatabase* GetSceneDatabase() const { return _pSceneDatabase; }
    bool IsOwner() const { return _bOwner; }

    // Kept by the instances themselves (their constructor and destructor).
    void AttachInstance(OvObject3D* instance);
    void DetachInstance(OvObject3D* instance);
    size_t GetInstanceCount() const { return _instances.size(); }

private:
    // The instances let go of their trees, then the held database goes when owned.
    void releaseDatabase();

    _sSerial::_sSceneDatabase* _pSceneDatabase;
    bool _bOwner;
    std::vector<OvObject3D*> _instances;
};
