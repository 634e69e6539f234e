/*
 * Keeps the links of a node in step, so that a tree can be walked as a plain list through _pNext.
 * The calls that insert a forest refuse one that would close a circle, remember the node that
 * followed the place of insertion, and let the last node of the new forest lead on to it. addChild
 * and addSibling finish through linkParent, which setParent shares. The scene node part holds the
 * matrices and merges bounding spheres for the tree.
 */
#include "engine/scene/node/sNode.h"

#include <cmath>

#include "core/nuvoset/Platform.h"

namespace {

// True when x is reached by walking the forest of first in pre-order. Relies on the threading
// of that forest, which every linking operation keeps.
bool nodeForestHolds(_sNode* first, const _sNode* x)
{
    if (!first || !x)
        return false;
    // The walk has to stop at the forest's last node: its next may lead on to the sibling of an
    // ancestor, which lies outside the forest.
    const _sNode* last = _sNode::getLastNode(first);
    for (const _sNode* n = first; n; n = n->getNext()) {
        if (n == x)
            return true;
        if (n == last)
            break;
    }
    return false;
}

bool isEmptyBSphere(const _sSerial::_sVector4d& s)
{
    return s.x == 0.0f && s.y == 0.0f && s.z == 0.0f && s.w == 0.0f;
}

} // namespace

_sNode::_sNode(unsigned long id, unsigned long flags)
    : _ulFlags(static_cast<uint32_t>(flags)), _ulTypeMask(kTYPE_NODE),
      _ulId(static_cast<uint32_t>(id))
{}

_sNode::~_sNode() = default;

void _sNode::destroy() {}

void _sNode::update() {}

_sNode* _sNode::getEndChild() const
{
    return _pChild ? _pChild->getEndSibling() : nullptr;
}

_sNode* _sNode::getEndSibling() const
{
    const _sNode* n = this;
    while (n->_pSibling)
        n = n->_pSibling;
    return const_cast<_sNode*>(n);
}

_sNode* _sNode::getNextNodeAbove() const
{
    for (const _sNode* a = _pParent; a; a = a->_pParent)
        if (a->_pSibling)
            return a->_pSibling;
    return nullptr;
}

_sNode* _sNode::getLastNode(_sNode* x)
{
    if (!x)
        return nullptr;
    // Goes to the end of the sibling chain, then into that node's children, until the end node has
    // none. With A followed by sibling B, and B holding C and D, the path from A is B, C, D.
    for (;;) {
        x = x->getEndSibling();
        if (!x->_pChild)
            return x;
        x = x->_pChild;
    }
}

_sNode* _sNode::getSubtreeLast() const
{
    return _pChild ? getLastNode(_pChild) : const_cast<_sNode*>(this);
}

bool _sNode::refusesForest(const _sNode* p, const char* operation) const
{
    const _sNode* top = this;
    while (top->_pParent)
        top = top->_pParent;
    if (!nodeForestHolds(const_cast<_sNode*>(p), this)
        && !nodeForestHolds(const_cast<_sNode*>(top), p))
        return false;
    nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                              "_sNode : %s refused, the node is linked here already.\n", operation);
    return true;
}

void _sNode::addChild(_sNode* p)
{
    if (!p || refusesForest(p, "addChild"))
        return;
    // Both are read before the child links change, since getSubtreeLast follows them. With P -> A
    // -> F in next order, adding B finds tail A and follow F and leaves P -> A -> B -> F.
    _sNode* tail = getSubtreeLast();
    _sNode* follow = tail->_pNext;
    if (_pChild)
        getEndChild()->_pSibling = p;
    else
        _pChild = p;
    tail->_pNext = p;
    getLastNode(p)->_pNext = follow;
    // Every appended sibling becomes a child here, so walks upward from any of them agree with
    // the threading.
    for (_sNode* s = p->_pSibling; s; s = s->_pSibling)
        s->_pParent = this;
    // p is already in the child chain, so linkParent finds it and leaves the child list as it is.
    p->linkParent(this);
}

void _sNode::addSibling(_sNode* p)
{
    if (!p || refusesForest(p, "addSibling"))
        return;
    _sNode* end = getEndSibling();
    _sNode* tail = end->getSubtreeLast();
    _sNode* follow = tail->_pNext;
    end->_pSibling = p;
    tail->_pNext = p;
    getLastNode(p)->_pNext = follow;
    for (_sNode* s = p->_pSibling; s; s = s->_pSibling)
        s->_pParent = _pParent;
    p->linkParent(_pParent);
}

void _sNode::setParent(_sNode* parent)
{
    // A parent within this node's forest would make it its own ancestor.
    if (parent && nodeForestHolds(this, parent)) {
        nuvo::Platform::diagnosis(
            nuvo::LEVEL_WARNING,
            "_sNode : setParent refused, the parent lies in the node's forest.\n");
        return;
    }
    linkParent(parent);
}

