/*
 * Loads, runs and draws one course at a time. loadCourse frees the previous course and then builds
 * either a full course from the database or a bare course model, the latter with a separate shape
 * object for the default test course (index -1). update reads the panel, may load, then runs the
 * model and sets the night light; draw shows what the last load left. initialize has to come
 * before a load of the default course, whose record it creates. The rule for picking a model set,
 * time * 2 + weather, is shared by filling, loading and lookup.
 */
#include "devtools/editors/cSimpleCourseViewer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/objects/cCourseObject.h"
#include "render/shaders/cShaderConfig.h"

namespace {

// The default test course's files by model-set slot. The race and demo blocks name the same
// files for their begin (0) and end (1) settings.
struct DefaultFile
{
    int32_t slot;
    const char* file;
};
const DefaultFile kDEFAULT_FILES[] = {
    {cCourseModel::kSLOT_MODEL, "course.efo"},
    {cCourseModel::kSLOT_DETAILED_SKY, "sky.efo"},
    {cCourseModel::kSLOT_SPECULAR, "carRefCourse.efo"},
    {cCourseModel::kSLOT_SPECULAR_SKY, "carRefCourseSky.efo"},
    {cCourseModel::kSLOT_MIRRORED, "roadRefCourse.efo"},
    {cCourseModel::kSLOT_MIRRORED_SKY, "roadRefCourseSky.efo"},
    {cCourseModel::kSLOT_DIFFUSE_MAP, "diffuse.efo"},
    {cCourseModel::kSLOT_GAMMA_MAP, "GammaTable.efo"},
};
// Within a block (race at 13, demo at 22): the blender, then light scattering, car fog, effect
// and toon shader settings for the begin, then the same for the end.
constexpr int32_t kBLOCK_BLENDER = 0;
constexpr int32_t kBLOCK_SCATTERING = 1;
constexpr int32_t kBLOCK_CAR_FOG = 2;
constexpr int32_t kBLOCK_EFFECT = 3;
constexpr int32_t kBLOCK_SORVEL = 4;
// The begin files take offsets 1 to 4 and the end files 5 to 8. With the blender at 0 a block
// fills nine slots, so the race block from 13 ends at 21, right before the demo block.
constexpr int32_t kBLOCK_END = 4; // the end setting's offset from the begin's
// The order follows the offsets above, because the index into this array is added to
// kBLOCK_SCATTERING.
const char* const kBLOCK_FILES[] = {"default.lss", "default.cfs", "default.ess", "default.sss"};

const char* const kTIME_WORDS[] = {"day", "ngt"};
const char* const kWEATHER_WORDS[] = {"dry", "ran"};

// Shift-JIS labels.
const char kFORWARD[] = "\x8F\x87\x95\xFB\x8C\xFC";
const char kREVERSE[] = "\x8B\x74\x95\xFB\x8C\xFC";
const char kFINE[] = "\x90\xB0\x82\xEA";
const char kRAIN[] = "\x89\x4A\x93\x56";
const char kDAY[] = "\x92\x8B";
const char kNIGHT[] = "\x96\xE9";

// A name that does not fit is left empty: a cut name would read some other file.
void setFile(char (&to)[128], const char* folder, const char* file)
{
    // snprintf returns the length the whole text needs, so 128 or more means it was cut; 127 bytes
    // is the longest path kept.
    const int written = std::snprintf(to, sizeof to, "%s/%s", folder, file);
    if (written < 0 || written >= int(sizeof to))
        to[0] = '\0';
}

template <class Kind>
Kind* control(const char* name, long column, long row)
{
    return guibuild::make<Kind>(nullptr, name, column, row);
}

cRadioButtonGUI* radio(const char* name, long column, long row)
{
    return control<cRadioButtonGUI>(name, column, row);
}

int32_t selectedValue(const cRadioButtonGUI* buttons, int32_t fallback)
{
    const cRadioButtonGUI::Item* item = buttons ? buttons->getSelectedItem() : nullptr;
    return item ? item->value : fallback;
}

} // namespace

cSimpleCourseViewer::~cSimpleCourseViewer()
{
    destroy();
}

