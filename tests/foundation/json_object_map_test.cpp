/*
 * Runs the same checks on nlohmann's ordered_json and on Json, so both must keep keys in the order
 * written, find each key they hold and hold it once. Tests build objects with objectOf, over the
 * sizes in kSizes or at one fixed size, then parse, erase, copy or merge them and compare the
 * outcome with keysOf and size(). expectEveryKeyFound walks an object and looks up each key it
 * meets, which shows a lookup that no longer agrees with the stored order.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Every case holds for the plain ordered list of pairs as well as for Json's hashed map.
template <typename J>
class JsonObjectMapTest : public ::testing::Test {};
using Maps = ::testing::Types<nlohmann::ordered_json, Json>;
TYPED_TEST_SUITE(JsonObjectMapTest, Maps);

template <typename J>
std::vector<std::string> keysOf(const J& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

std::string keyAt(int i) { return "k" + std::to_string(i); }

// Keys in an order no sorting would give, so a kept order is the order written.
template <typename J>
J objectOf(int size) {
  // Made an object explicitly, since size 0 would otherwise return null instead of an empty
  // object. Size 3 writes k2, k1, k0.
  J object = J::object();
  for (int i = size - 1; i >= 0; --i) object[keyAt(i)] = i;
  return object;
}

template <typename J>
void expectEveryKeyFound(const J& object) {
  // Iteration follows the stored pairs while find goes by key, so a pair that lookup misses fails
  // here. The ASSERT leaves only this helper, before at() would throw for the missing key; the
  // calling test goes on.
  for (auto it = object.begin(); it != object.end(); ++it) {
    ASSERT_NE(object.find(it.key()), object.end()) << it.key();
    EXPECT_EQ(object.at(it.key()), it.value()) << it.key();
  }
}

const int kSizes[] = {0, 1, 8, 9, 16, 17, 300};

TYPED_TEST(JsonObjectMapTest, KeepsTheOrderWrittenAndParsed) {
  for (int size : kSizes) {
    const TypeParam written = objectOf<TypeParam>(size);
    std::vector<std::string> expected;
    for (int i = size - 1; i >= 0; --i) expected.push_back(keyAt(i));
    EXPECT_EQ(keysOf(written), expected) << size;
    const TypeParam parsed = TypeParam::parse(written.dump());
    EXPECT_EQ(keysOf(parsed), expected) << size;
    EXPECT_EQ(parsed.dump(), written.dump()) << size;
    expectEveryKeyFound(parsed);
    EXPECT_EQ(parsed.find("absent"), parsed.end()) << size;
    EXPECT_EQ(parsed.count("absent"), 0u) << size;
  }
}

TYPED_TEST(JsonObjectMapTest, ADuplicateKeyOnParseKeepsItsFirstPlaceAndLastValue) {
  for (int size : kSizes) {
    // With a single key, k0 is also the last one and both repeats below would hit it. At size 8
    // the text ends in "k7":7,"k0":"again","k7":"last", and the parse must still give eight keys.
    if (size < 2) continue;
    std::string text = "{";
    for (int i = 0; i < size; ++i) text += "\"" + keyAt(i) + "\":" + std::to_string(i) + ",";
    text += "\"k0\":\"again\",\"" + keyAt(size - 1) + "\":\"last\"}";
    const TypeParam parsed = TypeParam::parse(text);
    ASSERT_EQ(parsed.size(), size_t(size)) << size;
    EXPECT_EQ(keysOf(parsed).front(), "k0") << size;
    EXPECT_EQ(parsed.at("k0"), "again") << size;
    EXPECT_EQ(parsed.at(keyAt(size - 1)), "last") << size;
    expectEveryKeyFound(parsed);
  }
}

TYPED_TEST(JsonObjectMapTest, ErasedKeysAreGoneAndTheRestAreStillFound) {
  for (int size : kSizes) {
    TypeParam object = objectOf<TypeParam>(size);
    // Down to nothing, one key from the middle at a time, crossing every size on the way.
    for (int left = size; left > 0; --left) {
      // Copied out by value, so the name outlives the pair erased next. From k2, k1, k0 the loop
      // takes index 1, 1 and 0: k1, then k0, then k2.
      const std::string gone = keysOf(object)[size_t(left / 2)];
      ASSERT_EQ(object.erase(gone), 1u);
      EXPECT_EQ(object.find(gone), object.end()) << gone;
      EXPECT_FALSE(object.contains(gone)) << gone;
      EXPECT_EQ(object.size(), size_t(left - 1));
      expectEveryKeyFound(object);
    }
    EXPECT_EQ(object.erase("absent"), 0u);
    // And back up: new keys after erasures are found and go last.
    for (int i = 0; i < size; ++i) object["again" + std::to_string(i)] = i;
    EXPECT_EQ(object.size(), size_t(size));
    expectEveryKeyFound(object);
  }
}

TYPED_TEST(JsonObjectMapTest, ErasingByIteratorAndRangeKeepsLookupsRight) {
  TypeParam object = objectOf<TypeParam>(20);
  object.erase(object.begin());
  // The object now starts at k18, so indexes 3 to 9 are k15 down to k9. Seven keys go, 20 - 1 - 7
  // leaves 12, and k16 at index 2 stays just outside the range.
  object.erase(std::next(object.begin(), 3), std::next(object.begin(), 10));
  EXPECT_EQ(object.size(), 12u);
  EXPECT_FALSE(object.contains(keyAt(19)));
  EXPECT_FALSE(object.contains(keyAt(15)));
  EXPECT_TRUE(object.contains(keyAt(16)));
  expectEveryKeyFound(object);
}

TYPED_TEST(JsonObjectMapTest, ACopyChangesApartFromItsOriginal) {
  for (int size : kSizes) {
    const TypeParam original = objectOf<TypeParam>(size);
    TypeParam copy = original;
    // One key is added and one erased, so lookup data shared between the two objects would show as
    // a wrong size or a missing key.
    copy["added"] = true;
    if (size > 0) copy.erase(keyAt(0));
    EXPECT_FALSE(original.contains("added")) << size;
    EXPECT_EQ(original.size(), size_t(size)) << size;
    expectEveryKeyFound(original);
    expectEveryKeyFound(copy);
    TypeParam moved = std::move(copy);
    expectEveryKeyFound(moved);
    EXPECT_TRUE(moved.contains("added")) << size;
  }
}

TYPED_TEST(JsonObjectMapTest, EqualityComparesKeysInOrder) {
  for (int size : kSizes) {
    const TypeParam object = objectOf<TypeParam>(size);
    EXPECT_EQ(object, TypeParam::parse(object.dump())) << size;
    // Below two keys, the reversed object would equal the first.
    if (size < 2) continue;
    TypeParam reversed = TypeParam::object();
    for (int i = 0; i < size; ++i) reversed[keyAt(i)] = i;
    EXPECT_NE(object, reversed) << size;
    // Assigning to a key already present keeps its place, so here a value alone makes the
    // difference.
    TypeParam changed = object;
    changed[keyAt(size / 2)] = "other";
    EXPECT_NE(object, changed) << size;
  }
}

TYPED_TEST(JsonObjectMapTest, UpdateInsertAndInitialiserListsDoNotDuplicateKeys) {
  TypeParam object = objectOf<TypeParam>(12);
  // Each inner list is a pair starting with a string, so the library builds an object rather than
  // an array.
  const TypeParam more = {{"k3", "updated"}, {"new", 1}, {"new", 2}};
  EXPECT_EQ(more.size(), 2u);
  object.update(more);
  EXPECT_EQ(object.size(), 13u);
  EXPECT_EQ(object.at("k3"), "updated");
  EXPECT_EQ(keysOf(object).back(), "new");
  TypeParam inserted = objectOf<TypeParam>(3);
  // Of the 13 pairs, k0, k1 and k2 are already there; the other ten bring the size to 13.
  inserted.insert(object.begin(), object.end());
  EXPECT_EQ(inserted.size(), 13u);
  EXPECT_EQ(inserted.at("k1"), 1);
  expectEveryKeyFound(inserted);
  object.clear();
  EXPECT_TRUE(object.empty());
  EXPECT_FALSE(object.contains("k3"));
  object["k3"] = 3;
  expectEveryKeyFound(object);
}

}  // namespace
