/*
 * Frees the held model object only when the holder itself is deleted, destroying its contents
 * before the delete.
 */
#include "ui/modules/cTorvModel.h"

#include "render/objects/cModelObject.h"
#include "ui/layout/cVeloGlobalSpace.h"

cTorvModel::cTorvModel()
{
    cVeloGlobalSpace::incOv();
}

cTorvModel::~cTorvModel()
{
    if (model) {
        model->destroy();
        delete model;
    }
    cVeloGlobalSpace::decOv();
}

void cTorvModel::destroy()
{
    SetDeleteDelay(1);
    Destroy();
}