// Packs direction, weather, time and type into one hex digit each, from the top, and the index
// into the low byte. Direction 1, weather 0, time 1, type 0 and index 0xFF give 0x101000FF.
uint32_t cSimpleCourseViewer::courseCode(long direction, long weatherValue, long timeValue,
                                         int32_t courseType, long index)
{
    return uint32_t(direction) << 28 | (uint32_t(weatherValue) & 15u) << 24
           | (uint32_t(timeValue) & 15u) << 20 | (uint32_t(courseType) & 15u) << 16
           | (uint32_t(index) & 0xFFu);
}

// Writes only the slots named here and leaves the rest of the record as it was, so it can be run
// again on a record in use, as loadCourse does to restore the shape names.
void cSimpleCourseViewer::getDefaultCourseData(cCourseData* record)
{
    if (!record)
        return;
    for (int32_t timeValue = 0; timeValue < 2; ++timeValue) {
        for (int32_t weatherValue = 0; weatherValue < 2; ++weatherValue) {
            char folder[128];
            std::snprintf(folder, sizeof folder, kDEFAULT_COURSE_FOLDER, kTIME_WORDS[timeValue],
                          kWEATHER_WORDS[weatherValue]);
            // Day dry is set 0, day rain 1, night dry 2 and night rain 3; loadCourse and
            // getCurrentModelInfo compute the same index.
            cCourseModelSet& set = record->modelSets[timeValue * 2 + weatherValue];
            for (const DefaultFile& file : kDEFAULT_FILES)
                setFile(set.files[file.slot], folder, file.file);
            for (const int32_t block : {int32_t(cCourseModel::kSLOT_RACE_BLENDER),
                                        int32_t(cCourseModel::kSLOT_DEMO_BLENDER)}) {
                setFile(set.files[block + kBLOCK_BLENDER], folder, "default.cbs");
                for (int32_t kind = 0; kind < 4; ++kind) {
                    setFile(set.files[block + kBLOCK_SCATTERING + kind], folder,
                            kBLOCK_FILES[kind]);
                    setFile(set.files[block + kBLOCK_SCATTERING + kBLOCK_END + kind], folder,
                            kBLOCK_FILES[kind]);
                }
            }
        }
    }
}

void cSimpleCourseViewer::initialize(bool withPanel)
{
    if (withPanel)
        initializeUI();
    delete defaultCourseData;
    defaultCourseData = new cCourseData;
    getDefaultCourseData(defaultCourseData);
}

void cSimpleCourseViewer::initializeUI()
{
    root = new cGUIControl;
    root->initialize();
    root->setName("LOAD COURSE");

    courseRadio = radio("COURSE_RADIO", 2, 1);
    courseRadio->appendItem("DEFAULT", -1, true);
    if (const cCourseDB* db = cCourseDB::_pInstance) {
        const size_t count = db->records.size() < size_t(cCourseDB::kMAX_COURSES)
                                 ? db->records.size()
                                 : size_t(cCourseDB::kMAX_COURSES);
        for (size_t i = 0; i < count; ++i) {
            const cCourseData& record = db->records[i];
            // The name may fill its array without a terminating zero, so its length is bounded by
            // the array.
            const std::string name(record.name, strnlen(record.name, sizeof record.name));
            courseRadio->appendItem(name.c_str(), int32_t(i), true);
        }
    }
    courseRadio->setSelectedItem(-1);
    root->appendControl(courseRadio);

    directionRadio = radio("DIRECTION", 18, 1);
    directionRadio->appendItem(kFORWARD, 0, true);
    directionRadio->appendItem(kREVERSE, 1, true);
    directionRadio->setSelectedItem(0);
    root->appendControl(directionRadio);

    weatherRadio = radio("WEATHER", 30, 1);
    weatherRadio->appendItem(kFINE, 0, true);
    weatherRadio->appendItem(kRAIN, 1, true);
    weatherRadio->setSelectedItem(0);
    root->appendControl(weatherRadio);

    timeRadio = radio("TIME", 40, 1);
    timeRadio->appendItem(kDAY, 0, true);
    timeRadio->appendItem(kNIGHT, 1, true);
    timeRadio->setSelectedItem(0);
    root->appendControl(timeRadio);

    loadButton = control<cButtonGUI>("LOAD COURSE", 32, 5);
    loadButton->setSize(96, 20);
    root->appendControl(loadButton);

    lightIntensitySlider = control<cSliderGUI>("LIGHT INTENSITY (NIGHT)", 1, 10);
    lightIntensitySlider->setSize(388, 8);
    lightIntensitySlider->setRange(0.0f, 1.0f);
    root->appendControl(lightIntensitySlider);

    root->appendControl(control<cStaticGUI>("SHADER SETTING", 1, 13));

    shaderSettingRadio = radio("RADIO_SHADER_SETTING", 2, 14);
    shaderSettingRadio->appendItem("AUTO", SHADER_AUTO, true);
    shaderSettingRadio->appendItem("BEGIN (HEAD LIGHT ON)", SHADER_BEGIN, true);
    shaderSettingRadio->appendItem("END   (HEAD LIGHT OFF)", SHADER_END, true);
    shaderSettingRadio->setSelectedItem(SHADER_AUTO);
    root->appendControl(shaderSettingRadio);

    showCourseCheck = control<cCheckBoxGUI>("SHOW COURSE", 2, 25);
    showCourseCheck->setCheck(true);
    root->appendControl(showCourseCheck);
    ownsPanel = true;
}

