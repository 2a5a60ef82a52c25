#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

// An ordered set and an ordered map kept as one sorted array. A vertex has a handful of incident
// faces, and each click changes a few of them; an array that holds them in order is read in one
// or two cache lines where a tree costs a node allocation and a pointer chase per entry.
// Iteration runs in ascending key order, as in std::set and std::map. Inserting or erasing moves
// the entries after the place, so iterators and references are only valid until the next change.

// The capacity an array takes on its first entry: a vertex of a Delaunay triangulation or of a
// hull has six faces on average, so most never grow past it.
inline constexpr std::size_t sortedArrayFirstCapacity = 8;

template <class Key>
class SortedSet {
  public:
    using value_type = Key;
    using const_iterator = typename std::vector<Key>::const_iterator;
    using iterator = const_iterator;  // entries are keys: never changed in place

    SortedSet() = default;
    SortedSet(std::initializer_list<Key> keys) {
        for (const Key& key : keys) insert(key);
    }

    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }

    const_iterator find(const Key& key) const {
        const auto at = lowerBound(key);
        return at != entries.end() && *at == key ? at : entries.end();
    }
    std::size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }

    // Adds key unless it is there: the place of key, and whether it was added.
    std::pair<const_iterator, bool> insert(const Key& key) {
        reserveFirst();  // before the search: a first reservation moves the entries
        const auto at = lowerBound(key);
        if (at != entries.end() && *at == key) return {at, false};
        return {entries.insert(at, key), true};
    }

    // Removes key if it is there: the number of entries removed.
    std::size_t erase(const Key& key) {
        const auto at = lowerBound(key);
        if (at == entries.end() || *at != key) return 0;
        entries.erase(at);
        return 1;
    }

    friend bool operator==(const SortedSet& a, const SortedSet& b) {
        return a.entries == b.entries;
    }
    friend bool operator!=(const SortedSet& a, const SortedSet& b) { return !(a == b); }

  private:
    typename std::vector<Key>::iterator lowerBound(const Key& key) {
        return std::lower_bound(entries.begin(), entries.end(), key);
    }
    const_iterator lowerBound(const Key& key) const {
        return std::lower_bound(entries.begin(), entries.end(), key);
    }
    void reserveFirst() {
        if (entries.capacity() == 0) entries.reserve(sortedArrayFirstCapacity);
    }

    std::vector<Key> entries;
};

template <class Key, class Value>
class SortedMap {
  public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }

    iterator find(const Key& key) {
        const auto at = lowerBound(key);
        return at != entries.end() && at->first == key ? at : entries.end();
    }
    const_iterator find(const Key& key) const {
        const auto at = lowerBound(key);
        return at != entries.end() && at->first == key ? at : entries.end();
    }
    std::size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }

    // The value under key; throws std::out_of_range when there is none, as std::map::at does.
    Value& at(const Key& key) {
        const auto found = find(key);
        if (found == entries.end()) throw std::out_of_range("SortedMap::at: no such key");
        return found->second;
    }
    const Value& at(const Key& key) const {
        const auto found = find(key);
        if (found == entries.end()) throw std::out_of_range("SortedMap::at: no such key");
        return found->second;
    }

    // The value under key, a value-initialised one added first when there is none.
    Value& operator[](const Key& key) { return emplace(key, Value{}).first->second; }

    // Adds (key, value) unless key is there: the entry under key, and whether it was added.
    std::pair<iterator, bool> emplace(const Key& key, const Value& value) {
        reserveFirst();  // before the search: a first reservation moves the entries
        if (entries.empty() || entries.back().first < key) {
            // The usual case: keys are ids, and the newest record has the largest.
            entries.emplace_back(key, value);
            return {entries.end() - 1, true};
        }
        const auto at = lowerBound(key);
        if (at != entries.end() && at->first == key) return {at, false};
        return {entries.insert(at, value_type(key, value)), true};
    }

    // Removes the entry under key if there is one: the number of entries removed.
    std::size_t erase(const Key& key) {
        const auto at = lowerBound(key);
        if (at == entries.end() || at->first != key) return 0;
        entries.erase(at);
        return 1;
    }

    friend bool operator==(const SortedMap& a, const SortedMap& b) {
        return a.entries == b.entries;
    }
    friend bool operator!=(const SortedMap& a, const SortedMap& b) { return !(a == b); }

  private:
    static bool keyBefore(const value_type& entry, const Key& key) { return entry.first < key; }
    iterator lowerBound(const Key& key) {
        return std::lower_bound(entries.begin(), entries.end(), key, keyBefore);
    }
    const_iterator lowerBound(const Key& key) const {
        return std::lower_bound(entries.begin(), entries.end(), key, keyBefore);
    }
    void reserveFirst() {
        if (entries.capacity() == 0) entries.reserve(sortedArrayFirstCapacity);
    }

    std::vector<value_type> entries;
};
