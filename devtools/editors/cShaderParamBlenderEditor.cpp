/*
 * Turns the controls of a "BLENDER" page, placed in an embedded shader parameter editor, into
 * changes to the race or demo blender. The shaders act as the working copy: a begin or end setting
 * is pushed to them, changed there through the embedded editor's sliders, and stored back when the
 * target or sub target changes or before a save. Each frame update() compares the radio buttons
 * before and after the embedded editor has run, so the setting being left is stored before the
 * next one replaces it. initialize() must come first; without an editor the methods that need one
 * do nothing or return a default.
 */
#include "devtools/editors/cShaderParamBlenderEditor.h"

#include <cstdio>
#include <cstring>

#include "course/model/cCourseModel.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"

namespace {

// Within a block (race at 13, demo at 22): the blender file, then the begin's light scattering,
// car fog, effect and toon settings, then the end's.
constexpr int32_t kBLEND_FILE = 0;
// Offsets add up as block + half + setting: with the race block at 13, the end's car fog file is
// slot 13 + 5 + 1 = 19.
constexpr int32_t kBLEND_BEGIN = 1;
constexpr int32_t kBLEND_END = 5;
constexpr int32_t kBLEND_SCATTERING = 0;
constexpr int32_t kBLEND_CAR_FOG = 1;
constexpr int32_t kBLEND_EFFECT = 2;

// "<prefix>%4d".
void relabel(cStaticGUI* label, const char* prefix, unsigned long value)
{
    if (!label)
        return;
    char text[64];
    // The value is padded to four columns, so the text keeps its width while the point runs from 0
    // to 9999.
    std::snprintf(text, sizeof text, "%s%4d", prefix, int(value));
    label->setName(text);
}

// The fallback covers both a radio that is not built yet and one with nothing selected, so the
// getters below also work before initialize().
int32_t radioValue(const cRadioButtonGUI* radio, int32_t fallback)
{
    const cRadioButtonGUI::Item* item = radio ? radio->getSelectedItem() : nullptr;
    return item ? item->value : fallback;
}

} // namespace

cShaderParamBlenderEditor::~cShaderParamBlenderEditor()
{
    // In a destructor this virtual call reaches this class's own destroy(), not an override in a
    // derived class.
    destroy();
}

// The null test has to come first, as the others read the name. Two dots in a row are refused
// wherever they stand, so "a..b" fails as well as "../a".
bool cShaderParamBlenderEditor::isSafeName(const char* name)
{
    if (!name || name[0] == '\0' || name[0] == '/')
        return false;
    return std::strstr(name, "..") == nullptr;
}

// Starts with destroy(), so a second call replaces the first editor instead of leaking it. The
// shaders are only passed on to the embedded editor, which leaves out the page of a null one.
void cShaderParamBlenderEditor::initialize(cCarShader* car, cCourseShader* course,
                                           cEffectShader* effect)
{
    destroy();
    editor = new cShaderParamEditor;
    editor->initialize(car, course, effect);
    editor->setEnableVisible(false);
    // The sliders start locked to match the NONE sub target selected below, where the blender
    // drives the shaders.
    editor->setEnableEditApplicationParams(false);
    page = new cGUIControl;
    page->initialize();
    page->setName("BLENDER");
    editor->getTabUI()->appendControl(0, page);
    // The embedded editor has already opened a page of its own, so this one has to be brought
    // forward by name.
    editor->getTabUI()->setEnableVisibleTab("BLENDER");

    guibuild::make<cStaticGUI>(page, "EDIT TARGET:", 2, 1);
    targetRadio = guibuild::make<cRadioButtonGUI>(page, "TARGET_RADIO", 3, 2);
    targetRadio->appendItem("RACE", TARGET_RACE, true);
    targetRadio->appendItem("DEMO", TARGET_DEMO, true);
    targetRadio->setSelectedItem(TARGET_RACE);
    guibuild::make<cStaticGUI>(page, "EDIT SUB TARGET:", 18, 1);
    subTargetRadio = guibuild::make<cRadioButtonGUI>(page, "SUB_TARGET_RADIO", 19, 2);
    subTargetRadio->appendItem("NONE  (enable blender)", SUB_TARGET_NONE, true);
    subTargetRadio->appendItem("BEGIN (disable blender)", SUB_TARGET_BEGIN, true);
    subTargetRadio->appendItem("END   (disable blender)", SUB_TARGET_END, true);
    subTargetRadio->setSelectedItem(SUB_TARGET_NONE);
    currentPointLabel = guibuild::make<cStaticGUI>(page, "CURRENT PATH POINT: 0", 2, 6);
    currentToBegin = guibuild::make<cButtonGUI>(page, "CURRENT TO BEGIN", 3, 7);
    currentToBegin->setSize(132, 20);
    currentToEnd = guibuild::make<cButtonGUI>(page, "CURRENT TO END", 22, 7);
    currentToEnd->setSize(132, 20);
    // Text and position are placeholders: the next line places the label, and
    // setApplicationParamToControl() writes the point.
    beginPointLabel = guibuild::make<cStaticGUI>(page, "dummy", 0, 0);
    beginPointLabel->setScreenPosition(28, 136);
    endPointLabel = guibuild::make<cStaticGUI>(page, "dummy", 0, 0);
    endPointLabel->setScreenPosition(180, 136);
    loopBlend = guibuild::make<cCheckBoxGUI>(page, "LOOP BLEND", 3, 11);
    saveButton = guibuild::make<cButtonGUI>(page, "SAVE", 2, 13);
    saveButton->setSize(36, 20);
    loadButton = guibuild::make<cButtonGUI>(page, "LOAD", 8, 13);
    loadButton->setSize(36, 20);
}

