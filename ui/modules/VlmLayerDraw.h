#pragma once
// The body shared by the two layered-image modules: layers of textured quads, each showing one
// pattern (a rectangle of a texture, or a cell of one texture grid), placed from the leaf or
// from the layer before, tinted by a colour or a colour animation and moved by an animated
// transform. Everything a layer uses is an index into the record's lists, which the program
// rewrites; the motions advance in the execution step, also while the image is hidden.
//
// A layer whose pattern, motion or colour motion index lies outside its list is skipped, as is
// a grid-mode layer whose grid has no column or row. An image whose leaf has no resource
// reference is disabled for its life.
#include <vector>

#include "layout/momentum/VlmList.h"
#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;
namespace _sSerial {
class _sTexture;
}

// The running state of one animation record (transform or colour: only the four header words
// are read by the time rule). With scale, the transform reads the second form's scale pairs.
class cLayerMotion
{
public:
    enum : uint32_t { kDURATION = 0, kCURVE = 1, kLOOP = 2, kDIRECTION = 3 };

    void initialize(const VlmRef& record, const cVlmGameMom* owner);
    void destroy();
    // Advances by step; returns the loop mode. Ping-pong rewrites the record's direction word.
    int32_t update(float step);
    float getFactor() const;
    // The layer transform at the current factor; scale when withScale.
    _sSerial::_sMatrix34* getMatrix(_sSerial::_sMatrix34* out, bool withScale) const;
    // A colour motion's record words, null when it is shorter than a colour motion.
    const uint32_t* colorWords() const { return words(14); }

    VlmRef param;
    float time = 0.0f;

private:
    // The record's words as far as a reader needs them: its head (4 words), the transform (14),
    // with scale (20); null where the record does not reach that far inside the chunk. Found
    // once: the layout data does not move while its module lives.
    const uint32_t* words(uint32_t count) const
    {
        return count <= 4 ? _head : count <= 14 ? _transform : count <= 20 ? _scaled : nullptr;
    }
    const cVlmGameMom* _owner = nullptr;
    const uint32_t* _head = nullptr;
    const uint32_t* _transform = nullptr;
    const uint32_t* _scaled = nullptr;
    // The transform last built, for the layers sharing this motion in one frame: valid until the
    // next update (or initialize, destroy), and only at the time and form it was built for.
    mutable _sSerial::_sMatrix34 _built = _sSerial::_sMatrix34::unit;
    mutable float _builtTime = 0.0f;
    mutable bool _builtScale = false;
    mutable bool _builtValid = false;
};

class cVlmLayerDraw : public cVlmGameMom
{
public:
    enum : uint32_t {
        kHIDDEN = 0, kGRID_MODE = 1, kCOLUMN_ORDER = 2, kCELL_WIDTH = 5, kCELL_HEIGHT = 6,
        kFLIP_U = 7, kFLIP_V = 8, kPATTERNS = 9, kCOLOR_MOTIONS = 10, kMOTIONS = 11,
        kLAYERS = 12,
    };
    // sLayerPattern, sLayerEntry, the motion records.
    enum : uint32_t {
        kP_RESOURCE = 0, kP_TEXTURE = 1, kP_U = 2, kP_V = 3, kP_W = 4, kP_H = 5, kP_FLIP_U = 6,
        kP_FLIP_V = 7, kPATTERN_WORDS = 8,
    };
    enum : uint32_t {
        kL_PATTERN = 0, kL_MOTION = 1, kL_COLOR_MOTION = 2, kL_BLEND = 3, kL_ANCHOR = 4,
        kL_CHAINED = 5, kL_SORT_OFFSET = 6, kL_OFFSET_X = 7, kL_OFFSET_Y = 8, kL_COLOR = 9,
        kL_MASKED = 13,
    };
    enum : uint32_t { kMOTION_WORDS = 14, kMOTION2_WORDS = 20, kCOLOR_MOTION_WORDS = 14 };

    cVlmLayerDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                  bool second);
    ~cVlmLayerDraw() override;

    void _swapCallback(uint32_t swapped) override;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // The current cell for a pattern index; false when it has none (no grid, no pattern).
    bool calcUV(long index);

    // The current cell.
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f, width = 0.0f, height = 0.0f;
    std::vector<cMomPrimitive*> helpers;
    std::vector<cLayerMotion> motions;
    std::vector<cLayerMotion> colorMotions;
    std::vector<_sSerial::_sTexture*> textures;
    // The pattern and layer records found at construction (null for one outside the chunk), and
    // the pattern list's own count.
    std::vector<const uint32_t*> patternRecords;
    std::vector<const uint32_t*> layerRecords;
    uint32_t patternCount = 0;

protected:
    // How a drawn layer is handed over: queued (the first form) or as a draw callback.
    virtual void handOver(uint32_t layer, cMomPrimitive* helper, _sSerial::_sTexture* texture,
                          const uint32_t* entry, const _sSerial::_sMatrix34& layerMatrix) = 0;
    bool _second;

private:
    uint32_t layerCount() const;
};
