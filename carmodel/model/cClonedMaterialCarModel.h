#pragma once
// A car model built from another model's resource storage and team sticker instead of its own
// files (a second copy of a car on one screen, say in another colour), which remembers the body
// colour it was last painted with.
//
//     cClonedMaterialCarModel* copy = source.createClone(slot, 1, true, false, true, false, 0);
//     copy->postCommand(cCarModel::kCOMMAND_ID_PAINT_COLOR, 2, 0);
//     delete copy;                 // before the source is destroyed
//
// The source counts its clones: destroying it while one lives is a contract violation.
// Main thread only.
#include <cstdint>

#include "carmodel/model/cCarModel.h"

class cClonedMaterialCarModel : public cCarModel
{
public:
    uint32_t currentBodyColor = 0xFFFFFFFFu;
    bool painted = false;

    explicit cClonedMaterialCarModel(cCarSpec* spec) : cCarModel(spec) {}
    ~cClonedMaterialCarModel() override;

    // A new clone of `source`, created over its storage and sticker (shapes not warmed up).
    static cClonedMaterialCarModel* createClone(cCarModel& source, long mapSlot, unsigned char shadowMap,
                                                bool paint, bool backMirror, bool allColors,
                                                bool immediate, unsigned short sortGroup);

    void onPaintColor(unsigned long colorIndex) override;
    void resetMaterial() override;
    bool getCurrentBodyColorIndex(unsigned long& colorIndex) const;
    unsigned long getBodyColorNumber() const { return colorMaterials.size(); }
    bool isUseExternalResource() const { return externalStorage; }
    bool isEnableDrawShadowMap() const { return enableDrawShadow; }

private:
    cCarModel* source_ = nullptr;
};