// The caller takes over updating, drawing and deleting the panel. loadCourse, update and draw go
// on using its controls, so it has to stay alive until destroy has dropped the pointers.
cGUIControl* cSimpleCourseViewer::grabBaseUI()
{
    ownsPanel = false;
    return root;
}

// currentCourseData may point into the course deleted here and is not reset, so a caller has to
// set it afterwards; loadCourse and destroy both do.
void cSimpleCourseViewer::releaseCourse()
{
    if (defaultCourseObject) {
        defaultCourseObject->destroy();
        delete defaultCourseObject;
        defaultCourseObject = nullptr;
    }
    delete ownCourseModel;
    ownCourseModel = nullptr;
    delete loadedCourse;
    loadedCourse = nullptr;
}

void cSimpleCourseViewer::loadShaderSetting(const cCourseModelSet* info)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!info || !renderer)
        return;
    // The begin setting of the race block stands for the whole set here; the end and demo files
    // are not read.
    const int32_t block = cCourseModel::kSLOT_RACE_BLENDER;
    renderer->loadSorvelShaderSetting(info->files[block + kBLOCK_SORVEL]);
    renderer->loadLightScatteringSetting(info->files[block + kBLOCK_SCATTERING]);
    renderer->loadCarFogSetting(info->files[block + kBLOCK_CAR_FOG]);
    renderer->loadEffectShaderSetting(info->files[block + kBLOCK_EFFECT]);
}

