// The Java-compatible hash map against java.util.HashMap's iteration orders
// (tools/javavectors/) and its edge cases.

#include "dori/world/jmap.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dori/testsupport/java_vectors.hpp"

namespace {

using dori::testsupport::java_long;
using dori::testsupport::java_vectors;
using dori::testsupport::VectorRow;
using dori_world::jmap::cell_key;
using dori_world::jmap::EditMap;
using dori_world::jmap::JavaHashMap;

// The rows of hash_map.txt by their first field.
const std::map<std::string, VectorRow>& reference() {
  // Built on the first call and then shared by the tests below, so the reference file is read once
  // for the whole run.
  static const std::map<std::string, VectorRow> rows = [] {
    std::map<std::string, VectorRow> out;
    for (VectorRow& row : java_vectors("hash_map.txt")) {
      // All the key rows have the same first field, so their number is joined to it: "key", "3" is
      // filed under "key 3". Without that, emplace would keep the first key row and drop the rest.
      // The name is made before the row is moved away, since it reads from the row.
      std::string name = row[0] == "key" ? "key " + row[1] : row[0];
      out.emplace(std::move(name), std::move(row));
    }
    return out;
  }();
  return rows;
}

// The fields after the name, which is the order to compare with. A missing row records a failure
// and gives an empty list instead of throwing, so the calling test goes on and its other checks
// still report.
std::vector<std::string> expected(const std::string& name) {
  const auto it = reference().find(name);
  if (it == reference().end()) {
    ADD_FAILURE() << "no row " << name;
    return {};
  }
  return {it->second.begin() + 1, it->second.end()};
}

// Keys in iteration order, as text, because the reference rows are text: strings go in as they are
// and integers through to_string, so key 17 becomes "17".
template <class K, class V>
std::vector<std::string> key_order(const JavaHashMap<K, V>& map) {
  std::vector<std::string> out;
  for (const auto entry : map.iter()) {
    if constexpr (std::is_same_v<K, std::string>) {
      out.push_back(entry.key);
    } else {
      out.push_back(std::to_string(entry.key));
    }
  }
  return out;
}

// The reference row names cells by the order they were put in, not by key, so index numbers them
// as the loops go: (-20, -20) is 0, (-20, -19) is 1 and (-19, -20) is 40. The map's order is
// turned into these numbers before comparing.
TEST(JavaHashMap, ABlockOfCellKeysIteratesAsJava) {
  EditMap block;
  std::map<std::int64_t, int> index;
  for (std::int32_t x = -20; x < 20; ++x) {
    for (std::int32_t y = -20; y < 20; ++y) {
      // The number is the size before the insertion, so it counts up from 0.
      index.emplace(cell_key(x, y), static_cast<int>(index.size()));
      block.put(cell_key(x, y), x * y);
    }
  }
  std::vector<std::string> order;
  for (const auto entry : block.iter()) order.push_back(std::to_string(index.at(entry.key)));
  EXPECT_EQ(order, expected("block"));
  EXPECT_EQ(block.size(), 1600u);
  EXPECT_EQ(*block.get(cell_key(-3, 7)), -21);
}

TEST(JavaHashMap, TreeBinsGrowSplitAndIterateAsJava) {
  // Keys (v << 32) | v hash to 0; multiples of 64 share bucket 0 up to
  // capacity 64; then fillers resize the table and split the tree.
  std::vector<std::int64_t> zero;
  for (int i = 0; i < 24; ++i) {
    // Signs alternate and the size grows: 977, -1954, 2931 and so on. The 24 keys are all
    // different though their hashes are equal, so the tree can't order them by hash.
    const std::int32_t v = (i % 2 == 0 ? 1 : -1) * (i + 1) * 977;
    zero.push_back(cell_key(v, v));
  }
  EditMap tree;
  // Eight keys are the longest chain one bucket takes without any reaction, so the table keeps its
  // first 16 buckets. From here each single put is a step of its own: the ninth key doubles the
  // table to 32, the tenth to 64, and the eleventh turns the chain into a tree.
  for (int i = 0; i < 8; ++i) tree.put(zero[i], i);
  EXPECT_EQ(tree.capacity(), 16u);
  tree.put(zero[8], 8);
  EXPECT_EQ(tree.capacity(), 32u) << "a ninth key in one bucket doubles the table below 64";
  EXPECT_FALSE(tree.is_tree_bin(0));
  tree.put(zero[9], 9);
  EXPECT_EQ(tree.capacity(), 64u);
  EXPECT_FALSE(tree.is_tree_bin(0));
  tree.put(zero[10], 10);
  EXPECT_EQ(tree.capacity(), 64u);
  EXPECT_TRUE(tree.is_tree_bin(0)) << "at 64 buckets the bucket becomes a tree";
  EXPECT_EQ(key_order(tree), expected("tree-11-equal-hashes"));

  // The hashes 64 to 768 differ from each other and from 0, but their low six bits are zero, so
  // all twelve join the tree in bucket 0 and bring it to 23 nodes.
  for (int i = 1; i <= 12; ++i) tree.put(64LL * i, i);
  EXPECT_EQ(key_order(tree), expected("tree-12-multiples-of-64"));
  // Keys 0 to 10 are already in, so this adds the remaining 13: 36 entries in all, still under the
  // 48 at which 64 buckets are full.
  for (std::size_t i = 11; i < zero.size(); ++i) tree.put(zero[i], static_cast<std::int32_t>(i));
  EXPECT_EQ(key_order(tree), expected("tree-13-more-equal-hashes"));
  // The 13th filler is entry 49 and doubles the table to 128; the final 76 entries stay under the
  // next limit of 96. The split looks at bit 64 of the hash: the 24 zero hashes and the six even
  // multiples stay in bucket 0, and the odd multiples move to bucket 64.
  for (int i = 0; i < 40; ++i) tree.put(1000003LL * i + 1, i);
  EXPECT_EQ(tree.capacity(), 128u);
  EXPECT_TRUE(tree.is_tree_bin(0)) << "30 nodes stay a tree";
  EXPECT_FALSE(tree.is_tree_bin(64)) << "the six odd multiples of 64 went back to a list";
  EXPECT_EQ(key_order(tree), expected("tree-40-fillers"));
}

TEST(JavaHashMap, TextKeysByPutComputeAndRemoveIterateAsJava) {
  std::vector<std::string> texts;
  // Reads "key 0", "key 1" and so on until a number is missing. A gap in the file would end the
  // loop early without a word, which is why the count is asserted right after.
  for (int i = 0;; ++i) {
    const auto it = reference().find("key " + std::to_string(i));
    if (it == reference().end()) break;
    // A row without a third field stands for the empty text, which is a key like the others.
    texts.push_back(it->second.size() > 2 ? it->second[2] : std::string());
  }
  ASSERT_EQ(texts.size(), 205u);
  // This text takes four bytes in UTF-8 but is two chars in a Java string, so its place depends on
  // hashing UTF-16 units and not bytes.
  EXPECT_EQ(texts.back(), "\xF0\x9F\x98\x80");
  std::map<std::string, int> index;
  // As with the cells, the reference rows name a text by its number. The lookup uses at(), so a
  // key the map made up would throw instead of passing as 0.
  for (std::size_t i = 0; i < texts.size(); ++i) index.emplace(texts[i], static_cast<int>(i));
  const auto order = [&](const JavaHashMap<std::string, int>& map) {
    std::vector<std::string> out;
    for (const auto entry : map.iter()) out.push_back(std::to_string(index.at(entry.key)));
    return out;
  };

  JavaHashMap<std::string, int> by_put;
  for (const std::string& text : texts) by_put.put(text, 0);
  EXPECT_EQ(order(by_put), expected("put"));

  JavaHashMap<std::string, int> by_compute;
  for (const std::string& text : texts) by_compute.compute_if_absent(text, [] { return 0; });
  EXPECT_EQ(order(by_compute), expected("compute"));
  // Takes out 0, 3, 6 up to 204, which is 69 texts; each must be present, so each removal has to
  // report true.
  for (std::size_t i = 0; i < texts.size(); i += 3) EXPECT_TRUE(by_compute.remove(texts[i]));
  // Of the first ten, 0, 3, 6 and 9 were removed and come back with the value 1; the other six are
  // still there and keep 0.
  for (std::size_t i = 0; i < 10; ++i) by_compute.compute_if_absent(texts[i], [] { return 1; });
  EXPECT_EQ(order(by_compute), expected("compute-remove"));
  // Starts on a multiple of three, so each text asked for is one of the removed ones. Those from
  // 12 to 57 stay out.
  for (std::size_t i = 60; i < texts.size(); i += 3) by_compute.compute_if_absent(texts[i], [] { return 2; });
  EXPECT_EQ(order(by_compute), expected("compute-remove-add"));
  EXPECT_EQ(*by_compute.get(texts[1]), 0) << "asked for again, kept";
  EXPECT_EQ(*by_compute.get(texts[3]), 1);
}

// Sixteen buckets hold 12 entries before they grow. put adds first and then checks, so the 13th
// key grows the table. compute_if_absent checks the entries already there before adding: 12 is not
// over the limit at the 13th call, but 13 is at the 14th. The difference shows in the iteration
// order.
TEST(JavaHashMap, ResizesAfterPutButBeforeComputeIfAbsent) {
  EditMap by_put;
  for (int i = 0; i < 12; ++i) by_put.put(i, i);
  EXPECT_EQ(by_put.capacity(), 16u);
  by_put.put(12, 12);
  EXPECT_EQ(by_put.capacity(), 32u) << "the 13th key resizes right after it is put";

  EditMap by_compute;
  // No buckets exist until the first insertion.
  EXPECT_EQ(by_compute.capacity(), 0u);
  for (int i = 0; i < 13; ++i) by_compute.compute_if_absent(i, [] { return 0; });
  EXPECT_EQ(by_compute.capacity(), 16u) << "the 13th key still lands in 16 buckets";
  by_compute.compute_if_absent(13, [] { return 0; });
  EXPECT_EQ(by_compute.capacity(), 32u);
}

TEST(JavaHashMap, OneBucketKeepsInsertionOrderByPutAndHeadsByCompute) {
  // With 16 buckets the keys 17 and 1 both land in bucket 1, so their order is that of the chain
  // and not of the keys.
  EditMap longs;
  longs.put(17, 1);
  longs.put(1, 2);
  EXPECT_EQ(key_order(longs), (std::vector<std::string>{"17", "1"}));

  JavaHashMap<std::string, int> by_put;
  // "Aa" and "BB" have the same Java hash, 65 * 31 + 97 = 66 * 31 + 66 = 2112, so they share a
  // bucket at any capacity. put appends to the chain, compute_if_absent places the new entry at
  // its head.
  by_put.put("Aa", 1);
  by_put.put("BB", 2);
  EXPECT_EQ(key_order(by_put), (std::vector<std::string>{"Aa", "BB"}));
  JavaHashMap<std::string, int> by_compute;
  by_compute.compute_if_absent("Aa", [] { return 1; });
  by_compute.compute_if_absent("BB", [] { return 2; });
  EXPECT_EQ(key_order(by_compute), (std::vector<std::string>{"BB", "Aa"}));

  // A new value for an existing key changes nothing else.
  for (int i = 2; i < 12; ++i) longs.put(i, i);
  const auto before = key_order(longs);
  longs.put(17, 99);
  EXPECT_EQ(key_order(longs), before);
  EXPECT_EQ(*longs.get(17), 99);
  EXPECT_EQ(longs.size(), 12u);
  EXPECT_EQ(by_compute.compute_if_absent("Aa", [] { return 7; }), 1) << "present: the maker is not used";
}

TEST(JavaHashMap, RemovingTheHeadAndTheLastEntry) {
  // 17, 1 and 33 all fall into bucket 1 of 16, so the removals work on one chain of three.
  EditMap map;
  map.put(17, 1);
  map.put(1, 2);
  map.put(33, 3);
  EXPECT_EQ(map.remove(17), std::optional<std::int32_t>(1));
  EXPECT_EQ(key_order(map), (std::vector<std::string>{"1", "33"}));
  EXPECT_FALSE(map.remove(17));
  EXPECT_FALSE(map.get(17));
  map.put(17, 4);
  EXPECT_EQ(key_order(map), (std::vector<std::string>{"1", "33", "17"})) << "back at the tail";
  // Goes in chain order, so each removal takes the head and the last one leaves the bucket empty.
  // The table keeps its 16 buckets, and iterating must cross all of them without finding an entry.
  for (const std::int64_t key : {1, 33, 17}) EXPECT_TRUE(map.remove(key));
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.capacity(), 16u);
  EXPECT_EQ(map.iter().begin(), map.iter().end());
}

