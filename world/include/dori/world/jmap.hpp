#pragma once
// A hash map with the layout and algorithms of Java's java.util.HashMap
// (buckets with red-black tree bins), so that the same keys inserted by the
// same operations in the same order iterate in the order the Java map
// would: block edits, party players and levels are written and visited in
// that order. Nodes live in an index arena.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dori/core/java_hash.hpp"
#include "dori/world/gson.hpp"

namespace dori_world::jmap {

namespace detail {

using Index = std::uint32_t;
inline constexpr Index kNone = 0xFFFFFFFFu;

struct Links {
  std::int32_t hash = 0;  // the spread hash of the key
  Index next = kNone;
  Index prev = kNone;
  Index parent = kNone;
  Index left = kNone;
  Index right = kNone;
  bool red = false;
};

// Whether node a's key orders before node b's, or equals it: the one
// place where keys enter the table, to order two nodes of equal hash in a
// tree.
// The last stamp handed out to a changed map.
inline std::atomic<std::uint64_t> g_last_stamp{0};

struct KeyOrder {
  const void* map;
  bool (*before_or_equal)(const void* map, Index a, Index b);
  bool operator()(Index a, Index b) const { return before_or_equal(map, a, b); }
};

// The bucket table, tree bins and node links of a JavaHashMap, without its
// keys and values.
class Table {
 public:
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return heads_.size(); }
  bool is_tree_bin(std::size_t bucket) const { return bucket < tree_.size() && tree_[bucket]; }
  std::int32_t hash(Index node) const { return links_[node].hash; }
  Index next(Index node) const { return links_[node].next; }
  Index left(Index node) const { return links_[node].left; }
  Index right(Index node) const { return links_[node].right; }
  // The root of the tree bin of `hash`; kNone when that bucket is a list.
  Index tree_root(std::int32_t hash) const;
  // The head of the bucket of `hash`; kNone when empty or before the first
  // insertion.
  Index head_for(std::int32_t hash) const;
  // The first node of bucket `from` or a later one (its bucket in
  // `bucket`); kNone past the last.
  Index first_from(std::size_t from, std::size_t& bucket) const;

  // A slot for a new node: the most recently freed one, else a new one.
  Index allocate(std::int32_t hash);
  // Java's putVal for a key not in the map.
  void link_put(Index node, const KeyOrder& order);
  // Before computeIfAbsent makes a value for an absent key: the first
  // table, or a resize when the map is over its threshold.
  void prepare_compute(const KeyOrder& order);
  // Java's computeIfAbsent for a key not in the map, after prepare_compute.
  void link_computed(Index node, const KeyOrder& order);
  // Unlinks the node, leaving its bucket a plain list, and frees its slot.
  void unlink(Index node);

 private:
  std::size_t bucket_of(std::int32_t hash) const {
    return static_cast<std::uint32_t>(hash) & (heads_.size() - 1);
  }
  std::size_t threshold() const { return heads_.size() * 3 / 4; }
  bool descends_left(Index x, Index p, const KeyOrder& order) const;
  void tree_insert(std::size_t bucket, Index x, const KeyOrder& order);
  void resize(const KeyOrder& order);
  void split_tree(std::size_t bucket, std::size_t old_capacity, const KeyOrder& order);
  void treeify(std::size_t bucket, const KeyOrder& order);
  Index balance_insertion(Index root, Index x);
  // Java's rotateLeft (the right child comes up) or rotateRight.
  Index rotate(Index root, Index p, bool up_from_right);
  Index& child(Index node, bool right) { return right ? links_[node].right : links_[node].left; }
  void move_root_to_front(Index root);

  std::vector<Links> links_;
  std::vector<Index> free_;
  std::vector<Index> heads_;
  std::vector<bool> tree_;
  std::size_t size_ = 0;
};

}  // namespace detail

// Java's hash and order of a key type: Long and String.
template <class K>
struct KeyTraits;

