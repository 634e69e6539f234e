#pragma once
// The course database: every course of the game's world with the data files, shader settings,
// checkpoints, laps, music and time-attack rank times needed to build it for a race. Filled once
// at start-up from "./data/COURSE/COURSE_DATA.ini" and read without locks afterwards. It also
// owns the course archive, registered with the file manager as the volume "COURSE". A course
// code's low byte is the index of a record here.
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/tSingletonSupport.h"

class cSettingFile;
namespace ostrel {
class VolumeXAF;
}

// One course's model files for one weather and time of day: 31 file names in the order of
// kMODEL_SET_KEYS (cCourseDB.cpp).
struct cCourseModelSet
{
    static constexpr int kFIELDS = 31;
    char files[kFIELDS][128];
};

class cCourseData
{
public:
    enum : int32_t {
        kCOURSE_TYPE_HIDDEN = -1, // left out of the selection lists
        kCOURSE_TYPE_LAPS = 3,    // a lap course; only these keep NumLaps
    };
    static constexpr int kMAX_CHECKPOINTS = 8;
    static constexpr int kMODEL_SETS = 4; // wet + 2 * night
    static constexpr int kRANK_TIMES = 8; // S then A; FD, FW, BD, BW
    static constexpr int kMAX_GALLERY_PATHS = 10;

    int32_t number = 0;
    int32_t flags = 0;
    int32_t courseType = 0;
    uint32_t reserved = 0;
    char name[32] = {};
    char sectionName[32] = {};
    char dirNames[2][32] = {};
    char treePaths[2][128] = {};
    char centerPath[128] = {};
    char sidePathL[128] = {};
    char sidePathR[128] = {};
    char recordPath[128] = {};
    char collision[128] = {};
    char naviMap[128] = {};
    char modelIndexData[128] = {};
    char lightSetting[128] = {};
    float treeLodBias[3] = {};
    float checkpoints[kMAX_CHECKPOINTS] = {};
    int32_t checkpointCount = 0;
    int32_t lapCount = 0;
    cCourseModelSet modelSets[kMODEL_SETS] = {};
    int32_t songForDay = 0;
    int32_t songForNight = 0;
    int32_t rankTimes[kRANK_TIMES] = {};
    char cornerSegment[128] = {};
    std::vector<std::string> galleryPaths;
};

class cCourseDB : public tSingletonSupport<cCourseDB>
{
public:
    // The course index is one byte of the course code.
    static constexpr int32_t kMAX_COURSES = 256;
    static constexpr unsigned long kARCHIVE_SECTOR_SIZE = 2048;
    static constexpr const char* kARCHIVE_PATH = "./data/COURSE.xaf";
    static constexpr const char* kDATA_PATH = "./data/COURSE/COURSE_DATA.ini";
    static constexpr const char* kVOLUME_NAME = "COURSE";

    std::vector<cCourseData> records;
    int32_t count = 0;           // entries of [CourseOrder]
    int32_t selectableCount = 0; // count less the hidden courses
    ostrel::VolumeXAF* archive = nullptr;
    char archiveVolumeName[16] = {}; // "COURSE" while registered

    cCourseDB() = default;
    cCourseDB(const cCourseDB&) = delete;
    cCourseDB& operator=(const cCourseDB&) = delete;
    // Unregisters the volume when registered, then releases the records and the archive.
    virtual ~cCourseDB();

    // Opens the archive at path and registers it as "COURSE" with the file manager; false, and
    // no volume, when it does not open or no file manager runs.
    bool openArchive(const char* path);

    // The first record whose section name equals name (exact), or null.
    const cCourseData* find(const char* sectionName) const;
    // The record at index, or null.
    const cCourseData* get(int32_t index) const;
};

class cCourseDB_Dynamic : public cCourseDB
{
public:
    std::string dataPath = kDATA_PATH;

    // Loads dataPath and fills the records; the database stays empty when the file does not load.
    void prepare();
    // The same from a loaded file. A [CourseOrder] of more than 256 entries is refused whole.
    void prepare(cSettingFile& file);
};
