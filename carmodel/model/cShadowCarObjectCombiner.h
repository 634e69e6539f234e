#pragma once
// Builds the position-only shadow model of a set of part objects: every shadow-casting shape of
// the sources, moved into car space by its part's world matrix, joined into one triangle strip
// of layout P with one material named "shadowMap", loaded as a shadow model object.
//
//     combiner.destroy();
//     combiner.sources.push_back({header, 0, count, &partWorld, sortGroup});
//     if (combiner.combine(config)) place(combiner.getCombinedObject());
//     ...
//     combiner.destroy();            // before deleting it; combine does not release a result
//
// A mesh that would reach 65,536 vertices, or a source strip whose ranges do not lie inside its
// own arrays, is refused whole (false, nothing built). `build` is the CPU half (no GL call).
// Main thread only.
#include <cstdint>
#include <vector>

#include "carmodel/model/cCarObjectCombiner.h"

class cShadowModelObject;

class cShadowCarObjectCombiner : public iCarObjectCombiner
{
public:
    _sSerial::_sSceneDatabase* sceneDatabase = nullptr;
    _sSerial::_sGeometry* geometry = nullptr;
    _sSerial::_sDisplayList* displayList = nullptr;
    _sSerial::_sState* shadowMaterial = nullptr;
    cShadowModelObject* combinedObject = nullptr;

    cShadowCarObjectCombiner() = default;
    // Frees the source list only: owners call destroy() first.
    ~cShadowCarObjectCombiner() override = default;

    void destroy() override;
    bool combine(const cShaderConfig* config);
    // The strip of positions and its indices, without GL; false when there is nothing to cast
    // or the mesh cannot be built safely (then nothing is kept).
    bool build();
    cShadowModelObject* getCombinedObject() const { return combinedObject; }

private:
    void releaseResult();
};
