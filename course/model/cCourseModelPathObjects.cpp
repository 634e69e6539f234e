// The course model's path objects: the trees along the tree paths (main view and back mirror)
// and the spectators along the gallery paths. Each kind keeps its making, polling, drawing,
// switches and freeing here, apart from the course's own parts.
//
// The path-object classes are not in this library yet, so the model makes none: these bodies
// leave the trees and the gallery absent, and every caller already skips absent parts. Once the
// classes are here each body is the one step its comment names.
#include "course/model/cCourseModel.h"

// "TreeModelData" with the tree paths: _pPathTreeObject for the frame (sort group 4296) and
// _pPathTreeObjectBM for the back mirror (4196, cull modes 0 and 1 of its shaded states
// swapped), each with the visibility set-up from the record's "TreePath0", the centre path, the
// tree paths, the "ModelData" and "MountainModelData" databases, and the record's three
// level-of-detail biases.
void cCourseModel::createTrees()
{
}

// createPolling of both tree objects; true when every present one has finished.
bool cCourseModel::pollTrees()
{
    return true;
}

// draw of _pPathTreeObject; of _pPathTreeObjectBM too while the renderer's back mirror is on.
void cCourseModel::drawTrees()
{
}

// The three layer flags of _pPathTreeObject.
void cCourseModel::setTreeLayers(bool, bool, bool)
{
}

void cCourseModel::destroyTrees()
{
    _pPathTreeObject = nullptr;
    _pPathTreeObjectBM = nullptr;
}

// "GalleryModel" with a copy of the record's gallery-path names (only when it lists one), for
// the frame, with the configuration and sort group 4196; drawn initially.
void cCourseModel::createGallery()
{
}

// draw of _pPathGalleryObject from the position of the camera attached to scene manager 12, or
// of scene manager 13's while the back mirror is off.
void cCourseModel::drawGallery()
{
}

void cCourseModel::setGalleryDraw(bool)
{
}

void cCourseModel::destroyGallery()
{
    _pPathGalleryObject = nullptr;
}
