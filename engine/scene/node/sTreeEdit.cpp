// Grafting bones into built trees, replacing and rebinding nodes, moving subtrees between trees.
// Every operation leaves the name table, the model map and the ids consistent with the nodes.
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "engine/database/sBone.h"
#include "engine/database/sSkeleton.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sModel.h"

namespace {

_sModelNode* editModelNode(_sNode* node)
{
    return node && node->isType(_sNode::kTYPE_MODEL_NODE) ? static_cast<_sModelNode*>(node)
                                                          : nullptr;
}

// The sibling before node in its parent's child chain (or in the top-level chain from first);
// null when node comes first or is not in the chain.
_sNode* editPrecedingSibling(_sNode* first, const _sNode* node)
{
    for (_sNode* n = first; n; n = n->getSibling())
        if (n->getSibling() == node)
            return n;
    return nullptr;
}

// True when x lies in the forest of node: some ancestor of x (or x) is node or one of its
// following siblings.
bool editForestHolds(const _sNode* node, const _sNode* x)
{
    for (const _sNode* a = x; a; a = a->getParent())
        for (const _sNode* s = node; s; s = s->getSibling())
            if (s == a)
                return true;
    return false;
}

} // namespace

bool _sTree::holds(const _sNode* node) const
{
    for (const _sNode* n = pRoot; n; n = n->getNext())
        if (n == node)
            return true;
    return false;
}

void _sTree::rebuildTables()
{
    mNameTable.clear();
    mModelMap.clear();
    ulNextID = 0;
    for (_sNode* n = pRoot; n; n = n->getNext()) {
        n->setID(static_cast<uint32_t>(ulNextID));
        enterNode(n);
        ++ulNextID;
    }
}

void _sTree::appendBone(_sSceneNode* node, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton)
{
    // Nodes of another tree would enter this tree's tables and outlive their entries there.
    if (!node || !bone || !holds(node))
        return;
    // Bones built in memory are not checked for circles in their child and sibling links; a
    // bone met twice ends the walk instead of growing the tree without end.
    std::unordered_set<const _sSerial::_sBone*> seen;
    auto make = [&](_sSerial::_sBone* b, _sNode* under) -> _sSceneNode* {
        if (!seen.insert(b).second) {
            std::printf("[_sTree] bone \"%s\" is reached twice, its links run in a circle\n",
                        b->name.getText() ? b->name.getText() : "");
            return nullptr;
        }
        _sSceneNode* made = createOwnNode(skeleton, b);
        ++ulNextID;
        enterNode(made);
        under->addChild(made);
        return made;
    };

    _sSceneNode* levelNode = make(bone, node);
    _sSerial::_sBone* levelBone = bone;
    while (levelNode && levelBone->child) {
        _sSerial::_sBone* first = levelBone->child;
        _sSceneNode* firstNode = nullptr;
        for (_sSerial::_sBone* b = first; b; b = b->sibling) {
            _sSceneNode* made = make(b, levelNode);
            if (!made)
                break;
            if (b == first)
                firstNode = made;
        }
        levelBone = first;
        levelNode = firstNode;
    }
}

void _sTree::appendBone(unsigned long id, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton)
{
    _sNode* node = getNode(id);
    if (node && node->isType(_sNode::kTYPE_SCENE_NODE))
        appendBone(static_cast<_sSceneNode*>(node), bone, skeleton);
}

_sSceneNode* _sTree::swapBone(_sSceneNode* node, _sSerial::_sBone* bone,
                              _sSerial::_sSkeleton* skeleton)
{
    if (!node || !bone || !holds(node))
        return nullptr;
    _sNode* parent = node->getParent();
    if (!parent) {
        std::printf("[_sTree] swapBone refused: node \"%s\" has no parent\n",
                    node->name.getText() ? node->name.getText() : "");
        return nullptr;
    }
    // The children are cut out before they are destroyed: cutting walks the old child list.
    if (_sNode* child = node->getChild()) {
        std::vector<_sNode*> below;
        collectForest(child, &below);
        node->setChild(nullptr);
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
            leaveNode(*it);
            delete *it;
        }
    }
    appendBone(node, bone, skeleton);
    auto* made = static_cast<_sSceneNode*>(node->getChild());
    if (!made)
        return nullptr;

    _sNode* after = node->getSibling();
    if (parent->getChild() == node)
        parent->setChild(made);
    else if (_sNode* before = editPrecedingSibling(parent->getChild(), node))
        before->setSibling(made);
    made->setSibling(after);
    made->setParent(parent);

    // node is cut out of every chain now; its own links point at nodes that live on.
    leaveNode(node);
    delete node;
    return made;
}

