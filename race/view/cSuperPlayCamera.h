#pragma once
// The replay-camera director: follows one or two race participants around a course and cuts
// between eleven shots (the modes below), picked at random from short lists, kept out of each
// course's forbidden zones, and driven by the race state, the corners ahead of the first car and
// how long the current shot has run. Each mode writes position, interest, field of view and roll;
// the free camera turns them into the view.
//
// Bounds kept here beyond the shot rules: corner records are checked when loaded (side 0 or 1,
// start <= apex <= end, all on the centre path; others are dropped); a course missing from the
// course table films with the table's end entry; the corner lists are picked only while both
// side camera paths hold points; every path index a mode computes is clamped into its path; a car
// pose that is not finite, no race or no first car keeps the last view.
#include <cstdint>

#include "app/base/cCornerSegment.h"
#include "app/cPathUtil.h"
#include "race/camera/cPellCamera.h"

class cActor;
class cCourse;
struct cCarState;

class cSuperPlayCamera : public cPellCamera
{
public:
    static constexpr int kMODES = 11;
    enum MODE : int32_t {
        MODE_FIX = 0,
        MODE_FIX_LINEAR = 1,
        MODE_FIX_AROUND_CAR = 2,
        MODE_PATH_FRONT = 3,
        MODE_PATH_REAR = 4,
        MODE_PATH_BIRDVIEW = 5,
        MODE_PATH_EJECT = 6,
        MODE_CORNER_FIX_IN = 7,
        MODE_CORNER_FIX_OUT = 8,
        MODE_CORNER_IN2OUT = 9,
        MODE_CORNER_ON_PATH = 10,
    };
    static constexpr int32_t kSHOT_FRAMES = 180;      // a non-corner shot runs longer than this
    static constexpr int32_t kCORNER_RECHECK = 90;    // frames between corner searches
    static constexpr int32_t kCORNER_REACH = 19;      // entry points away a corner is picked at
    static constexpr int32_t kSHORT_CORNER = 15;      // corners this long or shorter are passed
    static constexpr int32_t kMAX_SKIPPED_CORNERS = 16;
    static constexpr int32_t kLONG_CORNER = 31;       // longer: the long corner list

    static const int32_t camMode_almighty[4];
    static const int32_t camMode_corner[4];
    static const int32_t camMode_cornerLong[3];

    struct FORBIDDEN_AREA
    {
        int32_t mode;  // negative ends a list
        int32_t first; // path points
        int32_t last;
        int32_t flags; // 0 both directions; bit 0 forward only; bit 1 reverse only
    };
    struct COURSE_DEF
    {
        int32_t id; // row of the corner cameras' table; -1 for the end entry
        const char* name;
        float cameraInset;
        float cameraLift;
        const FORBIDDEN_AREA* forbidden;
    };
    static const FORBIDDEN_AREA forbiddenBorunLake[7];
    static const FORBIDDEN_AREA forbiddenWenrozaka[7];
    static const COURSE_DEF courseDefTbl[7];
    static const COURSE_DEF* pCourseDef;

    // ---- The shots ----
    class cMode
    {
    public:
        cSuperPlayCamera* director = nullptr;

        virtual ~cMode() = default;
        virtual void init() = 0;
        virtual void term() = 0;
        virtual void update() = 0;
        virtual void createPosition(_sSerial::_sVector3d&) {}
        virtual void createInterest(_sSerial::_sVector3d&) {}
        virtual float createFovY() { return 0.5235988f; }
        virtual float createRoll() { return 0.0f; }
        // The vertical field of view that frames a sphere in the main view, within 1 to 170
        // degrees.
        float getSphereFitFov(const _sSerial::_sVector3d& centre, float radius);

    protected:
        // Position, interest, lens (projection marked changed) and roll from the create
        // operations.
        void startShot();
        // The tilt from where the first car stands in the main view's picture.
        float screenRoll();
    };

    class cFixMode : public cMode
    {
    public:
        struct FIX_DEF
        {
            _sSerial::_sVector3d position;
            _sSerial::_sVector3d interest;
            float fovY;
            float roll;
        };
        static const int32_t initialLife;
        static const FIX_DEF defTbl[4];

