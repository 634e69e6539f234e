#pragma once
// A cut's speech balloons and shakes. A balloon record of the balloon file holds its frames,
// picture, text origin, pop-in word, flags, its characters (8 bytes each) and its vibration
// ranges (16 bytes each); the text is laid out once in vertical columns running right to left,
// each frame only places glyphs. A shake moves a balloon 12 pixels on its first two draws and 2
// after; a screen shake starts at 32 pixels and shrinks by 5% a frame down to 4.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace _sSerial {
class _sTexture;
}

// A record's first and last frame; execute updates it while the frame lies inside them.
class cDemoFrameRange
{
public:
    virtual ~cDemoFrameRange() = default;
    int32_t execute(int32_t frame) { return isActive(frame) ? update(frame) : 0; }
    bool isActive(int32_t frame) const
    {
        return getStartFrame() <= frame && frame <= getEndFrame();
    }
    virtual int32_t getStartFrame() const = 0;
    virtual int32_t getEndFrame() const = 0;
    virtual int32_t update(int32_t) { return 0; }
};

class cDemoVibration : public cDemoFrameRange
{
public:
    static constexpr size_t kRECORD_BYTES = 16;
    const uint8_t* record = nullptr; // first frame, last frame, two free words

    void initialize(const uint8_t* vibration) { record = vibration; }
    void terminate() { record = nullptr; }
    int32_t getStartFrame() const override;
    int32_t getEndFrame() const override;
};

class cDemoVibScreen : public cDemoVibration
{
public:
    static constexpr float kSTART = 32.0f;
    static constexpr float kDECAY = 0.95f;
    static constexpr float kFLOOR = 4.0f;
    // A shake entered past its first frame (a seek) starts from the top as well.
    float amplitude = kSTART;

    // Sets the amplitude and puts the margin and offset on the renderer when there is one.
    int32_t update(int32_t frame) override;
    // The picture's margin (x, y) for an amplitude and its offset on a frame: +margin on odd
    // frames, -margin on even ones.
    static void margin(float amplitude, float aspect, float* out2);
    static void offset(float amplitude, float aspect, int32_t frame, float* out2);
};

class cDemoVibBalloon : public cDemoVibration
{
public:
    static const int8_t vibTbl[8][2];
    // The shake direction of the frame when it lies in the range.
    bool execute(int32_t frame, float& dx, float& dy) const;
};

// A glyph of the balloon font as laid out at scale 1 in vertical writing.
struct cDemoGlyphMetrics
{
    float w, h;   // reported size
    float ox, oy; // offset
    float advance;
};

class cDemoBalloon
{
public:
    static constexpr size_t kFIXED_BYTES = 172;
    static constexpr size_t kCHAR_BYTES = 8;
    static constexpr size_t kNAME_BYTES = 64;
    static constexpr int32_t kMAX_COLUMNS = 8;
    static constexpr uint16_t kNEW_COLUMN = 10;
    static constexpr uint16_t kLARGE = 0x0001, kSMALL = 0x0002, kDOT = 0x0004,
                              kGROUP_START = 0x0008, kGROUP_MORE = 0x0010, kPLAIN = 0x0040,
                              kTIGHT = 0x0100, kLEADER_START = 0x0400, kLEADER_END = 0x1000;
    static constexpr float fontScaleLargeX = 1.5f, fontScaleLargeY = 1.5f;
    static constexpr float fontScaleSmallX = 0.7f, fontScaleSmallY = 0.7f;
    static constexpr float lineMargin = 16.0f;
    static const float sclTbl[5];
    static const float alphaTbl[5];
    static constexpr float kSHAKE_FIRST = 12.0f;
    static constexpr float kSHAKE_ON = 2.0f;

    // The balloon font's metrics at scale 1; without one every glyph is a plain cell of
    // maxGlyphWidth.
    static bool (*glyphMetrics)(uint16_t code, cDemoGlyphMetrics* out);

    struct CHARINFO
    {
        float x = 0.0f;
        float advance = 0.0f;
        float scaleX = 0.0f;
        float scaleY = 0.0f;
        uint8_t dot = 0;
    };
    // Where and how the balloon shows on a frame.
    struct PLACEMENT
    {
        float x, y;       // picture's top-left corner, shaken
        float scale;      // pop-in scale about the picture's centre
        float alpha;      // pop-in alpha
        int32_t chars;    // characters shown (appeared by this frame), new columns included
    };

    const uint8_t* record = nullptr;
    _sSerial::_sTexture* texture = nullptr;
    float columnX[kMAX_COLUMNS] = {};
    int32_t columnCount = 0;
    int32_t frame = 0;
    int32_t frame2 = -1;
    std::vector<cDemoVibBalloon> vibrations;
    bool shaking = false;
    int32_t shakeCounter = 0;
    std::vector<CHARINFO> chars;

    ~cDemoBalloon() { terminate(); }
    // The record and the bytes after it in its file; false (left empty) when the record, its
    // characters, its vibrations or its picture name run past them.
    bool initialize(const uint8_t* balloon, size_t bytes);
    void terminate();
    void execute(int32_t f)
    {
        frame = f;
        frame2 = f;
    }
    int32_t getStartFrame() const;
    int32_t getEndFrame() const;
    // Bit 0 of the record's flags: the picture is drawn as it stands, not flipped.
    bool isMirrored() const;
    // Steps the shake like a draw and returns where the balloon shows; false outside its frames.
    bool place(PLACEMENT* out);
    // Puts the characters that have appeared by the placement's frame with the balloon font
    // (cDemoDatabase::font) at the text origin, neither shaken nor scaled; the font manager
    // draws them. Nothing without the font.
    void drawText(const PLACEMENT& at);
    static constexpr uint16_t kDOT_CODE = 0x30FB;

    int32_t charCount() const;
    int32_t vibrationCount() const;
    const char* pictureName() const;
    uint16_t charCode(int32_t c) const;
    uint16_t charFlags(int32_t c) const;
    int32_t charAppear(int32_t c) const;

    static float scaleOf(uint16_t flags);

private:
    void layOutColumns();
    void createCharArrangement();
    static cDemoGlyphMetrics metrics(uint16_t code);
};
