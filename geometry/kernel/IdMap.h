#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

// An ordered map from record ids to records, for a structure whose records take ids from a
// counter that only grows: a new record's id is the largest yet, so it is appended. The entries
// lie in one array in ascending id, and lookups search it. An erased entry keeps its place with
// a null record until the next insertion finds that the erased ones outnumber the rest and packs
// the array; iteration steps over them. A tree would cost a node allocation per record and a
// cache line per level of every lookup.
//
// Records are pointers and never null. Erasing keeps every other iterator valid, as in std::map;
// an insertion may move the entries and so invalidates iterators.
template <class Record>
class IdMap {
  public:
    using key_type = std::uint32_t;
    using value_type = std::pair<key_type, Record>;

    class const_iterator {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = IdMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return *at; }
        pointer operator->() const { return at; }
        const_iterator& operator++() {
            ++at;
            skipErasedForward();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--() {
            --at;
            while (at->second == nullptr) --at;  // the first live entry stops it
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at == b.at;
        }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) {
            return a.at != b.at;
        }

      private:
        friend class IdMap;
        const_iterator(const value_type* at, const value_type* last) : at(at), last(last) {
            skipErasedForward();
        }
        void skipErasedForward() {
            while (at != last && at->second == nullptr) ++at;
        }
        const value_type* at = nullptr;
        const value_type* last = nullptr;
    };
    using iterator = const_iterator;  // records are replaced through erase and emplace only
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    const_iterator begin() const { return iteratorAt(0); }
    const_iterator end() const { return iteratorAt(entries.size()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    std::size_t size() const { return liveCount; }
    bool empty() const { return liveCount == 0; }
    void clear() {
        entries.clear();
        liveCount = 0;
    }

    // The first entry whose id is at least (lower_bound) or greater than (upper_bound) `id`.
    const_iterator lower_bound(key_type id) const { return iteratorAt(firstAtLeast(id)); }
    const_iterator upper_bound(key_type id) const {
        return id == maximumId ? end() : lower_bound(id + 1);
    }

    const_iterator find(key_type id) const {
        const std::size_t at = firstAtLeast(id);
        return isLiveAt(at, id) ? iteratorAt(at) : end();
    }
    std::size_t count(key_type id) const { return isLiveAt(firstAtLeast(id), id) ? 1 : 0; }
    // The record under id; throws std::out_of_range when there is none, as std::map::at does.
    Record at(key_type id) const {
        const std::size_t at = firstAtLeast(id);
        if (!isLiveAt(at, id)) throw std::out_of_range("IdMap::at: no record under this id");
        return entries[at].second;
    }

    // Adds (id, record) unless id is there: the entry under id, and whether it was added. A
    // record newer than every other is appended; an older one is put in its place.
    std::pair<const_iterator, bool> emplace(key_type id, Record record) {
        if (entries.empty() || entries.back().first < id) {
            packWhenMostlyErased();
            entries.emplace_back(id, record);
            ++liveCount;
            return {iteratorAt(entries.size() - 1), true};
        }
        const std::size_t at = firstAtLeast(id);
        if (entries[at].first == id) {
            if (entries[at].second != nullptr) return {iteratorAt(at), false};
            entries[at].second = record;  // the erased entry under id comes back
        } else {
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), {id, record});
        }
        ++liveCount;
        return {iteratorAt(at), true};
    }

    // Removes the entry under id if there is one: the number of entries removed.
    std::size_t erase(key_type id) {
        const std::size_t at = firstAtLeast(id);
        if (!isLiveAt(at, id)) return 0;
        entries[at].second = nullptr;
        --liveCount;
        return 1;
    }

    // Equal when they hold the same entries, erased places aside.
    friend bool operator==(const IdMap& a, const IdMap& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const IdMap& a, const IdMap& b) { return !(a == b); }

  private:
    static constexpr key_type maximumId = ~key_type{0};
    // Packing is not worth its pass over a small array.
    static constexpr std::size_t smallestPacked = 64;

    static bool idBefore(const value_type& entry, key_type id) { return entry.first < id; }
    std::size_t firstAtLeast(key_type id) const {
        return static_cast<std::size_t>(
            std::lower_bound(entries.begin(), entries.end(), id, idBefore) - entries.begin());
    }
    bool isLiveAt(std::size_t at, key_type id) const {
        return at < entries.size() && entries[at].first == id && entries[at].second != nullptr;
    }
    const_iterator iteratorAt(std::size_t at) const {
        return const_iterator(entries.data() + at, entries.data() + entries.size());
    }
    // Drops the erased entries once they are more than the live ones, so that the array stays
    // within twice the records it holds and packing costs a constant per erasure.
    void packWhenMostlyErased() {
        if (entries.size() < smallestPacked || entries.size() - liveCount <= liveCount) return;
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [](const value_type& entry) { return entry.second == nullptr; }),
            entries.end());
    }

    std::vector<value_type> entries;
    std::size_t liveCount = 0;
};
