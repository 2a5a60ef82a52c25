// The model's record containers against the standard ordered ones: the same operations in the
// same order must leave the same entries, in the same order, with the same answers on the way.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/kernel/IdMap.h"
#include "geometry/kernel/SortedArray.h"

namespace {

// Records are only compared as addresses: the entries of one array stand for them.
int recordStore[4096];
int* recordFor(std::uint32_t id) { return &recordStore[id % 4096]; }

template <class Ours, class Reference>
void expectSameEntries(const Ours& ours, const Reference& reference) {
    ASSERT_EQ(ours.size(), reference.size());
    EXPECT_EQ(ours.empty(), reference.empty());
    std::vector<std::pair<std::uint32_t, int*>> a(ours.begin(), ours.end());
    std::vector<std::pair<std::uint32_t, int*>> b(reference.begin(), reference.end());
    EXPECT_EQ(a, b);
}

struct IdMapCase {
    const char* name;
    unsigned seed;
    int operations;
    int erasePercent;  // of the operations; the rest add a new id, or sometimes an old one
    int oldIdPercent;  // of the additions: an id below the newest (a record given back)
};

// Mostly appends with ids that only grow, as the structures make them; erasures up to and past
// the share where the array packs itself; additions under older ids, new or erased ones.
const IdMapCase idMapCases[] = {
    {"appends only", 1, 500, 0, 0},
    {"a few erasures", 2, 2000, 20, 0},
    {"as many erasures as appends", 3, 3000, 50, 0},
    {"erased down to nothing and grown again", 4, 3000, 65, 0},
    {"older ids among the appends", 5, 2000, 30, 15},
};

TEST(IdMap, FollowsTheOrderedMapThroughEveryOperation) {
    for (const IdMapCase& c : idMapCases) {
        SCOPED_TRACE(testing::Message() << c.name << ", seed " << c.seed);
        std::mt19937 random(c.seed);
        IdMap<int*> ours;
        std::map<std::uint32_t, int*> reference;
        std::uint32_t nextId = 7;
        for (int step = 0; step < c.operations; ++step) {
            const int roll = static_cast<int>(random() % 100);
            if (roll < c.erasePercent) {
                // An id that is there or was there, or never was.
                const std::uint32_t id = static_cast<std::uint32_t>(random() % (nextId + 3));
                ASSERT_EQ(ours.erase(id), reference.erase(id)) << "erasing " << id;
            } else {
                const bool old = nextId > 8 && static_cast<int>(random() % 100) < c.oldIdPercent;
                const std::uint32_t id =
                    old ? static_cast<std::uint32_t>(random() % nextId) : nextId++;
                const auto added = ours.emplace(id, recordFor(id));
                const auto expected = reference.emplace(id, recordFor(id));
                ASSERT_EQ(added.second, expected.second) << "adding " << id;
                EXPECT_EQ(added.first->first, id);
            }
            if (step % 97 == 0) expectSameEntries(ours, reference);
            const std::uint32_t probe = static_cast<std::uint32_t>(random() % (nextId + 2));
            ASSERT_EQ(ours.count(probe), reference.count(probe)) << "id " << probe;
            const auto lower = ours.lower_bound(probe);
            const auto expectedLower = reference.lower_bound(probe);
            ASSERT_EQ(lower == ours.end(), expectedLower == reference.end()) << "id " << probe;
            if (lower != ours.end()) {
                EXPECT_EQ(lower->first, expectedLower->first);
            }
            const auto upper = ours.upper_bound(probe);
            const auto expectedUpper = reference.upper_bound(probe);
            ASSERT_EQ(upper == ours.end(), expectedUpper == reference.end()) << "id " << probe;
            if (upper != ours.end()) {
                EXPECT_EQ(upper->first, expectedUpper->first);
            }
            if (!reference.empty()) {
                EXPECT_EQ(ours.rbegin()->first, reference.rbegin()->first);
            }
        }
        expectSameEntries(ours, reference);
        // Backwards over the erased places too.
        std::vector<std::uint32_t> backwards;
        for (auto it = ours.rbegin(); it != ours.rend(); ++it) backwards.push_back(it->first);
        std::vector<std::uint32_t> expectedBackwards;
        for (auto it = reference.rbegin(); it != reference.rend(); ++it) {
            expectedBackwards.push_back(it->first);
        }
        EXPECT_EQ(backwards, expectedBackwards);
    }
}

TEST(IdMap, ErasingKeepsTheOtherIteratorsAndMissingIdsThrow) {
    IdMap<int*> map;
    for (std::uint32_t id = 0; id < 200; ++id) map.emplace(id, recordFor(id));
    // Erase every other entry while walking: the walk goes on from where it was, as over a tree.
    std::vector<std::uint32_t> kept;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->first % 2 == 0) {
            map.erase(it->first + 1);
            kept.push_back(it->first);
        }
    }
    EXPECT_EQ(map.size(), 100u);
    EXPECT_EQ(kept.size(), 100u);
    EXPECT_EQ(map.at(10), recordFor(10));
    EXPECT_THROW(map.at(11), std::out_of_range);
    EXPECT_EQ(map.find(11), map.end());
    // An erased id given again comes back in its place.
    EXPECT_TRUE(map.emplace(11, recordFor(11)).second);
    EXPECT_EQ(std::next(map.find(10))->first, 11u);
    IdMap<int*> copy = map;
    EXPECT_TRUE(copy == map);
    copy.erase(11);
    EXPECT_TRUE(copy != map);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
}

TEST(SortedContainers, FollowTheStandardSetAndMap) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        SortedSet<int*> set;
        std::set<int*> referenceSet;
        SortedMap<std::uint32_t, int*> map;
        std::map<std::uint32_t, int*> referenceMap;
        // Small keys, so that entries are added and erased again many times and the arrays grow
        // past their first capacity.
        for (int step = 0; step < 3000; ++step) {
            const std::uint32_t key = static_cast<std::uint32_t>(random() % 24);
            switch (random() % 4) {
                case 0:
                    ASSERT_EQ(set.insert(recordFor(key)).second,
                              referenceSet.insert(recordFor(key)).second);
                    break;
                case 1:
                    ASSERT_EQ(set.erase(recordFor(key)), referenceSet.erase(recordFor(key)));
                    break;
                case 2:
                    ASSERT_EQ(map.emplace(key, recordFor(key + step)).second,
                              referenceMap.emplace(key, recordFor(key + step)).second);
                    break;
                default:
                    ASSERT_EQ(map.erase(key), referenceMap.erase(key));
                    break;
            }
            ASSERT_EQ(set.count(recordFor(key)), referenceSet.count(recordFor(key)));
            ASSERT_EQ(map.count(key), referenceMap.count(key));
            if (referenceMap.count(key)) {
                EXPECT_EQ(map.at(key), referenceMap.at(key));
            }
        }
        EXPECT_EQ(std::vector<int*>(set.begin(), set.end()),
                  std::vector<int*>(referenceSet.begin(), referenceSet.end()));
        expectSameEntries(map, referenceMap);
        map[99] = recordFor(1);
        EXPECT_EQ(map.at(99), recordFor(1));
        EXPECT_THROW(map.at(100), std::out_of_range);
    }
}

}  // namespace
