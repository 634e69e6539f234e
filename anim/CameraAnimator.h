#pragma once
// Drives one engine camera from one camera property of an animation database: position, up
// vector, target and vertical field of view from the stored values or their curves, then the
// camera's projection and view matrices. Several animators of one scene object share its camera;
// the last one evaluated wins. Main thread only.
#include "anim/Animator.h"

class _sCamera;

namespace pelo {

class CameraProperty;

class CameraAnimator : public Animator
{
public:
    // Neither is owned: the database owns the property, the scene manager's owner the camera.
    CameraAnimator(CameraProperty* property, _sCamera* camera);
    ~CameraAnimator() override;

    // A target equal to the eye (no direction to look along) keeps the camera's last view
    // direction: the view matrix is then built along it while the camera still stores the
    // evaluated target.
    void update(float frame) override;
    bool hasAnim() const override;

    // target drives the same camera from the same property.
    void clone(CameraAnimator* target) const;

    CameraProperty* getProperty() const { return _pProperty; }
    _sCamera* getCamera() const { return _pCamera; }

private:
    CameraProperty* _pProperty;
    _sCamera* _pCamera;
};

} // namespace pelo