// Can be called repeatedly. Only the editor is deleted here; the page and its controls hang in the
// editor's tab, so their pointers are just dropped and must not be used afterwards.
void cShaderParamBlenderEditor::destroy()
{
    if (editor) {
        editor->destroy();
        delete editor;
    }
    editor = nullptr;
    page = nullptr;
    subTargetRadio = targetRadio = nullptr;
    currentToBegin = currentToEnd = saveButton = loadButton = nullptr;
    beginPointLabel = endPointLabel = currentPointLabel = nullptr;
    loopBlend = nullptr;
}

int32_t cShaderParamBlenderEditor::getTarget() const
{
    return radioValue(targetRadio, TARGET_RACE);
}

// A value other than BEGIN or END becomes NONE, so the cast yields only named enumerators.
cShaderParamBlenderEditor::SUB_TARGET_ID cShaderParamBlenderEditor::subTarget() const
{
    const int32_t value = radioValue(subTargetRadio, SUB_TARGET_NONE);
    return value == SUB_TARGET_BEGIN || value == SUB_TARGET_END ? SUB_TARGET_ID(value)
                                                                : SUB_TARGET_NONE;
}

bool cShaderParamBlenderEditor::isEnableShaderParamBlender() const
{
    return subTarget() == SUB_TARGET_NONE;
}

// Joins two sources: the flag set by a target change or a load, which stays up until a caller
// passes clear, and the embedded editor's update button, which clear does not touch. The result is
// taken before clearing, so the clearing caller still sees it.
bool cShaderParamBlenderEditor::isUpdatedCarShaderParam(bool clear)
{
    const bool updated = carParamsUpdated || (editor && editor->isOnReleasedUpdate());
    if (clear)
        carParamsUpdated = false;
    return updated;
}

cTabGUI* cShaderParamBlenderEditor::getTabUI() const
{
    return editor ? editor->getTabUI() : nullptr;
}

bool cShaderParamBlenderEditor::isVisible() const
{
    return editor && editor->isVisible();
}

void cShaderParamBlenderEditor::setEnableVisible(bool show)
{
    if (editor)
        editor->setEnableVisible(show);
}

void cShaderParamBlenderEditor::putMessage(_sFix::FIX_COLOR_TYPE colour, const char* format, ...)
{
    if (!editor)
        return;
    va_list args;
    va_start(args, format);
    editor->putMessageDirectly(colour, format, args);
    va_end(args);
}

// Stores the current setting in the part of the blender that sub names. Call it before anything
// else is pushed to the shaders, or the edits made there are lost.
void cShaderParamBlenderEditor::setCurrentToBlender(cShaderParamBlender* blender, SUB_TARGET_ID sub)
{
    if (!blender)
        return;
    switch (sub) {
    case SUB_TARGET_NONE:
        blender->storeCurrentToFixedSetting();
        break;
    case SUB_TARGET_BEGIN:
        blender->storeCurrentToBegin();
        putMessage(_sFix::FIX_COLOR_WHITE, "set current setting to begin");
        break;
    case SUB_TARGET_END:
        blender->storeCurrentToEnd();
        putMessage(_sFix::FIX_COLOR_WHITE, "set current setting to end");
        break;
    }
}

