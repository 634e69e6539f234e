/*
 * Reads two setting files into a scene table and a sequence table, mounts the cut-scene archive as
 * a file volume, and holds the textures, font and rain-drop shape the cut scenes share. State is
 * static: initialize fills the tables and terminate frees them, with the scene table built first
 * because sequences store indexes into it. Shared resources are counted apart from that, loaded by
 * the first loadCommonResource and freed by the matching last unloadCommonResource, from paths the
 * profile supplied. The rest turns handles and names into paths, textures and ground heights, and
 * works out and draws the black bars above and below the picture.
 */
#include "media/cutscene/cDemoDatabase.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/TextHelpers.h"
#include "app/base/cFileUtil.h"
#include "app/base/cSettingFile.h"
#include "app/cPrimitive.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/X11proc.h"
#include "filesystem/ostrel/FileManager.h"
#include "filesystem/ostrel/VolumeXAF.h"
#include "media/cutscene/cDemoBalloon.h"
#include "media/cutscene/cDemoScenario.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "text/Database.h"
#include "text/sFont.h"
#include "text/sFontDatabase.h"
#include "text/sFontManager.h"

const char* cDemoDatabase::demoProfileName = "./data/DEMO/DEMO_DATA.ini";
const char* cDemoDatabase::demoSequenceName = "./data/DEMO/DEMO_SEQ.ini";
const char* cDemoDatabase::demoArchiveName = "./data/DEMO/DEMO.xaf";
char cDemoDatabase::demoPath[kPATH_BYTES];
char cDemoDatabase::balloonTexEfoName[kPATH_BYTES];
char cDemoDatabase::balloonFontRfoName[kPATH_BYTES];
char cDemoDatabase::extraModelPathName[kPATH_BYTES];
char cDemoDatabase::voicePathName[kPATH_BYTES];
char cDemoDatabase::bgmsePathName[kPATH_BYTES];
char cDemoDatabase::rainDrapEfoName[kPATH_BYTES];
char cDemoDatabase::vsRivalTexEfoName[kPATH_BYTES];
char cDemoDatabase::vsRivalTexEfoNameEng[kPATH_BYTES];
char cDemoDatabase::shuchuEfoName[kPATH_BYTES];
cDemoDatabase::SCENEINFO* cDemoDatabase::pScnInfoTbl = nullptr;
int32_t cDemoDatabase::nbScnInfo = 0;
cDemoDatabase::SEQINFO* cDemoDatabase::pSeqInfoTbl = nullptr;
int32_t cDemoDatabase::nbSeqInfo = 0;
// One buffer shared by every buildScenePath call, so a returned path holds only until the next
// call.
char cDemoDatabase::sceneInfoNameBuf[kSCENE_PATH_BYTES];
// Number of outstanding loadCommonResource calls; the shared resources exist while it is above
// zero.
int32_t cDemoDatabase::loadCount = 0;
_sSerial::_sSceneDatabase* cDemoDatabase::pSdbBlnTex = nullptr;
std::map<std::string, _sSerial::_sTexture*>* cDemoDatabase::pBlnTexMap = nullptr;
float cDemoDatabase::sceneLight[3];
// Balloon colour by time of day x 2 + weather: the same pale yellow in every light.
const uint32_t cDemoDatabase::balloonColorTbl[4] = {0xFFFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFF0u,
                                                    0xFFFFFFF0u};
