#pragma once
// The attract mixer's camera: one camera switched between seven ways of being driven (still,
// mouse and keyboard, two chases, on board, value operators, a recorded clip). The owner sets the
// course, the car state, the mode and the mode-changed flag directly and loads the clip.
#include <cstdint>

#include "media/clip/cAdvCameraClip.h"
#include "race/camera/cXsiCamera.h"

class cActFloat;
class cActVector;
class cCourse;
struct cCarState;

class cMultiViewCamera : public cXsiCamera
{
public:
    enum MODE : int32_t {
        MODE_STILL = 0,
        MODE_XSI = 1,
        MODE_BACKVIEW = 2,
        MODE_GAME_BACKVIEW = 3,
        MODE_GAME_ONBOARD = 4,
        MODE_CUSTOM = 5,
        MODE_ANIMATION = 6,
        kMODES = 7,
    };
    static const char* const modeName[kMODES];

    cCourse* course = nullptr;      // not owned
    cCarState* carState = nullptr;  // not owned
    int32_t mode = MODE_STILL;
    int32_t previousMode = MODE_STILL;
    bool modeChanged = false;
    float chaseDistance = -5.0f;
    float chaseInterestOffset = 0.0f;
    float chaseInterestHeight = 1.25f;
    float chaseCameraHeight = 0.2f;
    float onboardEyeSide = 0.0f;
    float onboardEyeForward = 0.7f;
    float onboardInterestSide = 0.0f;
    float onboardInterestForward = 1.0f;
    float onboardEyeHeight = 0.6f;
    float onboardInterestLift = 0.0f;
    cAdvCameraClip clip;
    float clipFrame = 0.0f;
    float clipStep = 1.0f;

    cMultiViewCamera();
    ~cMultiViewCamera() override;
    cMultiViewCamera(const cMultiViewCamera&) = delete;
    cMultiViewCamera& operator=(const cMultiViewCamera&) = delete;

    void update(bool skip) override;

    // Install an operator (null allowed). With deleteOld the one before is destroyed and null
    // returned; otherwise the one before goes back to the caller, who then owns it.
    cActVector* attachPositionOperator(cActVector* op, bool deleteOld);
    cActVector* attachInterestOperator(cActVector* op, bool deleteOld);
    cActFloat* attachFovOperator(cActFloat* op, bool deleteOld);
    cActFloat* attachRollOperator(cActFloat* op, bool deleteOld);

    // The mode steps.
    void updateAnimation(bool skip);
    void updateCustom(bool skip);
    void updateBackView(bool skip);
    void updateGameBackView(bool skip);
    void updateGameOnboard(bool skip);
    // Interest onto the course's centre path at t, the position moved by the same displacement;
    // only for 0 <= t < point count - 1.
    void moveOnPath(float t);

private:
    cActVector* _pPositionOperator = nullptr; // owned
    cActVector* _pInterestOperator = nullptr; // owned
    cActFloat* _pFovOperator = nullptr;       // owned
    cActFloat* _pRollOperator = nullptr;      // owned
};