_sSceneNode* _sTree::swapBone(unsigned long id, _sSerial::_sBone* bone,
                              _sSerial::_sSkeleton* skeleton)
{
    _sNode* node = getNode(id);
    if (!node || !node->isType(_sNode::kTYPE_SCENE_NODE))
        return nullptr;
    return swapBone(static_cast<_sSceneNode*>(node), bone, skeleton);
}

void _sTree::setNodeBone(_sNode* node, _sSerial::_sBone* bone)
{
    if (!node || !bone || !node->isType(_sNode::kTYPE_SCENE_NODE) || !holds(node))
        return;
    auto* scene = static_cast<_sSceneNode*>(node);
    leaveNode(node);
    scene->setBone(bone);
    node->name.set(bone->name.getText() ? bone->name.getText() : "");
    enterNode(node);
    if (_sModelNode* m = editModelNode(node))
        if (_sModel* model = m->getModel())
            model->initialize(bone->shapeHeader);
}

void _sTree::moveto(_sTree* source, _sNode* node, _sNode* target, bool asChild)
{
    if (!source || !node || !target) {
        std::printf("[_sTree] moveto refused: no source tree, node or target\n");
        return;
    }
    _sNode* parent = node->getParent();
    _sNode* before = parent ? editPrecedingSibling(parent->getChild(), node)
                            : editPrecedingSibling(source->pRoot, node);
    // Checked before anything is cut: a refused move must not leave the forest orphaned.
    const bool inSource =
        source->holds(node)
        && (parent ? (parent->getChild() == node || before) : (source->pRoot == node || before));
    if (!inSource || !holds(target) || editForestHolds(node, target)) {
        std::printf("[_sTree] moveto refused: node \"%s\" is not in the source tree, or the "
                    "target is not in this tree or lies in the moved nodes\n",
                    node->name.getText() ? node->name.getText() : "");
        return;
    }

    if (parent) {
        if (parent->getChild() == node)
            parent->setChild(nullptr);
        else
            before->setSibling(nullptr);
    } else if (source->pRoot == node) {
        source->pRoot = nullptr;
    } else {
        before->setSibling(nullptr);
    }
    node->setParent(nullptr);
    source->rebuildTables();

    if (asChild)
        target->addChild(node);
    else
        target->addSibling(node);
    rebuildTables();

    if (source == this)
        return;
    // The source may free its buffer while the moved skinned models still draw; they draw with
    // this tree's buffer from now on.
    const _sNode* end = node->getParent() ? node->getNextNodeAbove() : nullptr;
    for (_sNode* n = node; n && n != end; n = n->getNext()) {
        _sModelNode* m = editModelNode(n);
        if (!m || !m->isType(_sNode::kTYPE_VB_MODEL_NODE))
            continue;
        if (auto* vb = dynamic_cast<_sVertexBlendModel*>(m->getModel()))
            vb->setVertexBlendMtx(pVertexBlendBuffer,
                                  pVertexBlendBuffer ? ulVertexBlendNumber : 0u);
    }
}

void _sTree::movetoChild(_sTree* source, _sNode* target)
{
    moveto(source, source ? source->pRoot : nullptr, target, true);
}

void _sTree::movetoSibling(_sTree* source, _sNode* target)
{
    moveto(source, source ? source->pRoot : nullptr, target, false);
}

void _sTree::movetoChild(_sTree* source, _sNode* node, _sNode* target)
{
    moveto(source, node, target, true);
}

void _sTree::movetoSibling(_sTree* source, _sNode* node, _sNode* target)
{
    moveto(source, node, target, false);
}
