#pragma once
// An animation resource of a layout: one registered animation database, played by the model
// instances that take it (OvObject3D::SetMotion). The wrapper owns the database: it is destroyed
// when the wrapper is deleted at the deletion check after Destroy, not at Destroy itself, since
// model instances given up in the same frame still hold animations that read it until then.
// From Destroy on the motion counts as empty (no database, 0 frames), so nothing new starts on
// it; an instance still playing it after the deletion drops its animation at its next frame
// (OvObject3D::SetFrameMotion). A database that the registry no longer holds (the registry was
// shut down first) is not touched again.
//
// OvMorphMotion: the morph animation interface of the layout modules; morphs are not played in
// this system, so it keeps no state and answers 0.
#include <cstdint>

#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"

namespace pelo {
class AnimDatabase;
}
class OvModel;

class OvMotion : public OvContainer
{
public:
    // Main thread only. The database may be null (then the motion is empty from the start).
    explicit OvMotion(pelo::AnimDatabase* database);
    ~OvMotion() override;
    OvMotion(const OvMotion&) = delete;
    OvMotion& operator=(const OvMotion&) = delete;

    // Gives the database up (released at the deletion check) and lists the motion. Returns 1.
    int Destroy();

    // The database's frame count as a float; 0 without a database (also after Destroy).
    float GetMaxMotionFrame() const;
    // Node matrices of a motion are read from the model instance; this has no effect. Returns 1.
    int GetLocalMatrix(ZrMatrix* result, OvModel* model, float frame, int32_t node);

    // Null after Destroy.
    pelo::AnimDatabase* GetAnimDatabase() const { return _pAnimDatabase; }

private:
    // Destroys the database given up by Destroy, or still held, while the registry holds it.
    void releaseDatabase();

    pelo::AnimDatabase* _pAnimDatabase;
    // The database given up by Destroy, released with the wrapper.
    pelo::AnimDatabase* _pReleasing = nullptr;
    // Its registry id, checked before the release: the registry may have ended first.
    uint32_t _databaseID = 0;
};

class OvMorphMotion
{
public:
    void SetFrame(float) {}
    void AddFrame(float) {}
    float GetFrame() const { return 0.0f; }
    float GetMaxMotionFrame() const { return 0.0f; }
};
