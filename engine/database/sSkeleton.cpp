#include "engine/database/sSkeleton.h"

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/sBone.h"
#include "engine/database/sCreateObjects.h"

#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sSkeleton)

namespace {

_sBone* findBone(const morvane::ObjectVector<_sBone, true>& bones, const char* text,
                 morvane::String _sResource::*member)
{
    if (!text)
        return nullptr;
    for (int i = 0; i < bones.getSize(); ++i) {
        _sBone* bone = bones[i];
        if (bone && std::strcmp((bone->*member).getText(), text) == 0)
            return bone;
    }
    return nullptr;
}

} // namespace

_sBone* _sSkeleton::getBoneByName(const char* text) const
{
    return findBone(bone, text, &_sResource::name);
}

_sBone* _sSkeleton::getBoneByFullName(const char* text) const
{
    return findBone(bone, text, &_sResource::fullName);
}

void _sSkeleton::createBone(unsigned long number)
{
    bone.setArraySize(0);
    // The list count is a signed 32-bit value.
    if (number == 0 || number > static_cast<unsigned long>(INT_MAX))
        return;
    bone.setArraySize(static_cast<int>(number));
    fillWithNewObjects(bone);
}

void _sSkeleton::destroyBone() {}

_sSkeleton::HierarchyFault _sSkeleton::checkHierarchy(int* faultBone) const
{
    const int count = bone.getSize();
    auto fail = [faultBone](HierarchyFault fault, int index) {
        if (faultBone)
            *faultBone = index;
        return fault;
    };
    if (faultBone)
        *faultBone = -1;
    if (count <= 0)
        return kHIERARCHY_OK;
    // Positions by bone, so that a stream of many bones costs no quadratic search. An empty
    // entry has no position: no link can name it.
    std::unordered_map<const _sBone*, int> positions;
    positions.reserve(static_cast<size_t>(count));
    for (int i = count - 1; i >= 0; --i)
        if (bone[i])
            positions[bone[i]] = i;
    auto positionOf = [&positions](const _sBone* target) -> int {
        const auto found = positions.find(target);
        return found == positions.end() ? -1 : found->second;
    };
    // child and sibling as positions, so that the walk below needs no search; -1 also for the
    // empty entries, which the walk thus never enters.
    std::vector<int> childOf(static_cast<size_t>(count), -1);
    std::vector<int> siblingOf(static_cast<size_t>(count), -1);

    bool rootSeen = false;
    for (int i = 0; i < count; ++i) {
        const _sBone* b = bone[i];
        if (!b)
            continue;
        if (!rootSeen && b->parentIndex != -1)
            return fail(kHIERARCHY_ROOT_HAS_PARENT, i);
        rootSeen = true;
        if (b->parentIndex != -1 && (b->parentIndex < 0 || b->parentIndex >= i))
            return fail(kHIERARCHY_PARENT_ORDER, i);
        // The tree attaches a bone to the node built for its parent; an empty entry builds none.
        if (b->parentIndex != -1 && !bone[b->parentIndex])
            return fail(kHIERARCHY_PARENT_EMPTY, i);
        if (b->blendIndex != -1
            && (b->blendIndex < 0 || static_cast<uint32_t>(b->blendIndex) >= blendBoneNumber))
            return fail(kHIERARCHY_BLEND_INDEX, i);
    }
    for (int i = 0; i < count; ++i) {
        const _sBone* b = bone[i];
        if (!b)
            continue;
        if (b->parent && positionOf(b->parent) < 0)
            return fail(kHIERARCHY_FOREIGN_LINK, i);
        if (b->child && (childOf[static_cast<size_t>(i)] = positionOf(b->child)) < 0)
            return fail(kHIERARCHY_FOREIGN_LINK, i);
        if (b->sibling && (siblingOf[static_cast<size_t>(i)] = positionOf(b->sibling)) < 0)
            return fail(kHIERARCHY_FOREIGN_LINK, i);
    }
    // The sub-tree walks follow child, then sibling. Depth-first over that graph, marking bones
    // on the current path: meeting a marked bone again is a circle the walks would never leave.
    enum : char { kUnseen, kOnPath, kDone };
    std::vector<char> state(static_cast<size_t>(count), kUnseen);
    std::vector<std::pair<int, int>> stack; // bone, next edge to follow (0 child, 1 sibling)
    for (int start = 0; start < count; ++start) {
        if (!bone[start] || state[static_cast<size_t>(start)] != kUnseen)
            continue;
        stack.push_back({start, 0});
        state[static_cast<size_t>(start)] = kOnPath;
        while (!stack.empty()) {
            auto& [at, edge] = stack.back();
            if (edge > 1) {
                state[static_cast<size_t>(at)] = kDone;
                stack.pop_back();
                continue;
            }
            const int next =
                edge == 0 ? childOf[static_cast<size_t>(at)] : siblingOf[static_cast<size_t>(at)];
            const int from = at;
            ++edge;
            if (next < 0)
                continue;
            if (state[static_cast<size_t>(next)] == kOnPath)
                return fail(kHIERARCHY_CYCLE, from);
            if (state[static_cast<size_t>(next)] == kUnseen) {
                state[static_cast<size_t>(next)] = kOnPath;
                stack.push_back({next, 0});
            }
        }
    }
    return kHIERARCHY_OK;
}

const char* _sSkeleton::describe(HierarchyFault fault)
{
    switch (fault) {
    case kHIERARCHY_OK:
        return "ok";
    case kHIERARCHY_ROOT_HAS_PARENT:
        return "first bone has a parent";
    case kHIERARCHY_PARENT_ORDER:
        return "parent index out of order or out of range";
    case kHIERARCHY_PARENT_EMPTY:
        return "parent index names an empty bone slot";
    case kHIERARCHY_BLEND_INDEX:
        return "blend index out of range";
    case kHIERARCHY_FOREIGN_LINK:
        return "bone link outside the skeleton";
    case kHIERARCHY_CYCLE:
        return "bone links form a cycle";
    }
    return "unknown";
}

bool _sSkeleton::postDeserialize(int version)
{
    (void)version;
    return checkHierarchy() == kHIERARCHY_OK;
}

} // namespace _sSerial
