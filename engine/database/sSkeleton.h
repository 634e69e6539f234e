#pragma once
// The node hierarchy of one model: an ordered list of bones, the first being the root, every
// parent before its children. The skeleton owns its bones. A list entry may hold no bone (a
// list made by createBone whose bone class could not create, or a stream that stored none);
// every walk over the list passes such an entry over.

#include "core/morvane/Reflection.h"
#include "engine/database/sResource.h"

#include <cstdint>

namespace _sSerial {

class Lib_sSerial;
class _sBone;

// blendBoneNumber: the number of matrices in the vertex-blend table of a tree built from the
// skeleton.
#define _sSkeleton_FIELDS(F)                                                                       \
    F(STRONG_LIST, _sBone, bone, 0)                                                                \
    F(VALUE, uint32_t, blendBoneNumber, "u32", 1, 0u)

class _sSkeleton : public _sResource
{
    MORVANE_CLASS(_sSerial, _sSkeleton, _sResource, Lib_sSerial)

public:
    // Why a skeleton cannot be used by the scene tree (checkHierarchy).
    enum HierarchyFault {
        kHIERARCHY_OK = 0,
        kHIERARCHY_ROOT_HAS_PARENT, // the first bone's parentIndex is not -1
        kHIERARCHY_PARENT_ORDER,    // a parentIndex is not -1 and not an earlier position
        kHIERARCHY_PARENT_EMPTY,    // a parentIndex names an earlier entry that holds no bone
        kHIERARCHY_BLEND_INDEX,     // a blendIndex is not -1 and not below blendBoneNumber
        kHIERARCHY_FOREIGN_LINK,    // parent, child or sibling is a bone of another list
        kHIERARCHY_CYCLE,           // walking child and sibling links comes back to a bone
    };

    // The first bone whose name (or full name) equals text byte for byte; null if none.
    _sBone* getBoneByName(const char* name) const;
    _sBone* getBoneByFullName(const char* fullName) const;
    // Replaces the bones by number new default bones; blendBoneNumber and the names stay. A
    // number that a list cannot hold leaves the skeleton without bones.
    void createBone(unsigned long number);
    // Has no effect.
    void destroyBone();

    // The first fault (by bone order) that would make the scene tree index outside the list,
    // attach a node to one not built yet (or never built, for an empty entry), write outside
    // the blend table or walk in a circle. Empty entries themselves are no fault; the first
    // bone is the first entry that holds one. faultBone, when given, receives the position of
    // the bone at fault (-1 for none).
    HierarchyFault checkHierarchy(int* faultBone = nullptr) const;
    static const char* describe(HierarchyFault fault);

    // A skeleton read from a stream is refused when checkHierarchy finds a fault.
    bool postDeserialize(int version) override;
};

} // namespace _sSerial
