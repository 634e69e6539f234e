#pragma once
// The visibility data of one group of course-object models: sample points along the centre path
// and, per sample point, the ids of the models that can be seen on the stretch from it to the
// next point, nearest first. Loaded from a visibility file beside the scene file, or computed with
// the occlusion render, at most 16 sample points a call, and written whole at the end (temporary
// file, rename). The course-object draw picks the list of the camera's stretch. Main thread.
//
// Visibility file, little-endian, no padding:
//   u32 key (242 + ((step - 4) & 0xFF) * 65536), u32 N, N points (3 f32 each),
//   u32 M, M lists in increasing index order: u32 index, u32 K, K u16 ids (nearest first).
// A file is refused when its size disagrees with N, M and the K's, a list index is not below N,
// or an id is not below the candidate count.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "course/model/cOcclusionRender.h"
#include "course/model/cPathWall.h"
#include "course/model/cSceneDatabasePtr.h"

class cPathUtil;
namespace _sSerial {
class _sSceneDatabase;
}

class cVisibleManager
{
public:
    struct Args
    {
        std::string strPath; // the scene file; the visibility file adds the suffix
        cPathUtil* pCentrePath = nullptr;
        cPathUtil** ppSidePath = nullptr; // two side paths, or null
        _sSerial::_sSceneDatabase* apDatabase[2] = {nullptr, nullptr};
    };

    using Lists = std::map<uint32_t, std::vector<uint16_t>>;

    // Sample points a call of updated computes.
    static constexpr uint32_t kPointsPerCall = 16;
    // A visibility file not older than its scene file by more than this is used.
    static constexpr long kStaleSeconds = 180;
    // Visibility files are read whole up to this size.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    cVisibleManager() = default;
    virtual ~cVisibleManager();
    cVisibleManager(const cVisibleManager&) = delete;
    cVisibleManager& operator=(const cVisibleManager&) = delete;

    // Loads the data or starts computing it. Without a centre path or a first database the
    // manager keeps no points and counts as complete.
    void initialize(const Args& args, const std::vector<cOcclusionRender::Geometry>& candidates,
                    const std::string& suffix, uint32_t step, bool fullOcclude);
    // Starts the computation: sample points, render set-up, occluders, wall, pending.
    void create(const std::vector<cOcclusionRender::Geometry>& candidates, cPathUtil* centrePath,
                cPathUtil** sidePaths, _sSerial::_sSceneDatabase* const databases[2],
                uint32_t step, bool fullOcclude);
    // Advances the computation; true when the data is complete or nothing is pending.
    bool updated();
    // Reads a visibility file; true on success (points and lists replaced). Ids are checked
    // against the candidate count (abFlag's size).
    bool loadFile(const char* path, uint32_t key);

    // The checked parse of a whole file's bytes; false leaves points and lists unchanged.
    static bool parse(const uint8_t* data, size_t size, uint32_t key, size_t candidates,
                      std::vector<_sSerial::_sVector3d>* points, Lists* lists);
    // The bytes of a file.
    static std::string build(uint32_t key, const std::vector<_sSerial::_sVector3d>& points,
                             const Lists& lists);
    static uint32_t keyOf(uint32_t step) { return 242u + ((step - 4u) & 0xFFu) * 65536u; }
    // The list of the stretch an eye is on (below), the manager's abFlag set from it for ids
    // below bound. -1 without sample points.
    int32_t selectSegment(const _sSerial::_sVector3d& eye, size_t bound);
    // Sample index of the stretch an eye is on: the nearest point not above the eye (3 units
    // lowered), or its predecessor when the successor is farther than the predecessor.
    static uint32_t segmentOf(const std::vector<_sSerial::_sVector3d>& points,
                              const _sSerial::_sVector3d& eye);

    bool isPending() const;
    bool isComplete() const { return uCursor == avPoint.size(); }

    cOcclusionRender render;
    cSceneDatabasePtr aDatabase[2];
    std::string strPath;
    std::vector<_sSerial::_sVector3d> avPoint;
    uint32_t uCursor = 0;
    Lists mapList;
    std::map<uint32_t, std::set<uint16_t>> mapWork;
    cPathWall* pWall = nullptr;
    uint32_t uKey = 242;
    std::vector<uint8_t> abFlag;

    static std::vector<cVisibleManager*> createReq;

private:
    void finish();
    void leaveRequests();
};