template <>
struct KeyTraits<std::int64_t> {
  using View = std::int64_t;
  static std::int32_t hash(View k) {
    const auto u = static_cast<std::uint64_t>(k);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(u ^ (u >> 32)));
  }
  static bool before_or_equal(View a, View b) { return a <= b; }
};

template <>
struct KeyTraits<std::string> {
  using View = std::string_view;
  // String.hashCode over the UTF-16 code units.
  static std::int32_t hash(View k) { return dori_core::java_hash::string_hash(k); }
  // By UTF-8 bytes, a proper prefix first.
  static bool before_or_equal(View a, View b) { return a <= b; }
};

template <class K, class V>
class JavaHashMap {
 public:
  using Traits = KeyTraits<K>;
  using View = typename Traits::View;

  std::size_t size() const { return table_.size(); }
  bool empty() const { return size() == 0; }
  // The bucket count: 0 before the first insertion, then 16, doubled by
  // each resize, never reduced.
  std::size_t capacity() const { return table_.capacity(); }
  bool is_tree_bin(std::size_t bucket) const { return table_.is_tree_bin(bucket); }
  // Differs after every put, insertion and removal, from every other map's:
  // two maps of one stamp hold the same entries (a copy keeps it; an empty
  // new map has 0).
  std::uint64_t stamp() const { return stamp_; }

  // Sets the value of an existing key in place, else inserts the entry.
  void put(K key, V value) {
    const std::int32_t h = spread(Traits::hash(key));
    restamp();
    if (V* found = get(h, key)) {
      *found = std::move(value);
      return;
    }
    table_.link_put(store(h, std::move(key), std::move(value)), key_order());
  }

  // The value of the key, first made by `make()` when the key is absent.
  template <class Make>
  V& compute_if_absent(K key, Make&& make) {
    const std::int32_t h = spread(Traits::hash(key));
    if (V* found = get(h, key)) return *found;
    restamp();
    table_.prepare_compute(key_order());
    V value = make();
    const detail::Index node = store(h, std::move(key), std::move(value));
    table_.link_computed(node, key_order());
    return entries_[node]->second;
  }

  V* get(View key) { return get(spread(Traits::hash(key)), key); }
  const V* get(View key) const { return const_cast<JavaHashMap*>(this)->get(key); }

  // Removes the entry and gives its value.
  std::optional<V> remove(View key) {
    const detail::Index node = find(spread(Traits::hash(key)), key);
    if (node == detail::kNone) return std::nullopt;
    restamp();
    table_.unlink(node);
    std::optional<V> value(std::move(entries_[node]->second));
    entries_[node].reset();
    return value;
  }

  // Iteration: buckets in ascending order, each from its head along `next`.
  template <bool Const>
  class Iterator {
   public:
    using Map = std::conditional_t<Const, const JavaHashMap, JavaHashMap>;
    struct Entry {
      const K& key;
      std::conditional_t<Const, const V&, V&> value;
    };
    Entry operator*() const {
      auto& entry = *map_->entries_[node_];
      return {entry.first, entry.second};
    }
    Iterator& operator++() {
      node_ = map_->table_.next(node_);
      if (node_ == detail::kNone) node_ = map_->table_.first_from(bucket_ + 1, bucket_);
      return *this;
    }
    bool operator==(const Iterator& other) const { return node_ == other.node_; }

   private:
    friend class JavaHashMap;
    Iterator(Map* map, detail::Index node, std::size_t bucket) : map_(map), node_(node), bucket_(bucket) {}
    Map* map_;
    detail::Index node_;
    std::size_t bucket_;
  };
  template <bool Const>
  struct Entries {
    typename Iterator<Const>::Map* map;
    Iterator<Const> begin() const {
      std::size_t bucket = 0;
      const detail::Index node = map->table_.first_from(0, bucket);
      return Iterator<Const>(map, node, bucket);
    }
    Iterator<Const> end() const { return Iterator<Const>(map, detail::kNone, 0); }
  };
  Entries<false> iter() { return {this}; }
  Entries<true> iter() const { return {this}; }

