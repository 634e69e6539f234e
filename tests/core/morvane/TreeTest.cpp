/*
 * Checks a binary search tree whose nodes are numbered in insertion order and link to each other
 * by index, with -1 for no node. getNode reads by position, while find and findIndex search by
 * key. expectConsistent ties the two views together and runs after removals, which shift positions
 * and so must renumber links. Other tests cover chains, random use against std::map, and further
 * key types.
 */
#include "core/morvane/Tree.h"

#include "core/morvane/String.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using morvane::Tree;

namespace {

typedef Tree<int, int> IntTree;

// Checks the links and the search order of every node against each other.
void expectConsistent(const IntTree& tree)
{
    int roots = 0;
    for (int i = 0; i < tree.getCount(); ++i) {
        const IntTree::Node* node = tree.getNode(i);
        if (node->parent < 0) {
            ++roots;
        } else {
            const IntTree::Node* parent = tree.getNode(node->parent);
            EXPECT_TRUE(parent->left == i || parent->right == i) << "node " << i;
        }
        if (node->left >= 0) {
            EXPECT_EQ(tree.getNode(node->left)->parent, i);
            EXPECT_LT(tree.getNode(node->left)->key, node->key);
        }
        if (node->right >= 0) {
            EXPECT_EQ(tree.getNode(node->right)->parent, i);
            EXPECT_GT(tree.getNode(node->right)->key, node->key);
        }
        // The checks above compare a node only with its direct children. A key deep in the wrong
        // subtree shows up here, because the search from the root would miss it.
        EXPECT_EQ(tree.findIndex(node->key), i);
    }
    // A second root would be a part cut off from the tree; an empty tree has none.
    EXPECT_EQ(roots, tree.getCount() ? 1 : 0);
}

} // namespace

TEST(Tree, NodesAreKeptInInsertionOrderWithParentLinks)
{
    IntTree tree;
    // 3 becomes the root at index 0, 1 goes to its left at index 1, and 2, less than 3 but greater
    // than 1, goes to the right of index 1.
    tree.insert(3, 30);
    tree.insert(1, 10);
    tree.insert(2, 20);
    ASSERT_EQ(tree.getCount(), 3);
    EXPECT_EQ(tree.getNode(0)->key, 3);
    EXPECT_EQ(tree.getNode(0)->parent, -1);
    EXPECT_EQ(tree.getNode(0)->left, 1);
    EXPECT_EQ(tree.getNode(1)->key, 1);
    EXPECT_EQ(tree.getNode(1)->parent, 0);
    EXPECT_EQ(tree.getNode(1)->right, 2);
    EXPECT_EQ(tree.getNode(2)->key, 2);
    EXPECT_EQ(tree.getNode(2)->parent, 1);

    // An equal key leaves the entry unchanged.
    IntTree::Node* again = tree.insert(3, 99);
    EXPECT_EQ(again, tree.getNode(0));
    EXPECT_EQ(again->value, 30);
    EXPECT_EQ(tree.getCount(), 3);
}

TEST(Tree, FindReportsMissingKeys)
{
    IntTree tree;
    EXPECT_EQ(tree.find(1), nullptr);
    tree.insert(5, 50);
    tree.insert(8, 80);
    ASSERT_NE(tree.find(8), nullptr);
    EXPECT_EQ(tree.find(8)->value, 80);
    EXPECT_EQ(tree.find(6), nullptr);
    EXPECT_EQ(tree.findIndex(4), -1);
}

TEST(Tree, AscendingKeysFormAChainThatStaysSearchable)
{
    IntTree tree;
    // Nothing rebalances the tree, so rising keys give a chain of 2000 nodes linked only to the
    // right, and a search may walk its whole length.
    for (int i = 0; i < 2000; ++i)
        tree.insert(i, i * 2);
    for (int i = 0; i + 1 < 2000; ++i)
        ASSERT_EQ(tree.getNode(i)->right, i + 1);
    for (int i = 0; i < 2000; i += 7)
        ASSERT_EQ(tree.find(i)->value, i * 2);
    EXPECT_EQ(tree.find(2000), nullptr);
}

