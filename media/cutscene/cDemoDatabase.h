#pragma once
// The process-wide store of what the story cut scenes share: the profile (./data/DEMO/DEMO_DATA.ini)
// with its common paths and scene table, the sequence file (./data/DEMO/DEMO_SEQ.ini), the archive
// DEMO.xaf mounted as the volume "DEMO", the letterbox geometry, the language flag, the common
// resources every cut scene takes (balloon textures, rain drop, versus strip and concentration
// lines) and the course values the cut being set up publishes for the track players. Static
// members only; main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class cSettingFile;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial
namespace ostrel {
class VolumeXAF;
}
class _sFont;
class _sFontDatabase;
class _sFontManager;

class cDemoDatabase
{
public:
    static constexpr size_t kPATH_BYTES = 128;
    static constexpr size_t kSCENE_PATH_BYTES = 256;
    static constexpr uint32_t kFLAG_BALLOON_OFF = 2;
    static constexpr uint32_t kFLAG_ENGLISH = 4;
    static constexpr float kTRIM_LINE_WIDTH_BASE = 96.0f;
    static constexpr int32_t kCOURSE_COUNT = 6;
    static constexpr const char* kVOLUME_NAME = "DEMO";
    static constexpr unsigned long kSECTOR_BYTES = 2048;
    // The 2D scene manager: bars, balloons, captions, strips.
    static constexpr uint32_t kSCREEN_MANAGER = 4;

    struct SCENEINFO
    {
        char name[kPATH_BYTES];
        char dir[kPATH_BYTES];
        char content[kPATH_BYTES];
        char balloon[kPATH_BYTES];
    };
    struct SEQINFO
    {
        char name[kPATH_BYTES];
        int32_t* pScnHandles; // scene handles in file order, every one a valid scene handle
        int32_t nbScn;
    };

    static const char* demoProfileName;
    static const char* demoSequenceName;
    static const char* demoArchiveName;
    static char demoPath[kPATH_BYTES];
    static char balloonTexEfoName[kPATH_BYTES];
    static char balloonFontRfoName[kPATH_BYTES];
    static char extraModelPathName[kPATH_BYTES];
    static char voicePathName[kPATH_BYTES];
    static char bgmsePathName[kPATH_BYTES];
    static char rainDrapEfoName[kPATH_BYTES];
    static char vsRivalTexEfoName[kPATH_BYTES];
    static char vsRivalTexEfoNameEng[kPATH_BYTES];
    static char shuchuEfoName[kPATH_BYTES];
    static SCENEINFO* pScnInfoTbl;
    static int32_t nbScnInfo;
    static SEQINFO* pSeqInfoTbl;
    static int32_t nbSeqInfo;
    static char sceneInfoNameBuf[kSCENE_PATH_BYTES];
    static int32_t loadCount;
    static _sSerial::_sSceneDatabase* pSdbBlnTex;
    static std::map<std::string, _sSerial::_sTexture*>* pBlnTexMap;
    static float sceneLight[3];
    static const uint32_t balloonColorTbl[4];
    static uint32_t balloonColor;
    static int32_t courseIndex;
    static int32_t courseTime;
    static int32_t courseWeather;
    static _sSerial::_sSceneDatabase* pSdbRainDrop;
    static _sSerial::_sSceneDatabase* pSdbVsRivalTex;
    static _sSerial::_sTexture* pTexVsRival;
    static _sSerial::_sSceneDatabase* pSdbShuchu;
    static _sSerial::_sTexture* pTexShuchu;
    static ostrel::VolumeXAF* pXafVolume;
    static uint32_t flags;
    static float trimLineWidth;
    // The balloon font's glyph cell, set when the font loads; balloon columns are this wide.
    static uint16_t maxGlyphWidth;
    // The balloon font (BalloonFont) while the common resources are held: its manager draws
    // into scene manager 4, the text writes vertically in black. All null without the font.
    static _sFontManager* fontMan;
    static _sFontDatabase* fontDb;
    static _sFont* font;
    static float screenAspectRatio;
    static const char* const courseNameTbl[kCOURSE_COUNT];
    static const float groundHeightTbl[kCOURSE_COUNT];

    // ---- Life ----
    // Profile, sequences, geometry from the window, language; mounts the archive as "DEMO" when a
    // file manager exists. The result of the registration (false without a file manager).
    static bool initialize();
    static void terminate();

    static void loadProfile();
    static void unloadProfile();
    static void loadSequence();
    static void unloadSequence();
    // The same readers over a loaded file, for data that does not come from the fixed paths.
    static void loadProfile(cSettingFile& file);
    static void loadSequence(cSettingFile& file);

    // ---- Lookups ----
    // Exact name (case counts), -1 when absent.
    static int32_t getSceneInfoHandle(const char* name);
    static int32_t getSequenceInfoHandle(const char* name);
    static float getGroundHeight(const char* courseName);
    static float getGroundHeight(int32_t index);
    // The scene's file "<demoPath>/<Dir>/<leaf>" in sceneInfoNameBuf; null when the handle is
    // unknown or the path does not fit.
    static const char* buildScenePath(int32_t handle, const char* leaf);
    // Joins parts with "/" into out (outBytes); false, out empty, when the result does not fit.
    static bool joinPath(char* out, size_t outBytes, const char* const* parts, int count);

    // ---- Letterbox ----
    // Bar height and picture aspect for a render target of targetW x targetH on scene manager 4
    // (targetH 0: none, the window is the target) in a window of windowW x windowH.
    static void computeTrimLine(float targetW, float targetH, float windowW, float windowH);
    static void drawTrimLine();

    // ---- Common resources (calls nest) ----
    static void loadCommonResource();
    static void unloadCommonResource();
    static _sSerial::_sTexture* getBalloonTextureByName(const char* name);
    // Enters a balloon texture under its name without extension; a key already present stays.
    static void addBalloonTexture(const char* name, _sSerial::_sTexture* texture);

    static bool isEnglish() { return (flags & kFLAG_ENGLISH) != 0; }
    static bool isBalloonOff() { return (flags & kFLAG_BALLOON_OFF) != 0; }

private:
    static float trimTargetW;
    static float trimTargetH;
};