// Stays opaque white until loadCommonResource picks an entry of the table above.
uint32_t cDemoDatabase::balloonColor = 0xFFFFFFFFu;
int32_t cDemoDatabase::courseIndex = 0;
int32_t cDemoDatabase::courseTime = 0;
int32_t cDemoDatabase::courseWeather = 0;
_sSerial::_sSceneDatabase* cDemoDatabase::pSdbRainDrop = nullptr;
_sSerial::_sSceneDatabase* cDemoDatabase::pSdbVsRivalTex = nullptr;
_sSerial::_sTexture* cDemoDatabase::pTexVsRival = nullptr;
_sSerial::_sSceneDatabase* cDemoDatabase::pSdbShuchu = nullptr;
_sSerial::_sTexture* cDemoDatabase::pTexShuchu = nullptr;
ostrel::VolumeXAF* cDemoDatabase::pXafVolume = nullptr;
uint32_t cDemoDatabase::flags = 0;
// Height of one black bar in target pixels; computeTrimLine scales it from the base width.
float cDemoDatabase::trimLineWidth = kTRIM_LINE_WIDTH_BASE;
uint16_t cDemoDatabase::maxGlyphWidth = 0;
_sFontManager* cDemoDatabase::fontMan = nullptr;
_sFontDatabase* cDemoDatabase::fontDb = nullptr;
_sFont* cDemoDatabase::font = nullptr;
// Starting value only: computeTrimLine replaces it with the width over the height left between the
// bars, whenever that height is positive.
float cDemoDatabase::screenAspectRatio = 1.7708334f;
float cDemoDatabase::trimTargetW = 0.0f;
float cDemoDatabase::trimTargetH = 0.0f;
// Runs parallel to groundHeightTbl: an entry's position here is its index there, so both tables
// must change together. "Tervo" is index 1 and gives 716.5.
const char* const cDemoDatabase::courseNameTbl[kCOURSE_COUNT] = {
    "BorunLake", "Tervo", "Ondra", "Borun", "Wenrozaka", "Karvelo"};
const float cDemoDatabase::groundHeightTbl[kCOURSE_COUNT] = {0.01f,  716.5f,  455.29f,
                                                             1130.0f, 1290.0f, 280.3f};

