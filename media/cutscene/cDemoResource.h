#pragma once
// The track blobs of a cut and their frame iterators. A resource either points into a cut file
// its pack holds (pack mode, not owned) or owns a file of its own (folder mode). setup checks the
// whole blob once against its size (counts, offsets, flags, names ending in their fields); a blob
// that fails leaves the resource empty, so the iterators and players only ever walk checked
// records. Frames are clamped into the track; a track holds its last frame once it has ended.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/cutscene/DemoBlob.h"

namespace _sSerial {
struct _sMatrix34;
}

class cDemoResourceBase
{
public:
    static constexpr uint32_t kOWNED = 1;
    // A track file is a cut's worth of frames, at most a few megabytes.
    static constexpr size_t kMAX_FILE_BYTES = size_t(64) << 20;

    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t flags = 0;

    cDemoResourceBase() = default;
    virtual ~cDemoResourceBase();
    cDemoResourceBase(const cDemoResourceBase&) = delete;
    cDemoResourceBase& operator=(const cDemoResourceBase&) = delete;

    // A blob in memory, not owned. False (empty) when it fails its check.
    bool initialize(const uint8_t* bytes, size_t length);
    // A file of its own, owned. False (empty) when it cannot be read or fails its check.
    bool initialize(const char* path);
    void terminate();
    bool isValid() const { return valid; }

protected:
    virtual bool setup() = 0;
    virtual void cleanup() = 0;
    DemoBlob blob() const { return DemoBlob(data, size); }

private:
    void release();
    bool takeSetup();

    std::vector<uint8_t> owned;
    bool valid = false;
};

// Node animation of a person or an extra model.
class cDemoAnimResource : public cDemoResourceBase
{
public:
    static constexpr uint32_t kSCALE = 0x1, kRIGHT_HAND = 0x2, kLEFT_HAND = 0x4, kEYE = 0x8,
                              kLIP = 0x10, kAURA = 0x20, kMIST = 0x40;
    static constexpr size_t kHEADER_BYTES = 12;
    static constexpr size_t kNAME_BYTES = 64;

    int32_t frameCount = 0;
    int32_t nodeCount = 0;
    uint32_t trackFlags = 0;
    size_t recordBytes = 28;
    const uint8_t* names = nullptr;
    const uint8_t* transforms = nullptr;
    const uint8_t* rightHand = nullptr;
    const uint8_t* leftHand = nullptr;
    const uint8_t* eye = nullptr;
    const uint8_t* aura = nullptr;
    const uint8_t* mist = nullptr;
    const uint8_t* lipParams = nullptr;
    const uint8_t* lipPoints = nullptr;

    ~cDemoAnimResource() override { cleanup(); }
    const char* getNodeName(int32_t node) const;
    const uint8_t* getTransform(int32_t frame) const;
    int32_t clampFrame(int32_t frame) const;
    // The per-frame value of a present array (clamped frame), fallback when absent.
    static int32_t perFrame(const uint8_t* array, int32_t frame, int32_t fallback);

protected:
    bool setup() override;
    void cleanup() override;
};

// Face shapes of a person: keys and weight blocks with a 64-frame search table.
class cDemoShapeResource : public cDemoResourceBase
{
public:
    struct KEY
    {
        int16_t expression;
        int16_t pronunciation;
    };

    int32_t frameCount = 0;
    int32_t keyCount = 0;
    int32_t headerCount = 0;
    int32_t defaultKey = 0;
    std::vector<size_t> headers; // offset of every weight header, in file order
    std::vector<int32_t> searchTable;

    ~cDemoShapeResource() override { cleanup(); }
    // Index into headers of the frame's weight header; -1 for none.
    int32_t findWeightHeader(int32_t frame) const;
    int32_t headerKey(int32_t h) const;
    int32_t headerFirst(int32_t h) const;
    int32_t headerLast(int32_t h) const;
    float headerWeight(int32_t h, int32_t i) const;
    bool getKey(int32_t k, KEY* out) const;

protected:
    bool setup() override;
    void cleanup() override;
};

class cDemoCameraResource : public cDemoResourceBase
{
public:
    static constexpr size_t kRECORD_BYTES = 28;
    int32_t frameCount = 0;
    ~cDemoCameraResource() override { cleanup(); }

protected:
    bool setup() override;
    void cleanup() override { frameCount = 0; }
};

class cDemoLightResource : public cDemoResourceBase
{
public:
    static constexpr size_t kRECORD_BYTES = 12;
    int32_t frameCount = 0;
    bool constant = false;
    ~cDemoLightResource() override { cleanup(); }
    const uint8_t* getTransform(int32_t frame) const;

protected:
    bool setup() override;
    void cleanup() override
    {
        frameCount = 0;
        constant = false;
    }
};

class cDemoMaterialResource : public cDemoResourceBase
{
public:
    static constexpr size_t kNAME_BYTES = 64;
    int32_t frameCount = 0;
    int32_t materialCount = 0;
    ~cDemoMaterialResource() override { cleanup(); }
    const char* getMaterialName(int32_t material) const;
    size_t trackOffset(int32_t material) const;

protected:
    bool setup() override;
    void cleanup() override
    {
        frameCount = 0;
        materialCount = 0;
    }
};

