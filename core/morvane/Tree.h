#pragma once
// An ordered map whose nodes live in one growable array, in insertion order: node i is the i-th
// entry inserted (removal closes the gap, so the order of the others holds). The tree is a plain
// binary search tree without rebalancing.
#include "core/morvane/Extensible.h"

#include <cstdint>
#include <cstring>

namespace morvane {

template <class K, class V>
struct _TreeNode
{
    int left;   // index of the left child, -1 for none
    int right;  // index of the right child, -1 for none
    int parent; // index of the parent, -1 for the root
    K key;
    V value;
};

// Key order of a map: pointer keys by their values as unsigned numbers, other keys by their
// operator<.
template <class K>
struct TreeLess
{
    bool operator()(const K& a, const K& b) const { return a < b; }
};

template <class P>
struct TreeLess<P*>
{
    bool operator()(P* a, P* b) const
    {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    }
};

// Texts: null before any text, then bytewise.
struct TreeTextLess
{
    bool operator()(const char* a, const char* b) const
    {
        if (!a || !b)
            return !a && b;
        return std::strcmp(a, b) < 0;
    }
};

template <class K, class V, class LESS = TreeLess<K>>
class Tree
{
public:
    typedef _TreeNode<K, V> Node;

    Tree() : _root(-1), _count(0) {}

    int getCount() const { return _count; }
    // Nodes by index, 0 to getCount() - 1, in insertion order. A pointer is valid until the next
    // insertion or removal; an index until the next removal of an earlier entry.
    Node* getNode(int index) { return _nodes.getPtr(static_cast<unsigned>(index)); }
    const Node* getNode(int index) const { return _nodes.getPtr(static_cast<unsigned>(index)); }

    int findIndex(const K& key) const;
    Node* find(const K& key);
    const Node* find(const K& key) const;

    // The node of an equal key, unchanged, or a new node with the key and the value.
    Node* insert(const K& key, const V& value);
    // False when no entry has the key.
    bool remove(const K& key);
    void clear();

private:
    int _root;
    Extensible<Node, 64> _nodes;
    int _count;
    LESS _less;

    Node& at(int index) { return _nodes[static_cast<unsigned>(index)]; }
    void replaceChild(int parent, int from, int to);
};

template <class K, class V, class LESS>
int Tree<K, V, LESS>::findIndex(const K& key) const
{
    int index = _root;
    while (index >= 0) {
        const Node& node = _nodes[static_cast<unsigned>(index)];
        if (_less(key, node.key))
            index = node.left;
        else if (_less(node.key, key))
            index = node.right;
        else
            return index;
    }
    return -1;
}

template <class K, class V, class LESS>
typename Tree<K, V, LESS>::Node* Tree<K, V, LESS>::find(const K& key)
{
    const int index = findIndex(key);
    return index < 0 ? nullptr : &at(index);
}

template <class K, class V, class LESS>
const typename Tree<K, V, LESS>::Node* Tree<K, V, LESS>::find(const K& key) const
{
    const int index = findIndex(key);
    return index < 0 ? nullptr : &_nodes[static_cast<unsigned>(index)];
}

template <class K, class V, class LESS>
typename Tree<K, V, LESS>::Node* Tree<K, V, LESS>::insert(const K& key, const V& value)
{
    int parent = -1;
    bool toLeft = false;
    for (int index = _root; index >= 0;) {
        Node& node = at(index);
        parent = index;
        if (_less(key, node.key)) {
            toLeft = true;
            index = node.left;
        } else if (_less(node.key, key)) {
            toLeft = false;
            index = node.right;
        } else {
            return &node;
        }
    }
    const int created = static_cast<int>(_nodes.getSize());
    Node& node = _nodes[static_cast<unsigned>(created)];
    node.left = -1;
    node.right = -1;
    node.parent = parent;
    node.key = key;
    node.value = value;
    if (parent < 0)
        _root = created;
    else if (toLeft)
        at(parent).left = created;
    else
        at(parent).right = created;
    ++_count;
    return &at(created);
}

template <class K, class V, class LESS>
void Tree<K, V, LESS>::replaceChild(int parent, int from, int to)
{
    if (parent < 0)
        _root = to;
    else if (at(parent).left == from)
        at(parent).left = to;
    else
        at(parent).right = to;
    if (to >= 0)
        at(to).parent = parent;
}

template <class K, class V, class LESS>
bool Tree<K, V, LESS>::remove(const K& key)
{
    const int gone = findIndex(key);
    if (gone < 0)
        return false;

    // Unlink the node: a node with two children is replaced by its in-order successor.
    Node& node = at(gone);
    if (node.left < 0) {
        replaceChild(node.parent, gone, node.right);
    } else if (node.right < 0) {
        replaceChild(node.parent, gone, node.left);
    } else {
        int next = node.right;
        while (at(next).left >= 0)
            next = at(next).left;
        if (at(next).parent != gone) {
            replaceChild(at(next).parent, next, at(next).right);
            at(next).right = node.right;
            at(node.right).parent = next;
        }
        replaceChild(node.parent, gone, next);
        at(next).left = node.left;
        at(node.left).parent = next;
    }

    // Close the gap in the array; every link to a later node moves down by one.
    _nodes.remove(static_cast<unsigned>(gone));
    auto shift = [gone](int& link) {
        if (link > gone)
            --link;
    };
    shift(_root);
    for (unsigned i = 0; i < _nodes.getSize(); ++i) {
        Node& other = _nodes[i];
        shift(other.left);
        shift(other.right);
        shift(other.parent);
    }
    --_count;
    return true;
}

template <class K, class V, class LESS>
void Tree<K, V, LESS>::clear()
{
    _nodes.trunc();
    _root = -1;
    _count = 0;
}

} // namespace morvane