namespace {

// Lies between the cut's fade at 0.99975 and its balloons at 0.9999. The smaller depth covers the
// larger within sort group 1, so the bars hide balloon parts that reach into them and the fade
// still covers the bars.
constexpr float kTRIM_DEPTH = 0.9998f;

// A profile value into its 128-byte field; a longer value is refused whole (a cut path would
// name another file) and leaves the field empty.
void copyValue(char (&field)[cDemoDatabase::kPATH_BYTES], const char* key, const char* value)
{
    // The search stops at the field size, so a value of 127 characters still fits with its
    // terminator and one of 128 is refused.
    const size_t length = strnlen(value, cDemoDatabase::kPATH_BYTES);
    if (length >= cDemoDatabase::kPATH_BYTES) {
        nuvo::Platform::printf("[cDemoDatabase] %s longer than %u characters: ignored\n", key,
                               unsigned(cDemoDatabase::kPATH_BYTES - 1));
        field[0] = '\0';
        return;
    }
    // The extra byte copies the terminator, which the length check above has left room for.
    std::memcpy(field, value, length + 1);
}

// The "Common" keys and their fields, compared without regard to case.
struct CommonKey
{
    const char* key;
    // Must point at a buffer of exactly kPATH_BYTES: readCommon casts it back to an array of that
    // size, and a shorter one would be overrun.
    char* field;
};

const CommonKey kCOMMON_KEYS[] = {
    {"DemoPath", cDemoDatabase::demoPath},
    {"BalloonTexture", cDemoDatabase::balloonTexEfoName},
    {"BalloonFont", cDemoDatabase::balloonFontRfoName},
    {"ExtraModelPath", cDemoDatabase::extraModelPathName},
    {"VoicePath", cDemoDatabase::voicePathName},
    {"BGMSEPath", cDemoDatabase::bgmsePathName},
    {"RainDropPath", cDemoDatabase::rainDrapEfoName},
    {"VSRivalTexture", cDemoDatabase::vsRivalTexEfoName},
    {"VSRivalTextureEng", cDemoDatabase::vsRivalTexEfoNameEng},
    {"ShuchuTexture", cDemoDatabase::shuchuEfoName},
};

// Keys that match nothing are passed over, and when a key is repeated the later value overwrites
// the earlier one.
void readCommon(const SETTING_ENTRY& section)
{
    for (const settingKeyData* entry = section.first; entry != section.end; ++entry) {
        if (strcasecmp(entry->key, "BalloonActive") == 0) {
            // Base from the prefix: decimal, 0 octal, 0x hexadecimal.
            const long value = std::strtol(entry->value, nullptr, 0);
            // The flag is stored inverted, so a profile without this key leaves balloons on after
            // initialize has zeroed the flags. Text that is not a number parses as 0 and turns
            // them off.
            if (value != 0)
                cDemoDatabase::flags &= ~cDemoDatabase::kFLAG_BALLOON_OFF;
            else
                cDemoDatabase::flags |= cDemoDatabase::kFLAG_BALLOON_OFF;
            continue;
        }
        for (const CommonKey& common : kCOMMON_KEYS) {
            if (strcasecmp(entry->key, common.key) == 0)
                copyValue(*reinterpret_cast<char(*)[cDemoDatabase::kPATH_BYTES]>(common.field),
                          common.key, entry->value);
        }
    }
}

// Run before each profile is read, so a key missing from the new file ends up empty instead of
// keeping the path of the previous one.
void clearCommonPaths()
{
    for (const CommonKey& common : kCOMMON_KEYS)
        common.field[0] = '\0';
}

// Drops everything from the last '.'.
std::string stem(const char* name)
{
    std::string text = name != nullptr ? name : "";
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.erase(dot);
    return text;
}

// An empty path returns null without a message, as the profile may leave a resource out; a path
// that fails to load is reported. Callers go on with null in both cases.
_sSerial::_sSceneDatabase* loadDatabase(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    _sSerial::_sSceneDatabase* database = cFileUtil::createSceneDatabaseFromFile(path);
    if (database == nullptr) {
        nuvo::Platform::printf("[cDemoDatabase] %s not loaded\n", path);
        return nullptr;
    }
    database->deleteTextureFile();
    return database;
}

// The rain drop's states draw with the plain alpha-blended shaders while the drop is loaded.
void bindRainDrop(_sSerial::_sSceneDatabase* database, bool bind)
{
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (int32_t i = 0; database != nullptr && i < database->getStateNumber(); ++i) {
        _sSerial::_sState* state = database->getState(i);
        if (state == nullptr)
            continue;
        if (!bind) {
            if (groups != nullptr)
                groups->detachShaderGroup(state);
            continue;
        }
        // One filled texture slot is enough to choose the textured shader; a state with all slots
        // null gets the untextured one.
        bool textured = false;
        for (int32_t t = 0; t < state->texture.getSize(); ++t)
            textured = textured || state->texture[t] != nullptr;
        state->shaderName.set(textured ? "cstmPT_A" : "cstmP_A");
        if (groups != nullptr)
            groups->attachShaderGroup(state, nullptr);
    }
}

// The result still belongs to the database, so a stored copy has to be cleared when that database
// is destroyed.
_sSerial::_sTexture* firstTexture(const _sSerial::_sSceneDatabase* database)
{
    return database != nullptr && database->getTextureNumber() > 0 ? database->getTexture(0)
                                                                   : nullptr;
}

// The balloon font's vertical metrics at scale 1; false for a glyph the font lacks.
bool balloonGlyphMetrics(uint16_t code, cDemoGlyphMetrics* out)
{
    _sFont* font = cDemoDatabase::font;
    if (font == nullptr || cDemoDatabase::fontDb == nullptr
        || cDemoDatabase::fontDb->pDatabase == nullptr
        || cDemoDatabase::fontDb->pDatabase->getGlyphByUNICODE(code) == nullptr)
        return false;
    // The font object is shared with drawing, so its scale is saved, forced to 1 for the
    // measurement and put back. A return added between here and the restore would leave later text
    // at the wrong size.
    const float sx = font->fScaleX, sy = font->fScaleY;
    font->fScaleX = font->fScaleY = 1.0f;
    _sSerial::_sVector2d offset(0.0f, 0.0f), size(0.0f, 0.0f);
    font->getCharLocateInfo(code, offset, size);
    *out = cDemoGlyphMetrics{size.x, size.y, offset.x, offset.y, font->getNextCharOffset(code)};
    font->fScaleX = sx;
    font->fScaleY = sy;
    return true;
}

// The three static pointers and the metrics hook are set only at the very end, so a failed load
// leaves them unset. It does not free an earlier font; the load count in loadCommonResource keeps
// it from running twice in a row.
void loadBalloonFont(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return;
    auto* database = new _sFontDatabase;
    if (!database->createFromFile(path, 0) || database->pTextureDatabase == nullptr) {
        nuvo::Platform::printf("[cDemoDatabase] balloon font %s not loaded\n", path);
        database->destroy();
        delete database;
        return;
    }
    _sSerial::_sSceneDatabase* pages = database->pTextureDatabase;
    for (int32_t i = 0; i < pages->getTextureNumber(); ++i) {
        _sSerial::_sTexture* texture = pages->getTexture(i);
        if (texture == nullptr)
            continue;
        texture->minFilter = texture->magFilter = texture->mipFilter = 1;
        texture->resetParameter = 1;
    }
    cDemoDatabase::maxGlyphWidth = database->pDatabase->max_glyph_w;
    auto* manager = new _sFontManager;
    manager->initialize(1, 512);
    // The database goes into slot 0, the slot the font is told to use below.
    manager->setDatabase(0, database, _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER));
    // The balloon text is put as UCS-2 codes, so the shared byte-text encoding is left alone
    // for the layouts' texts.
    auto* font = new _sFont;
    font->pFontManager = manager;
    font->ulSlot = 0;
    font->bVertical = true;
    // The same depth as the cut's kBALLOON_DEPTH; the two have to stay in step.
    font->fZ = 0.9999f;
    font->fScaleX = font->fScaleY = 1.0f;
    for (uint32_t& colour : font->aColor)
        colour = 0xFF000000u;
    cDemoDatabase::fontDb = database;
    cDemoDatabase::fontMan = manager;
    cDemoDatabase::font = font;
    cDemoBalloon::glyphMetrics = &balloonGlyphMetrics;
}