 private:
  void restamp() { stamp_ = detail::g_last_stamp.fetch_add(1, std::memory_order_relaxed) + 1; }
  static std::int32_t spread(std::int32_t h) {
    const auto u = static_cast<std::uint32_t>(h);
    return static_cast<std::int32_t>(u ^ (u >> 16));
  }
  detail::KeyOrder key_order() const {
    return {this, [](const void* map, detail::Index a, detail::Index b) {
              const auto& entries = static_cast<const JavaHashMap*>(map)->entries_;
              return Traits::before_or_equal(entries[a]->first, entries[b]->first);
            }};
  }

  // A tree bin is searched down its tree, ordered by hash and then by key;
  // a list from its head.
  detail::Index find(std::int32_t h, View key) const {
    if (detail::Index n = table_.tree_root(h); n != detail::kNone) {
      while (n != detail::kNone) {
        const std::int32_t nh = table_.hash(n);
        const View nk = entries_[n]->first;
        if (nh == h && nk == key) return n;
        n = nh > h || (nh == h && Traits::before_or_equal(key, nk)) ? table_.left(n) : table_.right(n);
      }
      return detail::kNone;
    }
    for (detail::Index n = table_.head_for(h); n != detail::kNone; n = table_.next(n)) {
      if (table_.hash(n) == h && View(entries_[n]->first) == key) return n;
    }
    return detail::kNone;
  }
  V* get(std::int32_t h, View key) {
    const detail::Index n = find(h, key);
    return n == detail::kNone ? nullptr : &entries_[n]->second;
  }
  detail::Index store(std::int32_t h, K key, V value) {
    const detail::Index node = table_.allocate(h);
    if (node == entries_.size()) {
      entries_.emplace_back(std::in_place, std::move(key), std::move(value));
    } else {
      entries_[node].emplace(std::move(key), std::move(value));
    }
    return node;
  }

  detail::Table table_;
  std::vector<std::optional<std::pair<K, V>>> entries_;
  std::uint64_t stamp_ = 0;
};

// The block edits of an area: cell key (x in the high 32 bits, y in the
// low) to block id.
using EditMap = JavaHashMap<std::int64_t, std::int32_t>;

constexpr std::int64_t cell_key(std::int32_t x, std::int32_t y) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                                   static_cast<std::uint32_t>(y));
}

// The edits as a flat JSON array x0, y0, id0, x1, y1, id1, ... in
// iteration order.
gson::Array edits_array(const EditMap& edits);

// The players of `level` that are not down, copied, in iteration order.
template <class Player>
std::vector<Player> players_in_level(const JavaHashMap<std::string, Player>& players, std::string_view level) {
  std::vector<Player> out;
  for (const auto entry : players.iter()) {
    if (entry.value.level == level && !entry.value.down) out.push_back(entry.value);
  }
  return out;
}

// A player key with every '-' removed and lower-cased: the form of the
// party's member ids.
std::string member_id(std::string_view key);

// Nanoseconds without a state report after which a party member counts as
// gone.
inline constexpr std::int64_t kStaleNanos = 8'000'000'000;

// (key, name) of each player, in iteration order, that is not among the
// party's members or was last heard from more than 8 s before `now`; every
// player when `members` is empty.
template <class Player>
std::vector<std::pair<std::string, std::string>> stale_players(const JavaHashMap<std::string, Player>& players,
                                                               const std::unordered_set<std::string>& members,
                                                               std::int64_t now) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto entry : players.iter()) {
    if (members.empty() || !members.contains(member_id(entry.key)) || now - entry.value.last_seen > kStaleNanos) {
      out.emplace_back(entry.key, entry.value.name);
    }
  }
  return out;
}

// Removes, in iteration order, every player whose key is not in `keys`.
template <class Player>
void retain_players(JavaHashMap<std::string, Player>& players, const std::unordered_set<std::string>& keys) {
  std::vector<std::string> all;
  for (const auto entry : players.iter()) all.push_back(entry.key);
  for (const std::string& key : all) {
    if (!keys.contains(key)) players.remove(key);
  }
}

}  // namespace dori_world::jmap