TEST(Tree, RemovalKeepsTheOthersInInsertionOrder)
{
    struct Row
    {
        const char* name;
        int removed;
    };
    // Keys inserted 50 30 70 20 40 60 80 35: a leaf, a node with one child, with two children,
    // and the root.
    const Row rows[] = {
        {"leaf", 20}, {"one child", 40}, {"two children", 30}, {"root", 50}, {"missing", 45}};
    // 50 is the root with 30 and 70 below it; 20 and 40 hang under 30, 60 and 80 under 70, and 35
    // is the one child of 40. A search for 45 ends to the right of 40.
    const int keys[] = {50, 30, 70, 20, 40, 60, 80, 35};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IntTree tree;
        for (int key : keys)
            tree.insert(key, key + 1);
        const bool present = tree.find(row.removed) != nullptr;
        EXPECT_EQ(tree.remove(row.removed), present);
        std::vector<int> order;
        for (int i = 0; i < tree.getCount(); ++i)
            order.push_back(tree.getNode(i)->key);
        // The other keys close up over the gap: without 30, key 70 moves from index 2 to 1, so the
        // links to it must change as well.
        std::vector<int> expected;
        for (int key : keys)
            if (key != row.removed)
                expected.push_back(key);
        EXPECT_EQ(order, expected);
        EXPECT_EQ(tree.find(row.removed), nullptr);
        expectConsistent(tree);
        for (int key : expected)
            EXPECT_EQ(tree.find(key)->value, key + 1);
    }
}

TEST(Tree, RandomInsertionsAndRemovalsMatchAReferenceMap)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    IntTree tree;
    std::map<int, int> reference;
    for (int step = 0; step < 3000; ++step) {
        const int key = static_cast<int>(random() % 200);
        if (random() % 3 == 0) {
            EXPECT_EQ(tree.remove(key), reference.erase(key) == 1);
        } else {
            // When the key exists, both containers keep the old value and ignore the new step, so
            // they stay equal.
            tree.insert(key, step);
            reference.emplace(key, step);
        }
    }
    ASSERT_EQ(tree.getCount(), static_cast<int>(reference.size()));
    expectConsistent(tree);
    for (const auto& [key, value] : reference)
        EXPECT_EQ(tree.find(key)->value, value);
    tree.clear();
    EXPECT_EQ(tree.getCount(), 0);
    EXPECT_EQ(tree.find(3), nullptr);
    tree.insert(3, 1);
    EXPECT_EQ(tree.getNode(0)->parent, -1);
}

TEST(Tree, KeyKinds)
{
    Tree<morvane::String, int> byName;
    byName.insert(morvane::String("cats"), 1);
    byName.insert(morvane::String("cat"), 2);
    byName.insert(morvane::String(), 3);
    EXPECT_EQ(byName.find(morvane::String("cat"))->value, 2);
    EXPECT_EQ(byName.find(morvane::String(""))->value, 3);
    EXPECT_EQ(byName.getNode(0)->left, 1);

    Tree<const char*, int, morvane::TreeTextLess> byText;
    const char name[] = "alpha";
    byText.insert("beta", 1);
    // A null key is accepted and sorts before "beta".
    byText.insert(nullptr, 2);
    byText.insert(name, 3);
    EXPECT_EQ(byText.find("alpha")->value, 3); // by the text, not the pointer
    EXPECT_EQ(byText.find(nullptr)->value, 2);
    EXPECT_EQ(byText.getNode(0)->left, 1);

    // Both pointers lie in one array, which gives them a defined order: the address of objects[0]
    // is the lesser.
    int objects[2];
    Tree<int*, int> byPointer;
    byPointer.insert(&objects[1], 1);
    byPointer.insert(&objects[0], 0);
    EXPECT_EQ(byPointer.getNode(0)->left, 1);
    EXPECT_EQ(byPointer.find(&objects[0])->value, 0);
}