void unloadBalloonFont()
{
    // The hook goes first because it reads the font about to be deleted, and only if it is still
    // this one, so a function installed by other code stays in place. Then the font, the manager
    // it points to and the database the manager uses are freed, in reverse order of their
    // creation.
    if (cDemoBalloon::glyphMetrics == &balloonGlyphMetrics)
        cDemoBalloon::glyphMetrics = nullptr;
    delete cDemoDatabase::font;
    cDemoDatabase::font = nullptr;
    if (cDemoDatabase::fontMan != nullptr)
        cDemoDatabase::fontMan->terminate();
    delete cDemoDatabase::fontMan;
    cDemoDatabase::fontMan = nullptr;
    if (cDemoDatabase::fontDb != nullptr)
        cDemoDatabase::fontDb->destroy();
    delete cDemoDatabase::fontDb;
    cDemoDatabase::fontDb = nullptr;
}

// Takes the pointer by reference so that the caller's copy becomes null too, which makes a second
// call harmless.
void destroyDatabase(_sSerial::_sSceneDatabase*& database)
{
    if (database != nullptr)
        database->destroy();
    database = nullptr;
}

} // namespace

bool cDemoDatabase::initialize()
{
    // Has to come before loadProfile, which may set the balloon flag; clearing afterwards would
    // lose that setting.
    flags = 0;
    loadProfile();
    // Has to follow loadProfile: each scene name is turned into an index of the scene table while
    // the sequences are read.
    loadSequence();
    delete pBlnTexMap;
    pBlnTexMap = new std::map<std::string, _sSerial::_sTexture*>;
    // A target height of 0 selects the window's own size, with the bars at their base width.
    computeTrimLine(0.0f, 0.0f, float(g_ScreenWidth), float(g_ScreenHeight));
    if (isLanguageEnglish())
        flags |= kFLAG_ENGLISH;
    else
        flags &= ~kFLAG_ENGLISH;
    // The race's rival lines look cars and stages up in the scenario tables from now on.
    cDemoScenario::installHooks();

    ostrel::FileManager* manager = ostrel::FileManager::_pInstance;
    // By this point the tables, the texture map and the scenario hooks are already set up, so
    // terminate is still needed to release them after a false return.
    if (manager == nullptr)
        return false;
    pXafVolume = ostrel::VolumeXAF::create();
    if (pXafVolume == nullptr)
        return false;
    // A missing archive still gets its volume: the cut-scene files then fail where they are
    // opened, and the talk plays without them.
    if (!pXafVolume->open(demoArchiveName, kSECTOR_BYTES))
        nuvo::Platform::printf("[cDemoDatabase] %s not opened\n", demoArchiveName);
    const bool registered = manager->registerVolume(pXafVolume, kVOLUME_NAME);
    if (!registered) {
        pXafVolume->close();
        // Destroying the volume here and clearing the pointer tells terminate that there is
        // nothing to unregister.
        ostrel::VolumeXAF::destroy(pXafVolume);
        pXafVolume = nullptr;
    }
    return registered;
}

void cDemoDatabase::terminate()
{
    cDemoScenario::removeHooks();
    unloadProfile();
    unloadSequence();
    delete pBlnTexMap;
    pBlnTexMap = nullptr;
    flags = 0;
    if (pXafVolume != nullptr) {
        // The volume leaves the file manager before it is closed and destroyed, so the manager is
        // not left holding a dead pointer.
        if (ostrel::FileManager::_pInstance != nullptr)
            ostrel::FileManager::_pInstance->unregisterVolume(kVOLUME_NAME);
        pXafVolume->close();
        ostrel::VolumeXAF::destroy(pXafVolume);
        pXafVolume = nullptr;
    }
}