        int32_t tableIndex = 0;
        int32_t life = 120;
        _sSerial::_sVector3d localPosition = defTbl[0].position;
        _sSerial::_sVector3d localInterest = defTbl[0].interest;

        void init() override;
        void term() override {}
        void update() override;
    };
    class cFixLinearMode : public cFixMode
    {
    public:
        void update() override;
    };
    class cFixAroundCarMode : public cMode
    {
    public:
        _sSerial::_sVector3d localPosition{0.0f, 1.8f, 5.0f};
        _sSerial::_sVector3d localInterest{0.0f, 0.0f, -2.0f};
        float angle = 0.0f;

        void init() override;
        void term() override {}
        void update() override;
    };
    class cPathFront00Mode : public cMode
    {
    public:
        void init() override { startShot(); }
        void term() override {}
        void update() override;
        void createPosition(_sSerial::_sVector3d& out) override;
        void createInterest(_sSerial::_sVector3d& out) override;
        float createRoll() override { return screenRoll(); }

    protected:
        // The interest between the cars: the local point on each, the distance beyond which
        // only the first car is looked at.
        void interestBetweenCars(_sSerial::_sVector3d& out, float localZ, float reach);
    };
    class cPathRear00Mode : public cPathFront00Mode
    {
    public:
        void createPosition(_sSerial::_sVector3d& out) override;
        void createInterest(_sSerial::_sVector3d& out) override;
    };
    class cPathBirdviewMode : public cMode
    {
    public:
        float height = 8.0f;
        float roll = 0.5235988f;
        int32_t frameCounter = 0;

        void init() override;
        void term() override {}
        void update() override;
        void createPosition(_sSerial::_sVector3d& out) override;
        void createInterest(_sSerial::_sVector3d& out) override;
    };
    class cPathEjectMode : public cMode
    {
    public:
        _sSerial::_sVector3d destination = _sSerial::_sVector3d::zero;
        float step = 0.0f;

        void init() override;
        void term() override {}
        void update() override;
        void createInterest(_sSerial::_sVector3d& out) override;
        float createFovY() override;
    };
    class cCornerBaseMode : public cMode
    {
    public:
        void init() override { startShot(); }
        void term() override {}
        void update() override;
        void createInterest(_sSerial::_sVector3d& out) override;
        float createFovY() override;
        float createRoll() override;
        virtual void updatePosition() = 0;
        virtual void updateInterest();
        virtual void updateFovY();
        virtual void updateRoll();

    protected:
        // The corner's inner and outer camera paths (null without a corner or a path).
        cPathUtil* innerPath() const;
        cPathUtil* outerPath() const;
    };
    class cCornerOnPathMode : public cCornerBaseMode
    {
    public:
        cPathUtil* cameraPath = nullptr;
        cPathUtil* otherPath = nullptr;
        float pathPosition = 0.0f;
        bool fresh = true;

        void init() override;
        void createPosition(_sSerial::_sVector3d& out) override;
        void updatePosition() override;
        void initPath(const cCornerSegment::CORNER* corner);
    };
    class cCornerIn2OutMode : public cCornerBaseMode
    {
    public:
        _sSerial::_sVector3d startPoint = _sSerial::_sVector3d::zero;
        _sSerial::_sVector3d endPoint = _sSerial::_sVector3d::zero;
        float travel = 0.0f;

        void createPosition(_sSerial::_sVector3d& out) override;
        void updatePosition() override;
    };
    class cCornerFixBaseMode : public cCornerBaseMode
    {
    public:
        struct FIX_PARAM
        {
            int32_t shortLimit;
            int32_t longLimit;
        };
        static const FIX_PARAM paramTbl[6];
        // The row of a course without a table entry of its own.
        static const FIX_PARAM defaultParam;

        _sSerial::_sVector3d apexPoint = _sSerial::_sVector3d::zero;
        _sSerial::_sVector3d startPoint = _sSerial::_sVector3d::zero;
        _sSerial::_sVector3d endPoint = _sSerial::_sVector3d::zero;
        int32_t selection = 3; // 0 apex, 1 start, 2 end point

