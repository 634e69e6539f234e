#pragma once
// A table of values under text keys where several values may share a key: each key keeps its
// values in insertion order and knows its last index (the number of its values minus one), so
// "the only value of a key" and "the i-th value of a key" are both one lookup. Node trees keep
// their nodes by name in one. Main thread only.
#include <map>
#include <string>

template <class K, class V>
class _sItemTable
{
public:
    // The new entry's index among the values of its key: 0 for a new key.
    unsigned long insert(const K& key, const V& value);
    // Erases the one entry whose key and value both match; false (and nothing changed) when
    // there is none.
    bool erase(const K& key, const V& value);
    void clear();

    // The value when key holds exactly one; V() when it holds none or several.
    V findOnly(const K& key) const;
    // The index-th value of key in insertion order; V() past its last index.
    V find(const K& key, unsigned long index) const;
    // -1 for an absent key, else the key's last index.
    long getLastIndex(const K& key) const;
    size_t size() const { return _entries.size(); }

private:
    // multimap keeps equal keys in insertion order when inserted at the upper bound.
    std::multimap<K, V> _entries;
    std::map<K, unsigned long> _lastIndex;
};

template <class K, class V>
unsigned long _sItemTable<K, V>::insert(const K& key, const V& value)
{
    auto [at, added] = _lastIndex.try_emplace(key, 0ul);
    if (!added)
        ++at->second;
    _entries.emplace_hint(_entries.upper_bound(key), key, value);
    return at->second;
}

template <class K, class V>
bool _sItemTable<K, V>::erase(const K& key, const V& value)
{
    auto [first, last] = _entries.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second != value)
            continue;
        _entries.erase(it);
        auto index = _lastIndex.find(key);
        if (index != _lastIndex.end()) {
            if (index->second == 0)
                _lastIndex.erase(index);
            else
                --index->second;
        }
        return true;
    }
    return false;
}

template <class K, class V>
void _sItemTable<K, V>::clear()
{
    _entries.clear();
    _lastIndex.clear();
}

template <class K, class V>
V _sItemTable<K, V>::findOnly(const K& key) const
{
    auto index = _lastIndex.find(key);
    if (index == _lastIndex.end() || index->second != 0)
        return V();
    auto it = _entries.find(key);
    return it == _entries.end() ? V() : it->second;
}

template <class K, class V>
V _sItemTable<K, V>::find(const K& key, unsigned long index) const
{
    auto last = _lastIndex.find(key);
    if (last == _lastIndex.end() || index > last->second)
        return V();
    auto it = _entries.lower_bound(key);
    for (unsigned long i = 0; i < index && it != _entries.end(); ++i)
        ++it;
    return it == _entries.end() || it->first != key ? V() : it->second;
}

template <class K, class V>
long _sItemTable<K, V>::getLastIndex(const K& key) const
{
    auto index = _lastIndex.find(key);
    return index == _lastIndex.end() ? -1 : static_cast<long>(index->second);
}
