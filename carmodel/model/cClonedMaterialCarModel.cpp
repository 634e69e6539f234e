/*
 * Creates a second car model over a source model's storage and sticker texture and keeps the
 * source's cloneNumber in step: createClone raises it and the destructor lowers it. The paint
 * overrides run the base class first and then record the colour, so the colour query succeeds from
 * a paint until the next material reset.
 */
#include "carmodel/model/cClonedMaterialCarModel.h"

cClonedMaterialCarModel::~cClonedMaterialCarModel()
{
    // The model is torn down before the count drops, so the source still counts this clone while
    // destroy() runs. A clone constructed without createClone has a null source_ and touches no
    // count.
    destroy();
    if (source_)
        --source_->cloneNumber;
}

cClonedMaterialCarModel* cClonedMaterialCarModel::createClone(cCarModel& source, long mapSlot,
                                                              unsigned char shadowMap, bool paint,
                                                              bool backMirror, bool allColors,
                                                              bool immediate, unsigned short sortGroup)
{
    auto* clone = new cClonedMaterialCarModel(source.carSpec);
    clone->source_ = &source;
    ++source.cloneNumber;
    clone->create(mapSlot, shadowMap, paint, backMirror, allColors, immediate, source.resourceStorage,
                  source.teamStickerTexture, sortGroup, false);
    return clone;
}

void cClonedMaterialCarModel::onPaintColor(unsigned long colorIndex)
{
    cCarModel::onPaintColor(colorIndex);
    painted = true;
    currentBodyColor = uint32_t(colorIndex);
}

void cClonedMaterialCarModel::resetMaterial()
{
    cCarModel::resetMaterial();
    painted = false;
}

bool cClonedMaterialCarModel::getCurrentBodyColorIndex(unsigned long& colorIndex) const
{
    // On false, colorIndex keeps whatever the caller put in it.
    if (!painted)
        return false;
    colorIndex = currentBodyColor;
    return true;
}

cClonedMaterialCarModel* cCarModel::createClone(long mapSlot, unsigned char shadowMap, bool paint,
                                                bool backMirror, bool allColors, bool immediate,
                                                unsigned short sortGroup)
{
    return cClonedMaterialCarModel::createClone(*this, mapSlot, shadowMap, paint, backMirror, allColors,
                                                immediate, sortGroup);
}