class cDemoCarResource : public cDemoResourceBase
{
public:
    // A cut shows the player's car and the rival's.
    static constexpr int32_t kMAX_CARS = 2;
    static constexpr size_t kCAR_BYTES = 68;
    static constexpr size_t kRECORD_BYTES = 32;
    int32_t frameCount = 0;
    int32_t carCount = 0;
    ~cDemoCarResource() override { cleanup(); }
    const char* getCarName(int32_t car) const;
    uint32_t getCarFlags(int32_t car) const;
    const uint8_t* firstTransform() const;

protected:
    bool setup() override;
    void cleanup() override
    {
        frameCount = 0;
        carCount = 0;
    }
};

// Layout-effect track: glare (kinds 0, 1: 44-byte records) and concentration lines (kind 2: 4).
class cDemoVelotraResource : public cDemoResourceBase
{
public:
    static constexpr size_t kGLARE_BYTES = 44;
    static constexpr size_t kLINES_BYTES = 4;
    int32_t frameCount = 0;
    int32_t objectCount = 0;
    ~cDemoVelotraResource() override { cleanup(); }
    // The object's kind (0..2) or -1 when it is no object; *records at its first record.
    int32_t getObject(int32_t index, const uint8_t** records) const;

protected:
    bool setup() override;
    void cleanup() override
    {
        frameCount = 0;
        objectCount = 0;
    }
};

struct cDemoCaption
{
    const char* text; // lineCount lines of kLINE_BYTES, each ending inside its line
    int32_t lineCount;
};

class cDemoCaptionResource : public cDemoResourceBase
{
public:
    static constexpr size_t kLINE_BYTES = 64;
    uint32_t captionCount = 0;
    std::string name;
    ~cDemoCaptionResource() override { cleanup(); }
    bool initialize(const uint8_t* bytes, size_t length, const char* packName);
    bool initialize(const char* path, const char* packName);
    // A new caption (the caller deletes it), or null for a missing blob, an index outside the
    // captions, an empty entry or lines outside the blob.
    cDemoCaption* createCaption(int32_t index) const;

protected:
    bool setup() override;
    void cleanup() override
    {
        captionCount = 0;
        name.clear();
    }
};

// ---- Iterators ----

// The standard rotation of a unit quaternion with the translation; scale multiplies the columns.
void demoTransformMatrix(const float* tq, const float* scale, _sSerial::_sMatrix34& out);

class cDemoAnimIterator
{
public:
    const cDemoAnimResource* resource = nullptr;
    const uint8_t* current = nullptr;

    void initialize(const cDemoAnimResource* r, int32_t frame);
    void setFrame(int32_t frame);
    int32_t getFrame() const;
    int32_t getNode() const;
    // Steps one record (the next node, or node 0 of the next frame), holding the last frame.
    void step();
    const uint8_t* testOverrun(const uint8_t* next) const;
    const uint8_t* testUnderrun(const uint8_t* next) const;
    void createMatrix(_sSerial::_sMatrix34& out) const;
    void getScale(float* out) const;
    float getScaleX() const;
    float getScaleY() const;
    float getScaleZ() const;
    void getLipnTeethPoint(int32_t frame, float* out) const;

private:
    const uint8_t* recordAt(int32_t frame, int32_t node) const;
};

class cDemoCameraIterator
{
public:
    const cDemoCameraResource* resource = nullptr;
    const uint8_t* current = nullptr;
    void setFrame(int32_t frame);
    void step() { current = testOverrun(current + cDemoCameraResource::kRECORD_BYTES); }
    const uint8_t* testOverrun(const uint8_t* next) const;
    // position xyz, interest xyz, field of view
    void get(float* out7) const;
};

class cDemoLightIterator
{
public:
    const cDemoLightResource* resource = nullptr;
    const uint8_t* current = nullptr;
    void setFrame(int32_t frame);
    void step() { current = testOverrun(current + cDemoLightResource::kRECORD_BYTES); }
    const uint8_t* testOverrun(const uint8_t* next) const;
    void get(float* out3) const;
};

class cDemoCarIterator
{
public:
    const cDemoCarResource* resource = nullptr;
    const uint8_t* current = nullptr;
    void setFrame(int32_t frame);
    void step() { current = testOverrun(current + cDemoCarResource::kRECORD_BYTES); }
    const uint8_t* testOverrun(const uint8_t* next) const;
    int32_t getFrame() const;
    int32_t getCar() const;
    uint32_t getLampFlags() const;
    void createMatrix(_sSerial::_sMatrix34& out) const;
};

class cDemoShapeIterator
{
public:
    const cDemoShapeResource* resource = nullptr;
    int32_t header = -1;
    int32_t previousKey = 0;
    int32_t frame = 0;

    void initialize(const cDemoShapeResource* r, int32_t startFrame);
    void setFrame(int32_t f);
    cDemoShapeIterator& operator++();
    cDemoShapeIterator& operator--();
    cDemoShapeIterator& operator+=(int32_t n);
    cDemoShapeIterator& operator-=(int32_t n);
    int32_t currentKey() const;
    float getWeight() const;
};

class cDemoMaterialIterator
{
public:
    const cDemoMaterialResource* resource = nullptr;
    const uint8_t* start = nullptr;
    const uint8_t* current = nullptr;
    int32_t stride = 0;
    int32_t opacityIndex = -1;
    int32_t colorIndex = -1;

    void initialize(const cDemoMaterialResource* r, int32_t material, int32_t frame);
    void setFrame(int32_t frame);
    float getOpacity() const;
    void getColor(float* rgb) const;
    static uint8_t float2u8(float v);
};
