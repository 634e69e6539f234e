#include "player/database/cCourseDB.h"

#include <cstdio>
#include <cstring>

#include "app/TextHelpers.h"
#include "app/base/cSettingFile.h"
#include "core/nuvoset/Platform.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "player/database/DatabaseText.h"

namespace {

// The model-set sections of a course, by set index (wet + 2 * night).
const char* const kMODEL_SET_SECTIONS[cCourseData::kMODEL_SETS] = {"Day_Dry", "Day_Rain",
                                                                   "Night_Dry", "Night_Rain"};

// The keys of a model set, in field order.
const char* const kMODEL_SET_KEYS[cCourseModelSet::kFIELDS] = {
    "ModelData",            // the course model
    "MiddleModelData",      // middle level of detail
    "LowestModelData",      // lowest level of detail
    "SpecularModelData",    // course seen in car reflections
    "DetailedSkyModelData", // the sky
    "SpecularSkyModelData", // sky seen in car reflections
    "MountainModelData",    // distant mountains
    "MirroredModelData",    // course seen in the road's reflection
    "DiffuseMap",           // diffuse lighting map
    "MirroredSkyModelData", // sky seen in the road's reflection
    "TreeModelData",        // trees
    "GammaMap",             // gamma table
    "GalleryModel",         // spectators
    "RaceBlenderSetting",   // race settings: blender, then two slots of four
    "RaceLightScattering0", //
    "RaceCarFogSetting0",   //
    "RaceEffectShaderSetting0",
    "RaceSorvelShaderSetting0",
    "RaceLightScattering1",
    "RaceCarFogSetting1",
    "RaceEffectShaderSetting1",
    "RaceSorvelShaderSetting1",
    "DemoBlenderSetting", // demo runs: blender, then two slots of four
    "DemoLightScattering0",
    "DemoCarFogSetting0",
    "DemoEffectShaderSetting0",
    "DemoSorvelShaderSetting0",
    "DemoLightScattering1",
    "DemoCarFogSetting1",
    "DemoEffectShaderSetting1",
    "DemoSorvelShaderSetting1",
};

// Rank S then A; forward dry, forward wet, backward dry, backward wet.
const char* const kRANK_TIME_KEYS[cCourseData::kRANK_TIMES] = {
    "TAResult_S_FD", "TAResult_S_FW", "TAResult_S_BD", "TAResult_S_BW",
    "TAResult_A_FD", "TAResult_A_FW", "TAResult_A_BD", "TAResult_A_BW"};

using dbtext::copyValue;

int32_t intValue(const cSettingFile& file, const char* section, const char* key)
{
    return dbtext::toInt(file.getValue(section, key), true);
}

void readCheckpoints(const cSettingFile& file, const char* section, cCourseData& course)
{
    char key[] = "Checkpoint0";
    int32_t found = 0;
    for (; found < cCourseData::kMAX_CHECKPOINTS; ++found) {
        key[sizeof(key) - 2] = char('0' + found);
        const char* value = file.getValue(section, key);
        if (!value)
            break;
        course.checkpoints[found] = dbtext::toReal(value);
    }
    course.checkpointCount = found;
}

void readNames(const cSettingFile& file, const char* section, cCourseData& course)
{
    const bool japanese = isLanguageJapanese();
    const char* name = file.getValue(section, japanese ? "Name" : "NameEng");
    dbtext::copyCut(course.name, name ? name : course.sectionName);
    copyValue(course.dirNames[0], file, section, japanese ? "DirName0" : "DirNameEng0");
    copyValue(course.dirNames[1], file, section, japanese ? "DirName1" : "DirNameEng1");
}

void readModelSets(const cSettingFile& file, const char* courseSection, cCourseData& course)
{
    char section[2 * settingKeyData::kFIELD_SIZE];
    for (int set = 0; set < cCourseData::kMODEL_SETS; ++set) {
        std::snprintf(section, sizeof(section), "%s_%s", courseSection, kMODEL_SET_SECTIONS[set]);
        if (!file.searchCategory(section)) {
            // Without the day and dry set no set is read; a later set falls back to it.
            if (set == 0)
                return;
            course.modelSets[set] = course.modelSets[0];
            continue;
        }
        for (int field = 0; field < cCourseModelSet::kFIELDS; ++field)
            copyValue(course.modelSets[set].files[field], file, section, kMODEL_SET_KEYS[field]);
    }
}

// The record of a course whose section exists. The section is named by the whole order value,
// which the record keeps cut to its field.
void readCourse(const cSettingFile& file, const char* section, cCourseData& course)
{
    readCheckpoints(file, section, course);
    copyValue(course.treePaths[0], file, section, "TreePath0");
    copyValue(course.treePaths[1], file, section, "TreePath1");
    static const char* const kLodKeys[3] = {"TreeLODBias0", "TreeLODBias1", "TreeLODBias2"};
    for (int i = 0; i < 3; ++i) {
        const char* value = file.getValue(section, kLodKeys[i]);
        course.treeLodBias[i] = value ? dbtext::toReal(value) : 1.0f;
    }
    readNames(file, section, course);
    course.flags = int32_t(dbtext::toBits(file.getValue(section, "Flag")));
    course.courseType = intValue(file, section, "CourseType");
    copyValue(course.centerPath, file, section, "CenterPath");
    copyValue(course.sidePathL, file, section, "SidePathL");
    copyValue(course.sidePathR, file, section, "SidePathR");
    copyValue(course.recordPath, file, section, "RecordPath");
    copyValue(course.collision, file, section, "Collision");
    copyValue(course.naviMap, file, section, "Navimap");
    copyValue(course.modelIndexData, file, section, "ModelIndexData");
    copyValue(course.lightSetting, file, section, "LightSetting");
    course.lapCount = course.courseType == cCourseData::kCOURSE_TYPE_LAPS
                          ? intValue(file, section, "NumLaps")
                          : 0;
    course.songForDay = intValue(file, section, "SongForDay");
    course.songForNight = intValue(file, section, "SongForNight");
    for (int i = 0; i < cCourseData::kRANK_TIMES; ++i)
        course.rankTimes[i] = dbtext::toSeconds(file.getValue(section, kRANK_TIME_KEYS[i]));
    copyValue(course.cornerSegment, file, section, "CornerSegment");
    char key[] = "GalleryPath0";
    for (int i = 0; i < cCourseData::kMAX_GALLERY_PATHS; ++i) {
        key[sizeof(key) - 2] = char('0' + i);
        if (const char* value = file.getValue(section, key)) {
            char path[128];
            dbtext::copyCut(path, value);
            course.galleryPaths.emplace_back(path);
        }
    }
    readModelSets(file, section, course);
}

} // namespace