// Returns false for an index that is neither -1 nor a usable record, before anything is released,
// so a refused load leaves the current course running.
bool cSimpleCourseViewer::loadCourse(long index, long direction, long weatherValue, long timeValue)
{
    const cCourseDB* db = cCourseDB::_pInstance;
    const bool isRecord =
        db && index >= 0 && size_t(index) < db->records.size() && index < cCourseDB::kMAX_COURSES;
    if (index != -1 && !isRecord)
        return false;
    releaseCourse();
    time = int32_t(timeValue);
    weather = int32_t(weatherValue);
    const int32_t set = int32_t((timeValue & 1) * 2 + (weatherValue & 1));
    cRenderer* renderer = cRenderer::_pInstance;

    // The first record with the selector's section name gets a branch of its own. Without one,
    // selector stays -1, which cannot match below, because the default course's -1 is tested
    // first.
    int32_t selector = -1;
    if (db) {
        for (size_t i = 0; i < db->records.size() && selector < 0; ++i)
            if (std::strncmp(db->records[i].sectionName, kSELECTOR_SECTION,
                             sizeof db->records[i].sectionName)
                == 0)
                selector = int32_t(i);
    }

    if (index == -1) {
        // The course model must not load the shape itself: the viewer does.
        for (cCourseModelSet& info : defaultCourseData->modelSets)
            info.files[cCourseModel::kSLOT_MODEL][0] = '\0';
        basePosition = {kDEFAULT_BASE_X, kDEFAULT_BASE_Y, kDEFAULT_BASE_Z};
        baseRotation = _sSerial::_sVector3d::zero;
        ownCourseModel = new cCourseModel;
        ownCourseModel->initialize(defaultCourseData, nullptr, nullptr,
                                   courseCode(direction, weatherValue, timeValue, 0, 0xFF), 0,
                                   false);
        // Puts back the shape names blanked above: the viewer's own object loads its shape from
        // this record a few lines on.
        getDefaultCourseData(defaultCourseData);
        cShaderConfig config;
        if (timeValue == 1)
            config.setS32("COURSE_NIGHT", 1);
        if (weatherValue == 1)
            config.setS32("COURSE_RAIN", 1);
        defaultCourseObject = new cCourseObject(0, 15);
        defaultCourseObject->load(
            defaultCourseData->modelSets[set].files[cCourseModel::kSLOT_MODEL], &config, nullptr);
        config.destroy();
        loadShaderSetting(&defaultCourseData->modelSets[set]);
        if (renderer)
            renderer->setEnableGammaControl(true);
        currentCourseData = defaultCourseData;
    } else if (index == selector) {
        const cCourseData& record = db->records[size_t(index)];
        basePosition = _sSerial::_sVector3d::zero;
        baseRotation = _sSerial::_sVector3d::zero;
        ownCourseModel = new cCourseModel;
        ownCourseModel->initialize(&record, nullptr, nullptr,
                                   courseCode(direction, weatherValue, timeValue, 0, index), 0,
                                   false);
        loadShaderSetting(&record.modelSets[set]);
        // Each branch sets gamma control, so the state from the course before does not carry over;
        // only the selector turns it off.
        if (renderer)
            renderer->setEnableGammaControl(false);
        currentCourseData = &record;
    } else {
        const cCourseData& record = db->records[size_t(index)];
        loadedCourse = new cCourse;
        loadedCourse->create(
            courseCode(direction, weatherValue, timeValue, record.courseType, index), false);
        _sSerial::_sVector3d position = _sSerial::_sVector3d::zero;
        _sSerial::_sVector3d rotation = _sSerial::_sVector3d::zero;
        loadedCourse->getStartPosition(0, position, rotation);
        basePosition = position;
        // The base is start position 0 of the course, lifted by kSTART_RAISE; the other two
        // branches create no cCourse to ask and use fixed values.
        basePosition.y += kSTART_RAISE;
        baseRotation = rotation;
        if (renderer)
            renderer->setEnableGammaControl(true);
        currentCourseData = loadedCourse->getCourseData() ? loadedCourse->getCourseData() : &record;
    }

    courseIndex = int32_t(index);
    courseLoadedThisFrame = true;
    if (shaderSettingRadio)
        shaderSettingRadio->setSelectedItem(SHADER_AUTO);
    // Only a full course offers the begin and end choice: AUTO is applied to its new model at
    // once, and the items get the state last asked for through setEnableShaderSetting. For the
    // others the setting loaded above stands and the items are locked.
    if (loadedCourse) {
        onChangeShaderSetting();
        setShaderItems(shaderSettingEnabled);
    } else {
        setShaderItems(false);
    }
    return true;
}

void cSimpleCourseViewer::setShaderItems(bool enabled)
{
    if (!shaderSettingRadio)
        return;
    for (int32_t value : {SHADER_AUTO, SHADER_BEGIN, SHADER_END})
        shaderSettingRadio->setEnableItemSelect(value, enabled);
}

// The flag is kept because a load of the default or selector course locks the items, and the next
// full course restores them from it.
void cSimpleCourseViewer::setEnableShaderSetting(bool enable)
{
    shaderSettingEnabled = enable;
    setShaderItems(enable);
}

cCourseModel* cSimpleCourseViewer::getCurrentCourseModel() const
{
    if (ownCourseModel)
        return ownCourseModel;
    return loadedCourse ? loadedCourse->getModel() : nullptr;
}

// The result points into the current record and lasts until the next load; before the first one it
// is null.
const cCourseModelSet* cSimpleCourseViewer::getCurrentModelInfo() const
{
    if (!currentCourseData)
        return nullptr;
    return &currentCourseData->modelSets[(time & 1) * 2 + (weather & 1)];
}

// AUTO hands the shaders back to the model's blender. For begin or end the blender is switched off
// first, so that it does not go on mixing over the fixed setting, which is written once here and
// not per frame.
void cSimpleCourseViewer::onChangeShaderSetting()
{
    cCourseModel* model = getCurrentCourseModel();
    if (!model)
        return;
    const int32_t choice = selectedValue(shaderSettingRadio, SHADER_AUTO);
    if (choice == SHADER_AUTO) {
        model->setEnableShaderParamBlender(true);
        return;
    }
    model->setEnableShaderParamBlender(false);
    const cShaderParamBlender* blender =
        model->getShaderParamBlenderInstance(model->getCurrentShaderParamBlender());
    if (!blender)
        return;
    if (choice == SHADER_BEGIN)
        blender->setBeginParamToShader(time == 0, model->isEnableBlendSorvelShader());
    else
        blender->setEndParamToShader(time == 0, model->isEnableBlendSorvelShader());
}

