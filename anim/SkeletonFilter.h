#pragma once
// A skeleton filter lets an animation made for one skeleton play on another of other
// proportions: the transform animators evaluate a node's translation and then hand it to the
// filter, which may replace it. The scene object keeps one (or none) and passes it on unchanged
// to every animator; the filter itself is owned by whoever made it. Main thread only.
#include <cstdint>

namespace _sSerial {
struct _sVector3d;
}
class _sSceneNode;

namespace pelo {

class SkeletonFilter
{
public:
    enum MODE : uint32_t {
        // Every translation as the curves give it.
        kMODE_NONE = 0,
        // Nodes below the root keep the translation of their bone's default matrix, so bone
        // lengths stay those of the skeleton played on; roots still move as animated.
        kMODE_BIND_TRANSLATION = 1,
    };

    explicit SkeletonFilter(MODE mode = kMODE_NONE) : _eMode(mode) {}
    virtual ~SkeletonFilter();

    // The translation node takes: the animated one in t, possibly replaced. A node without a
    // bone keeps the animated translation.
    virtual void filterTranslation(const _sSceneNode* node, _sSerial::_sVector3d* t) const;

    MODE getMode() const { return _eMode; }
    void setMode(MODE mode) { _eMode = mode; }

private:
    MODE _eMode;
};

} // namespace pelo