cCourseDB::~cCourseDB()
{
    if (archiveVolumeName[0] != '\0' && ostrel::FileManager::_pInstance)
        ostrel::FileManager::_pInstance->unregisterVolume(archiveVolumeName);
    archiveVolumeName[0] = '\0';
    if (archive) {
        archive->close();
        ostrel::VolumeXAF::destroy(archive);
        archive = nullptr;
    }
}

bool cCourseDB::openArchive(const char* path)
{
    ostrel::FileManager* manager = ostrel::FileManager::_pInstance;
    if (archive || !manager || !path)
        return false;
    ostrel::VolumeXAF* volume = ostrel::VolumeXAF::create();
    if (!volume)
        return false;
    if (!volume->open(path, kARCHIVE_SECTOR_SIZE)) {
        nuvo::Platform::printf("[cCourseDB] course archive %s not opened; no volume %s\n", path,
                               kVOLUME_NAME);
        ostrel::VolumeXAF::destroy(volume);
        return false;
    }
    if (!manager->registerVolume(volume, kVOLUME_NAME)) {
        nuvo::Platform::printf("[cCourseDB] volume %s not registered\n", kVOLUME_NAME);
        volume->close();
        ostrel::VolumeXAF::destroy(volume);
        return false;
    }
    archive = volume;
    std::snprintf(archiveVolumeName, sizeof(archiveVolumeName), "%s", kVOLUME_NAME);
    return true;
}

const cCourseData* cCourseDB::find(const char* sectionName) const
{
    if (!sectionName)
        return nullptr;
    for (const cCourseData& course : records) {
        if (std::strcmp(course.sectionName, sectionName) == 0)
            return &course;
    }
    return nullptr;
}

const cCourseData* cCourseDB::get(int32_t index) const
{
    if (index < 0 || index >= int32_t(records.size()))
        return nullptr;
    return &records[size_t(index)];
}

void cCourseDB_Dynamic::prepare()
{
    cSettingFile file;
    cFileUtil::ReadResult result = cFileUtil::READ_OK;
    if (!file.load(dataPath.c_str(), &result)) {
        nuvo::Platform::printf("[cCourseDB] %s not loaded (%s); no courses\n", dataPath.c_str(),
                               cFileUtil::describe(result));
        return;
    }
    prepare(file);
}

void cCourseDB_Dynamic::prepare(cSettingFile& file)
{
    records.clear();
    count = 0;
    selectableCount = 0;
    SETTING_ENTRY* order = file.openList("CourseOrder");
    if (!order)
        return;
    if (order->count > kMAX_COURSES) {
        nuvo::Platform::printf("[cCourseDB] %d courses refused; at most %d\n", order->count,
                               kMAX_COURSES);
        delete order;
        return;
    }
    records.resize(size_t(order->count));
    count = order->count;
    selectableCount = order->count;
    for (cCourseData& course : records) {
        const settingKeyData& entry = *order->current++;
        course.number = dbtext::toInt(entry.key, false);
        dbtext::copyCut(course.sectionName, entry.value);
        if (!file.searchCategory(entry.value))
            continue;
        readCourse(file, entry.value, course);
        if (course.courseType < 0)
            --selectableCount;
    }
    delete order;
}