void cDemoDatabase::loadProfile()
{
    cSettingFile file;
    file.load(demoProfileName);
    loadProfile(file);
}

// Two passes over the categories: the first counts the scenes to size the table, the second fills
// it. With the sections Common, A and B the count is 2, A gets handle 0 and B handle 1. Handles
// are plain table positions, so loading another profile can renumber them and the sequences then
// have to be read again.
void cDemoDatabase::loadProfile(cSettingFile& file)
{
    unloadProfile();
    clearCommonPaths();
    file.countCategories();
    int32_t scenes = 0;
    for (SETTING_ENTRY* walk = file.openFirstCategory(); walk != nullptr;
         walk = file.openNextCategory(walk)) {
        // The section name is read from the first entry, so a category without entries must be
        // ruled out before looking at it. Both passes need the same test, or the count and the
        // fill would disagree.
        if (walk->first != walk->end && strcasecmp(walk->first->section, "Common") != 0)
            ++scenes;
    }
    pScnInfoTbl = scenes > 0 ? new SCENEINFO[size_t(scenes)] : nullptr;
    for (SETTING_ENTRY* walk = file.openFirstCategory(); walk != nullptr;
         walk = file.openNextCategory(walk)) {
        if (walk->first == walk->end)
            continue;
        if (strcasecmp(walk->first->section, "Common") == 0) {
            readCommon(*walk);
            continue;
        }
        // Keeps the fill inside the table that was sized by the first pass.
        if (nbScnInfo >= scenes)
            continue;
        SCENEINFO& scene = pScnInfoTbl[nbScnInfo++];
        // Zeroed fields read as empty strings, so a scene without one of the keys below has an
        // empty value there.
        std::memset(&scene, 0, sizeof(scene));
        copyValue(scene.name, "scene name", walk->first->section);
        for (const settingKeyData* entry = walk->first; entry != walk->end; ++entry) {
            if (strcasecmp(entry->key, "Dir") == 0)
                copyValue(scene.dir, "Dir", entry->value);
            else if (strcasecmp(entry->key, "Content") == 0)
                copyValue(scene.content, "Content", entry->value);
            else if (strcasecmp(entry->key, "Balloon") == 0)
                copyValue(scene.balloon, "Balloon", entry->value);
        }
    }
}

void cDemoDatabase::unloadProfile()
{
    delete[] pScnInfoTbl;
    pScnInfoTbl = nullptr;
    nbScnInfo = 0;
}

void cDemoDatabase::loadSequence()
{
    cSettingFile file;
    file.load(demoSequenceName);
    loadSequence(file);
}

// Also counts first and fills second, but every section with entries is a sequence here; there is
// no Common section.
void cDemoDatabase::loadSequence(cSettingFile& file)
{
    unloadSequence();
    int32_t sections = 0;
    for (SETTING_ENTRY* walk = file.openFirstCategory(); walk != nullptr;
         walk = file.openNextCategory(walk)) {
        if (walk->first != walk->end)
            ++sections;
    }
    if (sections == 0)
        return;
    pSeqInfoTbl = new SEQINFO[size_t(sections)];
    for (SETTING_ENTRY* walk = file.openFirstCategory(); walk != nullptr;
         walk = file.openNextCategory(walk)) {
        if (walk->first == walk->end || nbSeqInfo >= sections)
            continue;
        SEQINFO& sequence = pSeqInfoTbl[nbSeqInfo++];
        std::memset(&sequence, 0, sizeof(sequence));
        copyValue(sequence.name, "sequence name", walk->first->section);
        const int32_t keys = int32_t(walk->end - walk->first);
        // Sized by all keys of the section, which is an upper limit for its scenes. With three
        // keys, one of them naming an unknown scene, the array has room for three and nbScn ends
        // at 2.
        sequence.pScnHandles = new int32_t[size_t(keys)];
        // The reader's sort is stable, so repeated "Scene" keys stay in file order.
        for (const settingKeyData* entry = walk->first; entry != walk->end; ++entry) {
            if (strcasecmp(entry->key, "Scene") != 0)
                continue;
            // An unknown scene name is dropped without a message and the following scenes close
            // up, so a position in the list need not match the position of the key in the file.
            const int32_t handle = getSceneInfoHandle(entry->value);
            if (handle >= 0)
                sequence.pScnHandles[sequence.nbScn++] = handle;
        }
    }
}