void _sNode::linkParent(_sNode* parent)
{
    _pParent = parent;
    if (parent) {
        bool found = false;
        for (const _sNode* c = parent->_pChild; c && !found; c = c->_pSibling)
            found = c == this;
        if (!found) {
            parent->_pChild = this;
            parent->_pNext = this;
        }
    }
    // Needs the new parent link, as getNextNodeAbove climbs through it; without a parent the
    // forest ends in null.
    getLastNode(this)->_pNext = getNextNodeAbove();
}

void _sNode::setChild(_sNode* p)
{
    // Without children this is the node's own next, so a null p on a childless node changes
    // nothing.
    _sNode* follow = getSubtreeLast()->_pNext;
    // p's forest must not reach this node or the node that will follow it, or next runs in a
    // circle.
    if (p && (nodeForestHolds(p, this) || nodeForestHolds(p, follow))) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                                  "_sNode : setChild refused, the links would run in a circle.\n");
        return;
    }
    _pChild = p;
    if (!p) {
        _pNext = follow;
        return;
    }
    _pNext = p;
    getLastNode(p)->_pNext = follow;
}

void _sNode::setSibling(_sNode* p)
{
    // follow lies behind the sibling chain being cut off, tail is the end of this node's own
    // subtree. With N -> c -> S -> F, c a child and S a sibling of N, setSibling(T) leaves N -> c
    // -> T -> F.
    _sNode* follow = getLastNode(this)->_pNext;
    _sNode* tail = getSubtreeLast();
    if (p && (nodeForestHolds(p, this) || nodeForestHolds(p, tail) || nodeForestHolds(p, follow))) {
        nuvo::Platform::diagnosis(
            nuvo::LEVEL_WARNING, "_sNode : setSibling refused, the links would run in a circle.\n");
        return;
    }
    _pSibling = p;
    if (!p) {
        tail->_pNext = follow;
        return;
    }
    tail->_pNext = p;
    getLastNode(p)->_pNext = follow;
}

const char* _sNode::getType() const
{
    return "_sNode";
}

const char* _sNode::putConsole(char*, unsigned long)
{
    return getType();
}

_sSceneNode::_sSceneNode(unsigned long id, _sSerial::_sBone* bone, unsigned long flags)
    : _sNode(id, flags), _vBSphere(_sSerial::_sVector4d::zero), _slBlendIndex(-1),
      _mLocal(_sSerial::_sMatrix34::unit), _mWorld(_sSerial::_sMatrix34::unit),
      _mDefault(_sSerial::_sMatrix34::unit), _pBone(bone)
{
    addType(kTYPE_SCENE_NODE);
}

_sSceneNode::~_sSceneNode() = default;

const char* _sSceneNode::getType() const
{
    return "_sSceneNode";
}

const char* _sSceneNode::putConsole(char*, unsigned long)
{
    return getType();
}

_sSceneNode* _sSceneNode::setLocalMatrix(const _sSerial::_sMatrix34* m)
{
    // A null m keeps the matrix but still sets the flag, here and in the two setters below.
    if (m)
        _mLocal = *m;
    _ulFlags |= kFLAG_MATRIX_SET;
    return this;
}

_sSceneNode* _sSceneNode::setWorldMatrix(const _sSerial::_sMatrix34* m)
{
    if (m)
        _mWorld = *m;
    _ulFlags |= kFLAG_MATRIX_SET;
    return this;
}

_sSceneNode* _sSceneNode::setDefaultMatrix(const _sSerial::_sMatrix34* m)
{
    if (m)
        _mDefault = *m;
    _ulFlags |= kFLAG_MATRIX_SET;
    return this;
}

void _sSceneNode::mergeBSphere(_sSerial::_sVector4d* a, const _sSerial::_sVector4d* b)
{
    if (!a || !b)
        return;
    if (isEmptyBSphere(*a)) {
        *a = *b;
        return;
    }
    if (isEmptyBSphere(*b))
        return;
    const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    const float dist2 = dx * dx + dy * dy + dz * dz;
    // Equal centres give dist2 = 0 and leave through the next test, so the division by dist
    // further down does not meet a zero.
    const float dr = b->w - a->w;
    // One sphere lies inside the other: keep the larger.
    if (dr * dr >= dist2) {
        if (dr >= 0.0f)
            *a = *b;
        return;
    }
    const float dist = std::sqrt(dist2);
    // k is the share of the way from a's centre to b's. With a at x = 0, radius 1, and b at x = 4,
    // radius 3: k = (3 + 4 - 1) / 8 = 0.75, the centre becomes x = 3 and the radius 4, which spans
    // -1 to 7. It reads a->w, so the radius is written last.
    const float k = (b->w + dist - a->w) / (2.0f * dist);
    a->x += dx * k;
    a->y += dy * k;
    a->z += dz * k;
    a->w = (a->w + b->w + dist) * 0.5f;
}
