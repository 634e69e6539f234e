// Camera clips: loading whole from a file, the pose between two frames, frames held within the
// clip, a zero up vector, and files the reader refuses, each leaving the camera as it was.
#include "media/clip/cAdvCameraClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "race/camera/cCamera.h"
#include "tests/course/CourseRecords.h"
#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/view/ClipFiles.h"

using _sSerial::_sVector3d;
using cameratest::expectMatrixNear;
using cameratest::expectVectorNear;
using cameratest::referenceLookAt;

namespace {

// Builds clip files as bytes in memory, loads them and poses a camera from them, comparing the
// result with a reference look-at matrix. Refused data must leave the clip with no frames, and
// updating from such a clip must leave the camera untouched. The bytes passed in are often a
// temporary that is gone before the clip is used, so the clip has to keep its own frames. A failed
// load here marks the test as failed but still returns the clip.
cAdvCameraClip loaded(const std::string& bytes)
{
    cAdvCameraClip clip;
    EXPECT_TRUE(clip.loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return clip;
}

TEST(CameraClip, LoadsAFileWhole)
{
    course_records::TestCourseDB files;
    const std::string name = files.writeBytes(clipfiles::clipFile(clipfiles::pan(5)), "clip");
    cAdvCameraClip clip;
    ASSERT_TRUE(clip.initialize(name.c_str()));
    EXPECT_EQ(clip.frameCount(), 5);
    EXPECT_FLOAT_EQ(clip.frame(4).position.x, -2.0f);
    // The same clip already holds five frames, so a failed load must also drop what was loaded
    // before.
    EXPECT_FALSE(clip.initialize("/nonexistent/clip.bin"));
    EXPECT_FALSE(clip.isLoaded());
}

TEST(CameraClip, PosesTheCameraBetweenTwoFrames)
{
    const cAdvCameraClip clip = loaded(clipfiles::clipFile(clipfiles::pan(5)));
    struct Case
    {
        const char* name;
        float frame;
        float x;   // the eye's x
        float fov;
    };
    // pan puts frame i at x = -10 + 2i with fov 0.5 + 0.01i, so frame 1.25 gives x = -7.5 and fov
    // 0.5125. Frames outside 0 to 4 are held at the nearer end, and a NaN, which fails every
    // ordered comparison, must come out as frame 0.
    const Case cases[] = {
        {"first", 0.0f, -10.0f, 0.5f},
        {"between", 1.25f, -7.5f, 0.5125f},
        {"last", 4.0f, -2.0f, 0.54f},
        {"past_the_end", 9.5f, -2.0f, 0.54f},
        {"before_the_start", -3.0f, -10.0f, 0.5f},
        {"not_a_number", std::nanf(""), -10.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCamera camera;
        // Cleared first, so the check below proves that update raises it.
        camera.projectionChanged = false;
        clip.update(c.frame, &camera);
        const _sVector3d eye{c.x, 2.0f, 10.0f};
        expectVectorNear(camera.position, eye);
        expectVectorNear(camera.interest, {0, 0, 0});
        EXPECT_NEAR(camera.fov, c.fov, 1e-6f);
        EXPECT_TRUE(camera.projectionChanged);
        expectMatrixNear(camera.view, referenceLookAt(eye, {0, 0, 0}));
    }
}

TEST(CameraClip, AZeroUpVectorMeansTheWorldUp)
{
    std::vector<clipfiles::Frame> frames = clipfiles::pan(2);
    for (clipfiles::Frame& f : frames)
        f.up[0] = f.up[1] = f.up[2] = 0.0f;
    frames[0].up[0] = 0.0f;
    const cAdvCameraClip clip = loaded(clipfiles::clipFile(frames));
    cCamera camera;
    // Halfway between x = -10 and x = -8, hence the eye at -9; both ups are zero, so their blend
    // is zero too.
    clip.update(0.5f, &camera);
    expectMatrixNear(camera.view, referenceLookAt({-9, 2, 10}, {0, 0, 0}));
    // A tilted up enters the matrix only.
    frames[0].up[0] = 1.0f;
    // z is still 0 from the loop above, which makes the up (1, 1, 0), not of unit length.
    frames[0].up[1] = 1.0f;
    frames[1] = frames[0];
    const cAdvCameraClip tilted = loaded(clipfiles::clipFile(frames));
    tilted.update(0.0f, &camera);
    expectMatrixNear(camera.view, referenceLookAt({-10, 2, 10}, {0, 0, 0}, {1, 1, 0}));
}

TEST(CameraClip, RefusedFilesLeaveTheClipEmptyAndTheCameraAlone)
{
    const std::string good = clipfiles::clipFile(clipfiles::pan(3));
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Three frames make 8 + 3 * 40 = 128 bytes. A count of 4 would need 168, and the truncated
    // file has 127. The largest int32 count times 40 does not fit in 32 bits, so a size check done
    // in that width could wrap and let the file through.
    const Case cases[] = {
        {"empty", ""},
        {"short_header", good.substr(0, 6)},
        {"no_frames", clipfiles::clipFile({}, 0)},
        {"count_negative", clipfiles::clipFile(clipfiles::pan(3), -1)},
        {"count_beyond_frames", clipfiles::clipFile(clipfiles::pan(3), 4)},
        {"frame_truncated", good.substr(0, good.size() - 1)},
        {"count_huge", clipfiles::clipFile(clipfiles::pan(1), std::numeric_limits<int32_t>::max())},
        {"count_past_the_limit", clipfiles::clipFile({}, cAdvCameraClip::kMAX_FRAMES + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cAdvCameraClip clip;
        EXPECT_FALSE(
            clip.loadFromMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(clip.frameCount(), 0);
        cCamera camera;
        const _sSerial::_sMatrix34 before = camera.view;
        // With no frames there is nothing to pose from, so this call must return without writing
        // to the camera.
        clip.update(0.0f, &camera);
        cameratest::expectMatrixEq(camera.view, before);
        // (1, 1, 1) is where a new camera stands before any update.
        expectVectorNear(camera.position, {1, 1, 1});
    }
    // Trailing bytes are not read.
    EXPECT_EQ(loaded(good + "tail").frameCount(), 3);
    // A frame of values that make no view leaves the camera as it was.
    std::vector<clipfiles::Frame> bad = clipfiles::pan(1);
    // The loader accepts this file, as loaded expects; it is update that has to turn the frame
    // down, before it writes the position.
    bad[0].position[0] = std::numeric_limits<float>::infinity();
    const cAdvCameraClip infinite = loaded(clipfiles::clipFile(bad));
    cCamera camera;
    infinite.update(0.0f, &camera);
    expectVectorNear(camera.position, {1, 1, 1});
}

} // namespace