void cDemoDatabase::unloadSequence()
{
    // The handle arrays are owned by the entries and must go before the table that points to them.
    for (int32_t i = 0; i < nbSeqInfo; ++i)
        delete[] pSeqInfoTbl[i].pScnHandles;
    delete[] pSeqInfoTbl;
    pSeqInfoTbl = nullptr;
    nbSeqInfo = 0;
}

// Compares with regard to case, unlike the section and key tests of the loader, so a "Scene" value
// must match its section name exactly. Of two scenes with the same name the first is found; -1
// means none or a null name.
int32_t cDemoDatabase::getSceneInfoHandle(const char* name)
{
    for (int32_t i = 0; name != nullptr && i < nbScnInfo; ++i) {
        if (std::strcmp(pScnInfoTbl[i].name, name) == 0)
            return i;
    }
    return -1;
}

int32_t cDemoDatabase::getSequenceInfoHandle(const char* name)
{
    for (int32_t i = 0; name != nullptr && i < nbSeqInfo; ++i) {
        if (std::strcmp(pSeqInfoTbl[i].name, name) == 0)
            return i;
    }
    return -1;
}

// Ignores case. An unknown or null name gives -1, which no entry can be confused with, the lowest
// height in the table being 0.01.
float cDemoDatabase::getGroundHeight(const char* courseName)
{
    for (int32_t i = 0; courseName != nullptr && i < kCOURSE_COUNT; ++i) {
        if (strcasecmp(courseNameTbl[i], courseName) == 0)
            return groundHeightTbl[i];
    }
    return -1.0f;
}

float cDemoDatabase::getGroundHeight(int32_t index)
{
    return index >= 0 && index < kCOURSE_COUNT ? groundHeightTbl[index] : -1.0f;
}

// Joins the parts with '/' and terminates the result, or returns false with an empty string when
// it does not fit. A null part counts as empty but keeps its separator, so "a", null, "c" gives
// "a//c".
bool cDemoDatabase::joinPath(char* out, size_t outBytes, const char* const* parts, int count)
{
    size_t used = 0;
    for (int i = 0; i < count; ++i) {
        const char* part = parts[i] != nullptr ? parts[i] : "";
        const size_t length = std::strlen(part);
        const size_t needed = length + (i > 0 ? 1 : 0);
        // The equal case fails because one byte is kept for the terminator. "a", "b" and "c" make
        // the five characters "a/b/c", which fit in 6 bytes but not in 5.
        if (used + needed >= outBytes) {
            if (outBytes > 0)
                out[0] = '\0';
            return false;
        }
        if (i > 0)
            out[used++] = '/';
        std::memcpy(out + used, part, length);
        used += length;
    }
    if (outBytes > 0)
        out[used] = '\0';
    return outBytes > 0;
}

// Builds demo path, scene folder and leaf into the shared buffer. Returns null for a handle
// outside the scene table or a path too long for the buffer, so callers have to test the result.
const char* cDemoDatabase::buildScenePath(int32_t handle, const char* leaf)
{
    if (handle < 0 || handle >= nbScnInfo)
        return nullptr;
    const char* parts[] = {demoPath, pScnInfoTbl[handle].dir, leaf};
    return joinPath(sceneInfoNameBuf, sizeof(sceneInfoNameBuf), parts, 3) ? sceneInfoNameBuf
                                                                          : nullptr;
}

// The bars keep the same share of the height at any render size: for a window 720 high and a
// target 360 high the factor is 0.5, giving half the base width. Without a positive target and
// window height the window size is used unscaled.
void cDemoDatabase::computeTrimLine(float targetW, float targetH, float windowW, float windowH)
{
    const bool target = targetH > 0.0f && windowH > 0.0f;
    trimTargetW = target ? targetW : windowW;
    trimTargetH = target ? targetH : windowH;
    trimLineWidth = target ? targetH / windowH * kTRIM_LINE_WIDTH_BASE : kTRIM_LINE_WIDTH_BASE;
    const float picture = trimTargetH - 2.0f * trimLineWidth;
    // When the bars would take up the whole height, the previous ratio is kept, which avoids
    // dividing by zero or storing a negative ratio.
    if (picture > 0.0f)
        screenAspectRatio = trimTargetW / picture;
}