TEST(JavaHashMap, EditsArrayIsFlatTriplesInIterationOrder) {
  EditMap edits;
  edits.put(cell_key(-1, 5), 7);
  // Put in second but listed first: its hash falls into bucket 3 and that of (-1, 5) into bucket
  // 5. The smallest int is written as a subtraction because 2147483648 doesn't fit an int.
  edits.put(cell_key(3, -2147483647 - 1), 12);
  std::string text;
  dori_world::gson::write_value(text, dori_world::gson::Value::array(dori_world::jmap::edits_array(edits)));
  EXPECT_EQ(text, "[3,-2147483648,12,-1,5,7]");
  EditMap one;
  one.put(cell_key(-1, 5), 7);
  text.clear();
  dori_world::gson::write_value(text, dori_world::gson::Value::array(dori_world::jmap::edits_array(one)));
  EXPECT_EQ(text, "[-1,5,7]");
}

// Stands in for the player type of the jmap helpers, which are called here with a map of these.
// last_seen is in nanoseconds, on the same clock as the time passed to stale_players.
struct Player {
  std::string name;
  std::string level;
  bool down = false;
  std::int64_t last_seen = 0;
};

TEST(PartyPlayers, ByLevelStaleAndRetained) {
  JavaHashMap<std::string, Player> players;
  players.compute_if_absent("AB-12", [] { return Player{"ann", "world", false, 10'000'000'000}; });
  players.compute_if_absent("cd34", [] { return Player{"bob", "dungeon0", false, 1'000'000'000}; });
  players.compute_if_absent("ef56", [] { return Player{"cy", "world", true, 10'000'000'000}; });
  // Taken from the map because its order follows the hashes and not the order of insertion.
  const std::vector<std::string> keys = key_order(players);

  std::vector<std::string> in_world;
  for (const Player& p : dori_world::jmap::players_in_level(players, "world")) in_world.push_back(p.name);
  EXPECT_EQ(in_world, (std::vector<std::string>{"ann"})) << "a player who is down is left out";

  const std::int64_t now = 10'500'000'000;
  const auto all = dori_world::jmap::stale_players(players, {}, now);
  ASSERT_EQ(all.size(), 3u) << "no members: every player";
  EXPECT_EQ(all[0].first, keys[0]);
  // "AB-12" is the member ab12; cd34 was heard from 9.5 s ago; ef56 is no
  // member.
  const auto stale = dori_world::jmap::stale_players(players, {"ab12", "cd34"}, now);
  std::vector<std::string> names;
  for (const auto& [key, name] : stale) names.push_back(name);
  // Sorted so that the check is about who is stale, not about the map's order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bob", "cy"}));

  // "nobody" has no entry, and keeping it must not create one.
  dori_world::jmap::retain_players(players, {"cd34", "nobody"});
  EXPECT_EQ(key_order(players), (std::vector<std::string>{"cd34"}));
}

}  // namespace