void cShaderParamBlenderEditor::setSubTarget(cShaderParamBlender* blender, SUB_TARGET_ID sub,
                                             COURSE_TIME time)
{
    if (!editor)
        return;
    // With no single setting to edit, control goes back to the automatic blend and the sliders are
    // locked.
    if (sub == SUB_TARGET_NONE || !blender) {
        blenderEnabled = true;
        editor->setEnableEditApplicationParams(false);
        return;
    }
    blenderEnabled = false;
    // The weight counts towards the begin: 1 gives the begin setting alone, 0 the end setting
    // alone.
    blender->updateDirectly(sub == SUB_TARGET_BEGIN ? 1.0f : 0.0f);
    blender->setParamToShader(time == 0, true);
    // The sliders are filled from the shaders, so this follows setParamToShader(). It also
    // precedes unlocking, because an unlocked editor writes its sliders to the shaders each frame
    // and would put the old values back.
    editor->setParamToUI();
    editor->setEnableEditApplicationParams(true);
}

void cShaderParamBlenderEditor::setApplicationParamToControl(const cShaderParamBlender* blender,
                                                             unsigned long pathPoint)
{
    if (!editor || !blender)
        return;
    editor->setParamToUI();
    relabel(beginPointLabel, "BEGIN POINT:", blender->getBeginPathPoint());
    relabel(endPointLabel, "END POINT:  ", blender->getEndPathPoint());
    relabel(currentPointLabel, "CURRENT PATH POINT: ", pathPoint);
    // Needed whenever the blender changes: update() copies the check box into the blender each
    // frame, so a stale box would overwrite the new blender's flag.
    loopBlend->setCheck(blender->isEnableLoopBlend());
}

void cShaderParamBlenderEditor::update(cShaderParamBlender* race, cShaderParamBlender* demo,
                                       unsigned long pathPoint, COURSE_TIME time,
                                       const cCourseModelSet* info)
{
    if (!editor)
        return;
    // Target and sub target are read before editor->update(), which can move the radio buttons;
    // afterwards the setting being left could no longer be told.
    cShaderParamBlender* previous = getTarget() == TARGET_DEMO ? demo : race;
    const SUB_TARGET_ID previousSub = subTarget();
    editor->update();
    cShaderParamBlender* blender = getTarget() == TARGET_DEMO ? demo : race;
    const SUB_TARGET_ID sub = subTarget();
    // Holds for one frame: it is raised again only by a target change in this same call.
    targetChanged = false;
    // Selecting the button that was already active changes nothing, hence the comparison as well
    // as the event.
    if (targetRadio->isOnSelected() && blender != previous) {
        // The old blender takes its edits first, since setSubTarget() may overwrite the shaders
        // with the new blender's setting.
        setCurrentToBlender(previous, previousSub);
        setSubTarget(blender, sub, time);
        setApplicationParamToControl(blender, pathPoint);
        targetChanged = true;
        carParamsUpdated = true;
    }
    if (subTargetRadio->isOnSelected() && sub != previousSub) {
        setCurrentToBlender(previous, previousSub);
        setSubTarget(blender, sub, time);
    }
    if (blender && currentToBegin->isOnReleased()) {
        blender->setBeginPathPoint(pathPoint);
        setApplicationParamToControl(blender, pathPoint);
    }
    if (blender && currentToEnd->isOnReleased()) {
        blender->setEndPathPoint(pathPoint);
        setApplicationParamToControl(blender, pathPoint);
    }
    relabel(currentPointLabel, "CURRENT PATH POINT: ", pathPoint);
    if (blender)
        blender->setEnableLoopBlend(loopBlend->isChecked());
    // Both blenders are required because a save writes both, whichever is being edited.
    if (info && race && demo && saveButton->isOnReleased()) {
        // Edits not yet stored go into the blender first, or the files would miss them. save()
        // then runs both halves through the shaders, so setSubTarget() puts a begin or end under
        // edit back.
        setCurrentToBlender(blender, sub);
        save(race, demo, *info);
        setSubTarget(blender, sub, time);
    }
    if (info && race && demo && loadButton->isOnReleased()) {
        load(race, demo, *info);
        // Brings the loop check box in line with the loaded blender before the next frame copies
        // the box back.
        setApplicationParamToControl(blender, pathPoint);
        carParamsUpdated = true;
        setSubTarget(blender, sub, time);
    }
}