void cDemoDatabase::drawTrimLine()
{
    _sSceneManager* manager = _sSceneManager::get(kSCREEN_MANAGER);
    if (cPrimitive::pInstance == nullptr || manager == nullptr)
        return;
    const float w = trimTargetW;
    const float h = trimTargetH;
    // Each bar is left, top, right, bottom in target pixels: one from the top edge down, one
    // ending at the bottom edge.
    const float bars[2][4] = {{0.0f, 0.0f, w, trimLineWidth}, {0.0f, h - trimLineWidth, w, h}};
    for (const auto& bar : bars) {
        cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
        cPrimitive::setSortGroup(1);
        cPrimitive::setColor(_sSerial::_sColor8(0, 0, 0, 255));
        cPrimitive::setRectangle(bar[0], bar[1], bar[2], bar[3], kTRIM_DEPTH);
        cPrimitive::end(manager);
    }
}

void cDemoDatabase::addBalloonTexture(const char* name, _sSerial::_sTexture* texture)
{
    if (pBlnTexMap == nullptr)
        return;
    // emplace keeps an existing entry, so of two textures whose names differ only after the last
    // dot the first one added wins. The map stores the pointer without owning the texture.
    pBlnTexMap->emplace(stem(name), texture);
}

_sSerial::_sTexture* cDemoDatabase::getBalloonTextureByName(const char* name)
{
    if (pBlnTexMap == nullptr || name == nullptr)
        return nullptr;
    const auto found = pBlnTexMap->find(stem(name));
    return found != pBlnTexMap->end() ? found->second : nullptr;
}

void cDemoDatabase::loadCommonResource()
{
    // Only the first call loads; later ones just raise the count. A change of language, course
    // time or weather therefore shows up here only after the last user has unloaded and the
    // resources are loaded again.
    if (loadCount == 0) {
        pSdbBlnTex = loadDatabase(balloonTexEfoName);
        if (pBlnTexMap != nullptr)
            pBlnTexMap->clear();
        for (int32_t i = 0; pSdbBlnTex != nullptr && i < pSdbBlnTex->getTextureNumber(); ++i) {
            _sSerial::_sTexture* texture = pSdbBlnTex->getTexture(i);
            if (texture != nullptr)
                addBalloonTexture(texture->name.getText(), texture);
        }
        // Time and weather are each 0 or 1, so time 1 with weather 0 gives index 2. Any other
        // value would index outside the table, and leaves the colour as it was.
        if (courseTime >= 0 && courseTime <= 1 && courseWeather >= 0 && courseWeather <= 1)
            balloonColor = balloonColorTbl[courseTime * 2 + courseWeather];
        loadBalloonFont(balloonFontRfoName);
        pSdbRainDrop = loadDatabase(rainDrapEfoName);
        bindRainDrop(pSdbRainDrop, true);
        pSdbVsRivalTex = loadDatabase(isEnglish() ? vsRivalTexEfoNameEng : vsRivalTexEfoName);
        pTexVsRival = firstTexture(pSdbVsRivalTex);
        pSdbShuchu = loadDatabase(shuchuEfoName);
        pTexShuchu = firstTexture(pSdbShuchu);
    }
    // Raised even if some resource failed to load, so each call needs its own unloadCommonResource
    // and a failed file is not tried again until the count is back at zero.
    ++loadCount;
}

void cDemoDatabase::unloadCommonResource()
{
    if (loadCount == 1) {
        // The map holds bare pointers into the texture database, so it is emptied before that
        // database is destroyed.
        if (pBlnTexMap != nullptr)
            pBlnTexMap->clear();
        destroyDatabase(pSdbBlnTex);
        unloadBalloonFont();
        // Detaches the shader groups while the states they are attached to still exist.
        bindRainDrop(pSdbRainDrop, false);
        destroyDatabase(pSdbRainDrop);
        destroyDatabase(pSdbVsRivalTex);
        pTexVsRival = nullptr;
        destroyDatabase(pSdbShuchu);
        pTexShuchu = nullptr;
    }
    --loadCount;
    // An unload without a matching load would leave -1, and the next load would then skip the test
    // for 0 and load nothing.
    if (loadCount < 0)
        loadCount = 0;
}