void cSimpleCourseViewer::update()
{
    // Cleared first, so a load by the button below stays flagged until the next update, while one
    // made from outside is flagged only up to this point.
    courseLoadedThisFrame = false;
    if (ownsPanel && root)
        root->update();
    if (loadButton && loadButton->isOnReleased())
        loadCourse(selectedValue(courseRadio, -1), selectedValue(directionRadio, 0),
                   selectedValue(weatherRadio, 0), selectedValue(timeRadio, 0));
    if (loadedCourse && shaderSettingRadio && shaderSettingRadio->isOnSelected())
        onChangeShaderSetting();
    if (loadedCourse && loadedCourse->getModel()) {
        loadedCourse->getModel()->update();
    } else if (ownCourseModel) {
        ownCourseModel->setEnableCulling(false);
        ownCourseModel->update();
    }

    // At night the light vector is set to the camera's viewing direction and the slider gives the
    // intensity; by day the slider is locked and the intensity is 255.
    if (time == 1) {
        const cCameraInterface* cameras = cCameraInterface::_pInstance;
        const cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
        const cCamera* camera = channel ? channel->getCurrent() : nullptr;
        cRenderer* renderer = cRenderer::_pInstance;
        // Without a camera the light keeps its vector.
        if (camera && renderer) {
            _sSerial::_sVector3d towards = camera->interest - camera->position;
            // With position and interest at the same point there is no direction, and normalizing
            // would divide by zero; the old vector stays.
            if (towards.lengthSquared() > 0.0f)
                renderer->setLightScatteringLightVector(towards.normalized());
        }
        if (lightIntensitySlider)
            lightIntensitySlider->setEnableDragging(true);
        const float value = lightIntensitySlider ? lightIntensitySlider->getValue() : 1.0f;
        // The fraction is cut, not rounded: 0.5 gives 127.
        lightIntensity = int32_t(value * 255.0f);
    } else {
        if (lightIntensitySlider)
            lightIntensitySlider->setEnableDragging(false);
        lightIntensity = 255;
    }
    // The value is narrowed to 8 bits below, where 256 would become 0.
    if (lightIntensity < 0)
        lightIntensity = 0;
    if (lightIntensity > 255)
        lightIntensity = 255;
    for (uint32_t id : kSHADOW_MANAGERS) {
        if (_sSceneManager* manager = _sSceneManager::get(id)) {
            // The intensity travels in the green channel of the shadow managers' background
            // colour; reading the colour first keeps the other channels. An id without a manager
            // is skipped.
            _sSerial::_sColor8 colour = manager->getBackgroundColor();
            colour.setG(uint8_t(lightIntensity));
            manager->setBackgroundColor(colour);
        }
    }
}

void cSimpleCourseViewer::draw()
{
    if (ownsPanel && root)
        root->draw(_sSceneManager::get(cRenderer::getUISceneManagerID()));
    if (showCourseCheck && !showCourseCheck->isChecked())
        return;
    if (loadedCourse && loadedCourse->getModel())
        loadedCourse->getModel()->draw();
    else if (ownCourseModel)
        ownCourseModel->draw();
    // Drawn besides ownCourseModel, which was initialized without the shape file.
    if (defaultCourseObject)
        defaultCourseObject->draw(static_cast<void*>(nullptr));
}

void cSimpleCourseViewer::destroy()
{
    if (root && ownsPanel) {
        root->destroy();
        delete root;
    }
    // A lent panel is not deleted, but its pointers are dropped all the same, because its new
    // owner may delete it at any time.
    root = nullptr;
    courseRadio = directionRadio = weatherRadio = timeRadio = shaderSettingRadio = nullptr;
    loadButton = nullptr;
    lightIntensitySlider = nullptr;
    showCourseCheck = nullptr;
    ownsPanel = false;
    releaseCourse();
    delete defaultCourseData;
    defaultCourseData = nullptr;
    // It may have pointed at the record just deleted or into the course released above.
    currentCourseData = nullptr;
}