// The renderer's save calls take no blender, so each half is first pushed to the shaders. The
// shaders are left holding the end setting, and the caller has to restore what was shown. Without
// a renderer nothing is written.
bool cShaderParamBlenderEditor::saveSettings(cShaderParamBlender* blender,
                                             const cCourseModelSet& info, int32_t block)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return false;
    bool all = true;
    for (const int32_t half : {kBLEND_BEGIN, kBLEND_END}) {
        blender->updateDirectly(half == kBLEND_BEGIN ? 1.0f : 0.0f);
        blender->setParamToShader(true, true);
        const char* scattering = info.files[block + half + kBLEND_SCATTERING];
        const char* fog = info.files[block + half + kBLEND_CAR_FOG];
        const char* effect = info.files[block + half + kBLEND_EFFECT];
        // The call stands left of "&& all" so that it runs even after an earlier failure; the
        // other way round, a failed fog file would keep the effect file from being written.
        all = (isSafeName(scattering) && renderer->saveLightScatteringSetting(scattering)) && all;
        all = (isSafeName(fog) && renderer->saveCarFogSetting(fog)) && all;
        all = (isSafeName(effect) && renderer->saveEffectShaderSetting(effect)) && all;
    }
    return all;
}

bool cShaderParamBlenderEditor::loadSettings(cShaderParamBlender* blender,
                                             const cCourseModelSet& info, int32_t block)
{
    cRenderer* renderer = cRenderer::_pInstance;
    if (!renderer)
        return false;
    bool all = true;
    for (const int32_t half : {kBLEND_BEGIN, kBLEND_END}) {
        const char* scattering = info.files[block + half + kBLEND_SCATTERING];
        const char* fog = info.files[block + half + kBLEND_CAR_FOG];
        const char* effect = info.files[block + half + kBLEND_EFFECT];
        all = (isSafeName(scattering) && renderer->loadLightScatteringSetting(scattering)) && all;
        all = (isSafeName(fog) && renderer->loadCarFogSetting(fog)) && all;
        all = (isSafeName(effect) && renderer->loadEffectShaderSetting(effect)) && all;
        // Each half is stored before the next one loads, because both pass through the same
        // current settings.
        if (half == kBLEND_BEGIN)
            blender->storeCurrentToBegin();
        else
            blender->storeCurrentToEnd();
    }
    return all;
}

// Race goes first, and the first failure ends the save: if the race files fail, no demo file is
// written. Each blender's own file comes before its settings.
void cShaderParamBlenderEditor::save(cShaderParamBlender* race, cShaderParamBlender* demo,
                                     const cCourseModelSet& info)
{
    const struct
    {
        cShaderParamBlender* blender;
        int32_t block;
        const char* name;
    } kinds[] = {{race, cCourseModel::kSLOT_RACE_BLENDER, "RACE"},
                 {demo, cCourseModel::kSLOT_DEMO_BLENDER, "DEMO"}};
    for (const auto& kind : kinds) {
        const char* file = info.files[kind.block + kBLEND_FILE];
        if (!isSafeName(file) || !kind.blender->serialize(file)) {
            putMessage(_sFix::FIX_COLOR_TYPE(1), "failed to save %.200s", file);
            return;
        }
        if (!saveSettings(kind.blender, info, kind.block)) {
            putMessage(_sFix::FIX_COLOR_TYPE(1), "failed to save %s shader setting", kind.name);
            return;
        }
        // Messages replace one another, so after a full success the demo's is the one left
        // showing.
        putMessage(_sFix::FIX_COLOR_WHITE, "save all setting");
    }
}

// Stops at the first failure, so when a demo file fails the race blender already holds its loaded
// values.
void cShaderParamBlenderEditor::load(cShaderParamBlender* race, cShaderParamBlender* demo,
                                     const cCourseModelSet& info)
{
    const struct
    {
        cShaderParamBlender* blender;
        int32_t block;
        const char* name;
    } kinds[] = {{race, cCourseModel::kSLOT_RACE_BLENDER, "RACE"},
                 {demo, cCourseModel::kSLOT_DEMO_BLENDER, "DEMO"}};
    for (const auto& kind : kinds) {
        const char* file = info.files[kind.block + kBLEND_FILE];
        if (!isSafeName(file) || !kind.blender->deserialize(file)) {
            putMessage(_sFix::FIX_COLOR_TYPE(1), "failed to load %.200s", file);
            return;
        }
        if (!loadSettings(kind.blender, info, kind.block)) {
            putMessage(_sFix::FIX_COLOR_TYPE(1), "failed to load %s shader setting", kind.name);
            return;
        }
        putMessage(_sFix::FIX_COLOR_WHITE, "load all setting");
    }
}

void cShaderParamBlenderEditor::draw(_sSceneManager* manager)
{
    if (editor)
        editor->draw(manager);
}
