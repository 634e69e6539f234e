// Scene nodes: the four links and the pre-order walk under every linking operation (checked
// against the invariant after each step), refusals of links that would run in a circle, flags
// and type masks, the matrix setters, bounding-sphere merges and construction defaults.
#include "engine/scene/node/sNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using _sSerial::_sMatrix34;
using _sSerial::_sVector4d;

namespace scenenodetest {
namespace {

// Owns the nodes of one test; links between them are the test's business.
class Nodes
{
public:
    // The id passed to a node is the number of nodes owned before it, so the first one made gets
    // 0. ConstructionDefaults relies on that.
    _sSceneNode* make(const char* name, unsigned long flags = _sNode::kFLAG_DEFAULT)
    {
        // The vector holds unique_ptrs, so growth moves only the pointers and node addresses
        // handed out earlier stay valid for the whole test.
        owned.emplace_back(new _sSceneNode(owned.size(), nullptr, flags));
        owned.back()->name.set(name);
        return static_cast<_sSceneNode*>(owned.back().get());
    }
    _sNode* makePlain(const char* name)
    {
        owned.emplace_back(new _sNode(owned.size(), _sNode::kFLAG_DEFAULT));
        owned.back()->name.set(name);
        return owned.back().get();
    }

    std::vector<std::unique_ptr<_sNode>> owned;
};

// The names met walking next from first; "..." marks a walk that did not end (a circle).
std::string walk(const _sNode* first)
{
    std::string out;
    int steps = 0;
    for (const _sNode* n = first; n; n = n->getNext()) {
        // The cap must stay above the size of any tree built here. A circle is cut at the 65th
        // step, and the dots are appended to the names gathered so far.
        if (++steps > 64)
            return out + "...";
        if (!out.empty())
            out += ' ';
        out += n->name.getText();
    }
    return out;
}

// What next must be by the invariant, from the other three links.
const _sNode* expectedNext(const _sNode* n)
{
    // The order of the three cases defines pre-order. In the small tree R gives A, A gives K, K
    // has neither child nor sibling and gives B from above, and B gives null.
    if (n->getChild())
        return n->getChild();
    if (n->getSibling())
        return n->getSibling();
    return n->getNextNodeAbove();
}

// Every node reached from first (by the structure, not by next) keeps the invariant, and each
// child's parent link names the node whose child chain holds it. Empty when all hold.
std::string faults(_sNode* first)
{
    std::string out;
    // The walk also follows the siblings of first, so passing a root covers the top-level nodes
    // after it too. The parent links of first and of those siblings are not checked, since no
    // child chain here holds them.
    std::vector<_sNode*> stack{first};
    int visited = 0;
    // The cap stops the loop when wrong links lead back to nodes already seen. Null entries are
    // popped without counting towards it.
    while (!stack.empty() && visited < 64) {
        _sNode* n = stack.back();
        stack.pop_back();
        if (!n)
            continue;
        ++visited;
        if (n->getNext() != expectedNext(n))
            out += std::string("next of ") + n->name.getText() + "; ";
        for (_sNode* c = n->getChild(); c; c = c->getSibling())
            if (c->getParent() != n)
                out += std::string("parent of ") + c->name.getText() + "; ";
        // The sibling goes on the stack before the child so that the child is popped first, which
        // reports faults in pre-order.
        stack.push_back(n->getSibling());
        stack.push_back(n->getChild());
    }
    return out;
}

// R with children A and B, K under A.
struct SmallTree
{
    SmallTree()
    {
        r = nodes.make("R");
        a = nodes.make("A");
        b = nodes.make("B");
        k = nodes.make("K");
        r->setParent(nullptr);
        r->addChild(a);
        r->addChild(b);
        // K is added once A already has the sibling B, so K's next must be taken from what
        // followed A. The result is R to A, A to K, K to B, and B to null.
        a->addChild(k);
    }
    Nodes nodes;
    _sSceneNode *r, *a, *b, *k;
};

TEST(SceneNode, WalkOfASmallTreeIsPreOrderAndTheEndQueriesAgree)
{
    SmallTree t;
    EXPECT_EQ(walk(t.r), "R A K B");
    EXPECT_EQ(faults(t.r), "");
    EXPECT_EQ(t.r->getEndChild(), t.b);
    EXPECT_EQ(_sNode::getLastNode(t.r), t.b);
    EXPECT_EQ(t.k->getNextNodeAbove(), t.b);
    EXPECT_EQ(t.a->getEndSibling(), t.b);
    EXPECT_EQ(t.b->getEndSibling(), t.b);
    EXPECT_EQ(t.a->getParent(), t.r);
    EXPECT_EQ(t.k->getParent(), t.a);
    EXPECT_EQ(t.r->getChild(), t.a);
    EXPECT_EQ(t.a->getSibling(), t.b);
    // getLastNode covers the start node, its following siblings and everything below them. From A
    // that reaches B, while K has no sibling or child and is its own last node, although its next
    // is B.
    EXPECT_EQ(_sNode::getLastNode(t.a), t.b) << "the forest of A holds B";
    EXPECT_EQ(_sNode::getLastNode(t.k), t.k);
}

TEST(SceneNode, ANodeWithoutChildrenEndsItsOwnForest)
{
    Nodes n;
    _sNode* x = n.make("X");
    EXPECT_EQ(x->getEndChild(), nullptr);
    EXPECT_EQ(_sNode::getLastNode(x), x);
    EXPECT_EQ(x->getNextNodeAbove(), nullptr) << "a root has nothing above";
    EXPECT_EQ(x->getEndSibling(), x);
    EXPECT_EQ(_sNode::getLastNode(nullptr), nullptr);
}

TEST(SceneNode, FirstChildBecomesNextAndItsSubtreeTakesTheOldSuccessor)
{
    SmallTree t;
    _sSceneNode* c = t.nodes.make("C");
    _sSceneNode* d = t.nodes.make("D");
    c->addChild(d);
    // C arrives with D already below it, so the old successor of K must move to D, the last node
    // of the added subtree, and not to C.
    t.k->addChild(c);
    EXPECT_EQ(t.k->getNext(), c);
    EXPECT_EQ(d->getNext(), t.b) << "the next node above K";
    EXPECT_EQ(walk(t.r), "R A K C D B");
    EXPECT_EQ(faults(t.r), "");

    _sSceneNode* e = t.nodes.make("E");
    // This is the same step at the tail of the walk: B had no successor, so E inherits null.
    t.b->addChild(e);
    EXPECT_EQ(e->getNext(), nullptr);
    EXPECT_EQ(walk(t.r), "R A K C D B E");
    EXPECT_EQ(faults(t.r), "");
}

TEST(SceneNode, AddChildAppendsAWholeForestAfterTheLastChild)
{
    SmallTree t;
    _sSceneNode* p = t.nodes.make("P");
    _sSceneNode* q = t.nodes.make("Q");
    _sSceneNode* s = t.nodes.make("S");
    p->addSibling(q);
    q->addChild(s);
    EXPECT_EQ(walk(p), "P Q S");

    // Three next links are at stake: K goes from B to P, S at the end of the forest goes from null
    // to B, and P to Q to S stays as it was.
    t.a->addChild(p);
    EXPECT_EQ(walk(t.r), "R A K P Q S B");
    // The end child is the last direct child. S comes later in the walk but is a grandchild of A.
    EXPECT_EQ(t.a->getEndChild(), q);
    EXPECT_EQ(p->getParent(), t.a);
    EXPECT_EQ(q->getParent(), t.a) << "every appended sibling becomes a child of A";
    EXPECT_EQ(s->getParent(), q);
    EXPECT_EQ(faults(t.r), "");
}

TEST(SceneNode, AddSiblingOnARootMakesASecondTopLevelNode)
{
    SmallTree t;
    _sSceneNode* p = t.nodes.make("P");
    _sSceneNode* c = t.nodes.make("C");
    p->addChild(c);
    // The call is made on R, yet the next link that has to change is B's, because B ends R's
    // subtree. R's own next stays A.
    t.r->addSibling(p);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(t.r->getSibling(), p);
    EXPECT_EQ(t.b->getNext(), p) << "reached after the root's subtree";
    EXPECT_EQ(walk(t.r), "R A K B P C");
    EXPECT_EQ(faults(t.r), "");

    _sSceneNode* x = t.nodes.make("X");
    // X takes over both the parent of K and its old successor: K now leads to X, and X leads to B.
    t.k->addSibling(x);
    EXPECT_EQ(x->getParent(), t.a);
    EXPECT_EQ(walk(t.r), "R A K X B P C");
    EXPECT_EQ(faults(t.r), "");
}

TEST(SceneNode, SetChildNullCutsTheChildrenAndNextFollowsOn)
{
    {
        SmallTree t;
        t.a->setChild(nullptr);
        EXPECT_EQ(t.a->getChild(), nullptr);
        EXPECT_EQ(t.a->getNext(), t.b) << "with a sibling: next is the sibling";
        EXPECT_EQ(walk(t.r), "R A B");
        EXPECT_EQ(faults(t.r), "");
        // Code that cuts a child this way and goes on using it must reset its parent itself, as
        // the removal test below does.
        EXPECT_EQ(t.k->getParent(), t.a) << "the cut node's links are left alone";
    }
    {
        SmallTree t;
        _sSceneNode* c = t.nodes.make("C");
        t.b->addChild(c);
        t.k->setChild(nullptr); // nothing to cut
        // C ended the whole walk, so B takes over a null successor here, where A in the block
        // above took over B.
        t.b->setChild(nullptr);
        EXPECT_EQ(t.b->getNext(), nullptr) << "without a sibling: what followed the subtree";
        EXPECT_EQ(walk(t.r), "R A K B");
        EXPECT_EQ(faults(t.r), "");
    }
}

TEST(SceneNode, SetChildReplacesTheChildListWithAForest)
{
    SmallTree t;
    _sSceneNode* p = t.nodes.make("P");
    _sSceneNode* q = t.nodes.make("Q");
    p->addSibling(q);
    // K drops out of the walk and the end of the new forest, Q, takes over K's successor B. Only
    // next links are checked here, not the parents of P and Q.
    t.a->setChild(p);
    EXPECT_EQ(walk(t.r), "R A P Q B");
    EXPECT_EQ(t.a->getNext(), p);
    EXPECT_EQ(q->getNext(), t.b);
}

TEST(SceneNode, SetSiblingReplacesTheFollowingChain)
{
    SmallTree t;
    _sSceneNode* c = t.nodes.make("C");
    _sSceneNode* x = t.nodes.make("X");
    t.r->addChild(c);   // R: A(K) B C
    // C already sits behind B in the same chain. Linking A straight to it must also move K's next
    // from B to C, because K ends A's subtree.
    t.a->setSibling(c); // cut B out
    EXPECT_EQ(walk(t.r), "R A K C");
    EXPECT_EQ(faults(t.r), "");
    t.a->setSibling(nullptr);
    EXPECT_EQ(t.k->getNext(), nullptr);
    EXPECT_EQ(walk(t.r), "R A K");
    t.a->setSibling(x);
    // The order matters: X is already in R's child chain when its parent is set, so A stays in the
    // list. Setting the parent of a node outside the chain would make it R's only child, as a
    // later test shows.
    x->setParent(t.r);
    EXPECT_EQ(walk(t.r), "R A K X");
    EXPECT_EQ(faults(t.r), "");
}

TEST(SceneNode, RemovingAnyNodeThroughItsNeighboursKeepsTheRestConsistent)
{
    // Unlink by the owner's steps: the neighbour before it (or the parent) skips it, then the
    // node becomes a top-level node of its own.
    const char* const victims[] = {"A", "K", "B"};
    // The three cases differ in shape: A is a first child with a child and a sibling, K is an only
    // child, and B is a last child.
    for (const char* victim : victims) {
        SCOPED_TRACE(victim);
        SmallTree t;
        _sNode* v = std::strcmp(victim, "A") == 0   ? static_cast<_sNode*>(t.a)
                    : std::strcmp(victim, "K") == 0 ? static_cast<_sNode*>(t.k)
                                                    : static_cast<_sNode*>(t.b);
        _sNode* parent = v->getParent();
        _sNode* before = nullptr;
        // The victim must be in its parent's chain, or this loop would run past the end. For a
        // first child, before stays null and the parent's child link is the one to change.
        for (_sNode* c = parent->getChild(); c != v; c = c->getSibling())
            before = c;
        // The rest of the chain has to be saved now, since the next call clears the only link to
        // it.
        _sNode* rest = v->getSibling();
        // Without this cut the victim would take its following siblings along. Removing A leaves
        // "R B" and a separate "A K".
        v->setSibling(nullptr);
        if (before)
            before->setSibling(rest);
        else
            parent->setChild(rest);
        v->setParent(nullptr);
        EXPECT_EQ(faults(t.r), "");
        EXPECT_EQ(faults(v), "");
        EXPECT_EQ(walk(v).find("..."), std::string::npos);
        std::string remaining = walk(t.r);
        // Searching for the name as plain text works only because node names here are single
        // letters and none is part of another.
        EXPECT_EQ(remaining.find(victim), std::string::npos) << remaining;
    }
}

TEST(SceneNode, SetParentOutsideTheChildListMakesTheNodeTheWholeList)
{
    SmallTree t;
    _sSceneNode* x = t.nodes.make("X");
    x->setParent(t.b);
    EXPECT_EQ(t.b->getChild(), x);
    EXPECT_EQ(t.b->getNext(), x);
    EXPECT_EQ(walk(t.r), "R A K B X");
    EXPECT_EQ(faults(t.r), "");

    _sSceneNode* y = t.nodes.make("Y");
    // Y replaces K as the whole child list of A and also takes over K's successor, B.
    y->setParent(t.a); // A's child K is no longer reached from A
    EXPECT_EQ(t.a->getChild(), y);
    EXPECT_EQ(walk(t.r), "R A Y B X");
    EXPECT_EQ(y->getNext(), t.b);
}

struct RefusalRow
{
    const char* name;
    // This is a plain function pointer, so the lambdas in the table cannot capture anything and
    // must reach all nodes through the tree they are given.
    void (*link)(SmallTree&);
};

TEST(SceneNode, LinksThatWouldRunInACircleAreRefusedAndChangeNothing)
{
    // Each row name gives the call and how the argument relates to the node it is made on. The two
    // null rows pin down that addChild and addSibling ignore null, unlike setChild and setSibling,
    // where null cuts the chain.
    const RefusalRow rows[] = {
        {"addChildSelf", [](SmallTree& t) { t.a->addChild(t.a); }},
        {"addChildAncestor", [](SmallTree& t) { t.k->addChild(t.r); }},
        {"addChildExistingChild", [](SmallTree& t) { t.r->addChild(t.a); }},
        {"addChildSiblingOfSelf", [](SmallTree& t) { t.a->addChild(t.b); }},
        {"addChildEarlierCousin", [](SmallTree& t) { t.b->addChild(t.k); }},
        {"addChildNull", [](SmallTree& t) { t.a->addChild(nullptr); }},
        {"addSiblingSelf", [](SmallTree& t) { t.b->addSibling(t.b); }},
        {"addSiblingAncestor", [](SmallTree& t) { t.k->addSibling(t.a); }},
        {"addSiblingEarlierSibling", [](SmallTree& t) { t.b->addSibling(t.a); }},
        {"addSiblingNull", [](SmallTree& t) { t.b->addSibling(nullptr); }},
        {"setParentSelf", [](SmallTree& t) { t.a->setParent(t.a); }},
        {"setParentDescendant", [](SmallTree& t) { t.r->setParent(t.k); }},
        {"setParentFollowingSibling", [](SmallTree& t) { t.a->setParent(t.b); }},
        {"setChildSelf", [](SmallTree& t) { t.a->setChild(t.a); }},
        {"setChildAncestor", [](SmallTree& t) { t.k->setChild(t.r); }},
        {"setChildOwnSibling", [](SmallTree& t) { t.a->setChild(t.b); }},
        {"setSiblingSelf", [](SmallTree& t) { t.b->setSibling(t.b); }},
        {"setSiblingAncestor", [](SmallTree& t) { t.k->setSibling(t.r); }},
        {"setSiblingEarlierSibling", [](SmallTree& t) { t.b->setSibling(t.a); }},
        {"setSiblingOwnChild", [](SmallTree& t) { t.a->setSibling(t.k); }},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh tree for each row keeps a link that was wrongly accepted from upsetting the rows
        // after it.
        SmallTree t;
        row.link(t);
        EXPECT_EQ(walk(t.r), "R A K B");
        EXPECT_EQ(faults(t.r), "");
        // The root's parent needs its own check, because faults compares parent links only for
        // nodes found in a child chain. The setParentDescendant row depends on it.
        EXPECT_EQ(t.r->getParent(), nullptr);
        EXPECT_EQ(t.a->getParent(), t.r);
        EXPECT_EQ(t.k->getParent(), t.a);
        EXPECT_EQ(t.b->getParent(), t.r);
    }
}

TEST(SceneNode, TypeMasksNamesAndConsoleText)
{
    Nodes n;
    _sNode* plain = n.makePlain("N");
    _sSceneNode* scene = n.make("S");
    EXPECT_EQ(plain->getTypeMask(), 1u);
    // A derived type keeps the bit of its base and adds its own: 3 is 1 for the plain node plus 2.
    // A scene node therefore still counts as a plain node.
    EXPECT_EQ(scene->getTypeMask(), 3u);
    EXPECT_TRUE(scene->isType(_sNode::kTYPE_SCENE_NODE));
    EXPECT_FALSE(plain->isType(_sNode::kTYPE_SCENE_NODE));
    EXPECT_FALSE(scene->isType(_sNode::kTYPE_MODEL_NODE));
    EXPECT_STREQ(plain->getType(), "_sNode");
    EXPECT_STREQ(scene->getType(), "_sSceneNode");

    char buffer[16];
    // Neither type name contains an x, so any character of them written to the buffer would show
    // in the loop below. The returned text is the full type name whether 3 or 0 is passed.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(scene->putConsole(buffer, 3), "_sSceneNode");
    EXPECT_STREQ(plain->putConsole(buffer, 0), "_sNode");
    for (char c : buffer)
        EXPECT_EQ(c, 'x') << "the buffer is left untouched";
    plain->update();
    plain->destroy(); // hooks without effect at these levels
    EXPECT_EQ(plain->getTypeMask(), 1u);
}

TEST(SceneNode, ConstructionDefaults)
{
    Nodes n;
    // Explicit flags replace the default of make, so the expected value does not depend on
    // kFLAG_DEFAULT.
    _sSceneNode* s = n.make("S", 0x9);
    EXPECT_EQ(s->getFlags(), 0x9u);
    EXPECT_EQ(s->getID(), 0u);
    EXPECT_EQ(s->getParent(), nullptr);
    EXPECT_EQ(s->getChild(), nullptr);
    EXPECT_EQ(s->getSibling(), nullptr);
    EXPECT_EQ(s->getNext(), nullptr);
    EXPECT_EQ(s->getBlendIndex(), -1);
    EXPECT_EQ(s->getBone(), nullptr);
    EXPECT_TRUE(s->getLocalMatrix() == _sMatrix34::unit);
    EXPECT_TRUE(s->getWorldMatrix() == _sMatrix34::unit);
    EXPECT_TRUE(s->getDefaultMatrix() == _sMatrix34::unit);
    const _sVector4d& b = s->getBSphere();
    // An all-zero sphere is what mergeBSphere treats as empty, so a new node's sphere takes over
    // the first one merged into it unchanged.
    EXPECT_TRUE(b.x == 0.0f && b.y == 0.0f && b.z == 0.0f && b.w == 0.0f);
    EXPECT_STREQ(s->fullName.getText(), "") << "nodes leave the full name empty";
    _sNode plain(42, 0x4);
    EXPECT_EQ(plain.getID(), 42u);
    EXPECT_EQ(plain.getFlags(), 0x4u);
}

// Pairs a setter with the getter of the same matrix through member pointers, so one loop body
// tests all of them. A new matrix needs its row here, and the expected count of untouched matrices
// must grow with it.
struct MatrixRow
{
    const char* name;
    _sSceneNode* (_sSceneNode::*set)(const _sMatrix34*);
    const _sMatrix34& (_sSceneNode::*get)() const;
};

TEST(SceneNode, EachMatrixSetterCopiesTheMatrixAndSetsFlagBitZero)
{
    const MatrixRow rows[] = {
        {"local", &_sSceneNode::setLocalMatrix, &_sSceneNode::getLocalMatrix},
        {"world", &_sSceneNode::setWorldMatrix, &_sSceneNode::getWorldMatrix},
        {"default", &_sSceneNode::setDefaultMatrix, &_sSceneNode::getDefaultMatrix},
    };
    _sMatrix34 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = float(i * 4 + j + 1);
    for (const MatrixRow& row : rows) {
        SCOPED_TRACE(row.name);
        Nodes n;
        // Starting from 0x8 shows that bit zero is added to the flags and not written over them:
        // 0x8 becomes 0x9.
        _sSceneNode* s = n.make("S", 0x8);
        EXPECT_EQ((s->*row.set)(&m), s) << "returns the node";
        EXPECT_TRUE((s->*row.get)() == m);
        EXPECT_EQ(s->getFlags(), 0x9u);
        int others = 0;
        // Each comparison adds 0 or 1. Of the three matrices only the one just set differs from
        // unit, which leaves 2.
        for (const MatrixRow& other : rows)
            others += (s->*other.get)() == _sMatrix34::unit;
        EXPECT_EQ(others, 2) << "only its own matrix changes";
        m.m[0][0] = -1.0f;
        EXPECT_FALSE((s->*row.get)() == m) << "a copy, not the caller's matrix";
        // The matrix is shared by all rows, so its first element is put back to 1 before the next
        // setter uses it.
        m.m[0][0] = 1.0f;
    }
}

TEST(SceneNode, BlendIndexAndSphereSetters)
{
    Nodes n;
    _sSceneNode* s = n.make("S");
    s->setBlendIndex(4);
    EXPECT_EQ(s->getBlendIndex(), 4);
    s->setBSphere({1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_EQ(s->getBSphere().w, 4.0f);
}

// In each sphere x, y and z are the centre and w is the radius.
struct SphereRow
{
    const char* name;
    _sVector4d a, b, expected;
};

TEST(SceneNode, MergeBSphereEnclosesBothSpheres)
{
    // In unitSpheresTwoApart the spheres span -1 to 3 on x, giving centre 1 and radius 2. In
    // pointSphereElsewhereCounts they span -1 to 4, giving centre 1.5 and radius 2.5. A zero
    // radius alone does not make a sphere empty; its centre must be at the origin too.
    const SphereRow rows[] = {
        {"emptyTakesB", {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"emptyBLeavesA", {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}},
        {"equalSpheres", {1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 1, 2}},
        {"smallInsideLarge", {0, 0, 0, 10}, {1, 0, 0, 2}, {0, 0, 0, 10}},
        {"largeAroundSmall", {1, 0, 0, 2}, {0, 0, 0, 10}, {0, 0, 0, 10}},
        {"unitSpheresTwoApart", {0, 0, 0, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}},
        {"zeroRadiusAtOriginIsEmpty", {0, 0, 0, 0}, {5, 5, 5, 1}, {5, 5, 5, 1}},
        {"pointSphereElsewhereCounts", {4, 0, 0, 0}, {0, 0, 0, 1}, {1.5f, 0, 0, 2.5f}},
    };
    for (const SphereRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The merge writes its result into the first argument, so it works on a copy of the
        // constant row.
        _sVector4d a = row.a;
        _sSceneNode::mergeBSphere(&a, &row.b);
        EXPECT_NEAR(a.x, row.expected.x, 1e-6f);
        EXPECT_NEAR(a.y, row.expected.y, 1e-6f);
        EXPECT_NEAR(a.z, row.expected.z, 1e-6f);
        EXPECT_NEAR(a.w, row.expected.w, 1e-6f);
    }
}

TEST(SceneNode, MergedSphereHoldsBothOffAxis)
{
    // The centres are about 7.37 apart, more than either radius, so neither sphere holds the
    // other. The smallest sphere round both has a radius of about (7.37 + 1.5 + 0.75) / 2 = 4.81.
    _sVector4d a{1.0f, -2.0f, 0.5f, 1.5f};
    const _sVector4d b{-3.0f, 4.0f, 2.0f, 0.75f};
    _sSceneNode::mergeBSphere(&a, &b);
    // Gives the distance from the merged centre to the farthest point of s. Since a is captured by
    // reference, it reads the merged sphere. A result equal to a.w means s lies inside and just
    // touches.
    auto reach = [&](const _sVector4d& s) {
        const float dx = s.x - a.x, dy = s.y - a.y, dz = s.z - a.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz) + s.w;
    };
    // The starting values of a are written out again because a now holds the merged sphere.
    EXPECT_NEAR(reach({1.0f, -2.0f, 0.5f, 1.5f}), a.w, 1e-4f) << "touches a from inside";
    EXPECT_NEAR(reach(b), a.w, 1e-4f) << "touches b from inside";
}

} // namespace
} // namespace scenenodetest
