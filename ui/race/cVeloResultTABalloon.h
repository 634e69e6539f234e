#pragma once
// The time-attack result's speech balloons: three places on the screen, each a picture with two
// lines of text over it, fading in when opened (31 a frame) while the other two fade out. In
// English the font shrinks so that the longer line fits the balloon. The lines are the caller's
// and must outlive the balloon's drawing. Main thread; tick in the update, draw in the frame's
// queueing.
//
//     balloon.initialize();
//     balloon.openBalloon(0, line1, line2);
//     per frame: balloon.tick(); balloon.draw();
//     balloon.terminate();
#include <cstdint>
#include <memory>

class _sOlfFont;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class cVeloResultTABalloon
{
public:
    static constexpr const char* kPICTURE =
        "./data/VELOTRA/Resource/T050/Mode_TA_result_ballon_m.efo";
    static constexpr int32_t kBALLOONS = 3;
    static constexpr int32_t kFONT_SIZE = 14;
    static constexpr int32_t kLINE_WIDTH = 868; // font size times the longest line's bytes
    static constexpr int32_t kFADE_SPEED = 31;
    static constexpr uint8_t kALPHA_MAX = 254;
    static constexpr float kWIDTH = 859.0f, kHEIGHT = 99.0f;
    static constexpr float kTEXT_INSET = 16.0f, kLINE_PITCH = 24.0f;
    static constexpr long kSCENE_MANAGER = 4;
    static constexpr uint32_t kTEXT_COLOUR = 0xff404040u;

    struct Balloon
    {
        float x = 0.0f, y = 0.0f; // the picture's top left, window pixels
        _sSerial::_sTexture* texture = nullptr;
        _sOlfFont* font = nullptr;
        uint8_t alpha = 0;
        int32_t speed = 0;
        const char* line1 = nullptr; // not owned
        const char* line2 = nullptr;
    };

    _sSerial::_sSceneDatabase* picture = nullptr; // owned
    _sSerial::_sTexture* texture = nullptr;
    std::unique_ptr<_sOlfFont> font;
    Balloon balloons[kBALLOONS];

    cVeloResultTABalloon();
    virtual ~cVeloResultTABalloon();
    cVeloResultTABalloon(const cVeloResultTABalloon&) = delete;
    cVeloResultTABalloon& operator=(const cVeloResultTABalloon&) = delete;

    void initialize();
    // Balloon i of 0 to 2 fades in with the lines, the others fade out; another i is ignored.
    void openBalloon(long i, const char* line1, const char* line2);
    void tick();
    void draw();
    void terminate();

    // The English font size for the longer of the two lines (null or empty lines count 0).
    static int32_t englishFontSize(const char* line1, const char* line2);
};