        void createPosition(_sSerial::_sVector3d& out) override;
        void updatePosition() override;
        virtual cPathUtil* getCameraPath(const cCornerSegment::CORNER* corner) = 0;
        virtual cPathUtil* getOtherPath(const cCornerSegment::CORNER* corner) = 0;
        // paramTbl's row of a course id, defaultParam for any other id.
        static const FIX_PARAM& param(int32_t courseId);
    };
    class cCornerFixInMode : public cCornerFixBaseMode
    {
    public:
        cPathUtil* getCameraPath(const cCornerSegment::CORNER*) override { return innerPath(); }
        cPathUtil* getOtherPath(const cCornerSegment::CORNER*) override { return outerPath(); }
    };
    class cCornerFixOutMode : public cCornerFixBaseMode
    {
    public:
        cPathUtil* getCameraPath(const cCornerSegment::CORNER*) override { return outerPath(); }
        cPathUtil* getOtherPath(const cCornerSegment::CORNER*) override { return innerPath(); }
    };

    // ---- Data ----
    cCourse* course = nullptr;
    int32_t direction = 1;
    cPathUtil* centerPath = nullptr;
    cPathUtil* leftPath = nullptr;
    cPathUtil* rightPath = nullptr;
    cPathUtil cameraPathA;
    cPathUtil cameraPathB;
    cCornerSegment cornerTable;
    cCornerSegment::CORNER* currentCorner = nullptr;
    bool cornerChanged = false;
    int32_t framesSinceCorner = 99999;
    int32_t carCount = 0;
    cCarState** carStateRef[2] = {nullptr, nullptr};
    cActor* actors[2] = {nullptr, nullptr};
    float pathPositions[2] = {0.0f, 0.0f};
    int32_t remainingDistance = -1;
    int32_t lastPathIndex = -1;
    int32_t currentMode = MODE_PATH_REAR;
    int32_t nextMode = MODE_PATH_REAR;
    cMode* modes[kMODES] = {};
    int32_t framesInMode = 0;
    cFixMode fixMode;
    cFixLinearMode fixLinearMode;
    cFixAroundCarMode fixAroundCarMode;
    cPathFront00Mode pathFrontMode;
    cPathRear00Mode pathRearMode;
    cPathBirdviewMode pathBirdviewMode;
    cPathEjectMode pathEjectMode;
    cCornerFixInMode cornerFixInMode;
    cCornerFixOutMode cornerFixOutMode;
    cCornerIn2OutMode cornerIn2OutMode;
    cCornerOnPathMode cornerOnPathMode;
    bool newShotRequest = false;
    bool cutFlag = false;

    cSuperPlayCamera();
    ~cSuperPlayCamera() override;
    cSuperPlayCamera(const cSuperPlayCamera&) = delete;
    cSuperPlayCamera& operator=(const cSuperPlayCamera&) = delete;

    // Prepares for one course and one or two cars (second may be null): side camera paths and
    // corners loaded from the course record's files, the course's table entry, mode 4 started.
    void initialize(cCourse* filmed, cActor* first, cActor* second);
    // The per-frame step; with skip set nothing happens.
    void update(bool skip) override;
    // Unloads both camera paths and the corners.
    void terminate();

    // A random pick from a list that avoids the forbidden zones over [first, last] (a point when
    // last is negative); 1 when every candidate is forbidden.
    long findNextMode(const int32_t* list, long n, long first, long last);
    long isForbidden(long mode, long first, long last) const;
    void initPathIndexToGo();
    void calcPathIndexToGo();

    // A point near the centre path: position moved by offset points in the direction of travel
    // (held within the path), then side, up and along in the path's frame there.
    void getPathPoint(float pathPosition, float offset, float side, float up, float along,
                      _sSerial::_sVector3d& out) const;

    // ---- What the shots read ----
    // Car i's state when it can be filmed (its pose finite), else null.
    const cCarState* carState(int i) const;
    // The first car's body matrix; the director updates only while it exists.
    const _sSerial::_sMatrix34& firstCarMatrix() const;
    const COURSE_DEF& courseDef() const;
    // Both side camera paths hold points.
    bool hasCameraPaths() const;
    // The first car's truncated path position.
    int32_t firstPathIndex() const { return int32_t(pathPositions[0]); }

private:
    // Keeps the corners that lie on the centre path in a sound order.
    void checkCorners();
    void trackCorner();
    int32_t pickMode();
    int32_t modeForRaceState(int32_t state);
};
