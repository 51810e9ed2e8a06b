/*
 * Links the nodes of a hash table into buckets in the manner of Java's HashMap, which fixes the
 * order in which a walk over the buckets meets them. Nodes are indices into links_, and unlinked
 * ones are reused through free_. A caller allocates a node and then links it, either by link_put
 * or by prepare_compute followed by link_computed. A bucket flagged in tree_ holds its nodes both
 * as a list and as a red-black tree. The last two functions write an edit map as a flat number
 * array and turn a text key into a lower-case id.
 */
#include "dori/world/jmap.hpp"

#include "dori/world/coop/readers.hpp"

#include "dori/ascii.hpp"

namespace dori_world::jmap {

namespace detail {

namespace {

// A bucket list of 8 nodes takes its ninth as a tree (or doubles the table
// while it has fewer than 64 buckets); a half of a split tree with 6 or
// fewer nodes goes back to a list.
constexpr std::size_t kTreeifyThreshold = 8;
constexpr std::size_t kMinTreeifyCapacity = 64;
// Two below the treeify threshold, so a half of 7 or 8 nodes keeps the form, list or tree, that
// its bucket had before the split.
constexpr std::size_t kUntreeifyThreshold = 6;

}  // namespace

Index Table::head_for(std::int32_t hash) const {
  if (heads_.empty()) return kNone;
  return heads_[bucket_of(hash)];
}

Index Table::tree_root(std::int32_t hash) const {
  if (heads_.empty()) return kNone;
  const std::size_t b = bucket_of(hash);
  Index root = heads_[b];
  if (!tree_[b] || root == kNone) return kNone;
  while (links_[root].parent != kNone) root = links_[root].parent;
  return root;
}

Index Table::first_from(std::size_t from, std::size_t& bucket) const {
  for (std::size_t b = from; b < heads_.size(); ++b) {
    if (heads_[b] != kNone) {
      bucket = b;
      return heads_[b];
    }
  }
  return kNone;
}

// The node comes back with its hash set and its other links cleared, but in no bucket yet. A new
// slot may move links_, so references into it do not outlive this call.
Index Table::allocate(std::int32_t hash) {
  Index node = 0;
  if (!free_.empty()) {
    node = free_.back();
    free_.pop_back();
  } else {
    node = static_cast<Index>(links_.size());
    links_.emplace_back();
  }
  links_[node] = Links{};
  links_[node].hash = hash;
  return node;
}

void Table::link_put(Index node, const KeyOrder& order) {
  if (heads_.empty()) resize(order);
  const std::size_t b = bucket_of(links_[node].hash);
  if (heads_[b] == kNone) {
    heads_[b] = node;
    tree_[b] = false;
  } else if (tree_[b]) {
    tree_insert(b, node, order);
  } else {
    Index tail = heads_[b];
    std::size_t steps = 0;
    // Ends one short of the number of nodes already in the list: with 8 nodes it counts 7, and 7 +
    // 1 reaches the threshold, so the ninth node triggers the change.
    for (; links_[tail].next != kNone; tail = links_[tail].next) ++steps;
    links_[tail].next = node;
    links_[node].prev = tail;
    if (steps + 1 >= kTreeifyThreshold) {  // 8 or more nodes before this one
      if (heads_.size() < kMinTreeifyCapacity) {
        resize(order);
      } else {
        tree_[b] = true;
        treeify(b, order);
      }
    }
  }
  if (++size_ > threshold()) resize(order);
}

// Must run before link_computed, which needs a bucket and never grows the table itself. The size
// is tested before the new node is counted, so an entry that passes the threshold stays until a
// later call doubles the table, whereas link_put doubles at once.
void Table::prepare_compute(const KeyOrder& order) {
  if (heads_.empty() || size_ > threshold()) resize(order);
}

void Table::link_computed(Index node, const KeyOrder& order) {
  const std::size_t b = bucket_of(links_[node].hash);
  if (tree_[b]) {
    tree_insert(b, node, order);
  } else {
    // The new node becomes the head; a list is never made a tree here.
    const Index head = heads_[b];
    links_[node].next = head;
    if (head != kNone) links_[head].prev = node;
    heads_[b] = node;
  }
  ++size_;
}

void Table::unlink(Index node) {
  const std::size_t b = bucket_of(links_[node].hash);
  tree_[b] = false;
  const Links& l = links_[node];
  if (heads_[b] == node) {
    heads_[b] = l.next;
  } else {
    // Only the head has no prev, and the branch above handles it, so links_ is not indexed with
    // kNone here.
    links_[l.prev].next = l.next;
  }
  if (l.next != kNone) links_[l.next].prev = l.prev;
  free_.push_back(node);
  --size_;
}

// Left when the new hash is smaller; with equal hashes, when the new key
// orders before or equals the node's.
bool Table::descends_left(Index x, Index p, const KeyOrder& order) const {
  // Compared as signed numbers, so hash -1 lies to the left of 0.
  const std::int32_t h = links_[x].hash;
  const std::int32_t ph = links_[p].hash;
  if (ph > h) return true;
  if (ph < h) return false;
  return order(x, p);
}

void Table::tree_insert(std::size_t bucket, Index x, const KeyOrder& order) {
  Index root = heads_[bucket];
  while (links_[root].parent != kNone) root = links_[root].parent;
  for (Index p = root;;) {
    const bool left = descends_left(x, p, order);
    const Index child = left ? links_[p].left : links_[p].right;
    if (child != kNone) {
      p = child;
      continue;
    }
    // x joins the list right after p.
    const Index pn = links_[p].next;
    (left ? links_[p].left : links_[p].right) = x;
    links_[x].next = pn;
    links_[p].next = x;
    links_[x].parent = p;
    links_[x].prev = p;
    if (pn != kNone) links_[pn].prev = x;
    move_root_to_front(balance_insertion(root, x));
    return;
  }
}

// Doubles the table, or creates it with 16 buckets. A node either stays or moves up by the old
// capacity, depending on that one bit of its hash. From 16 to 32, hashes 5 and 21 both start in
// bucket 5; 5 has bit 16 clear and stays, 21 has it set and moves to 5 + 16 = 21.
void Table::resize(const KeyOrder& order) {
  const std::size_t old_capacity = heads_.size();
  const std::size_t capacity = old_capacity == 0 ? 16 : old_capacity * 2;
  std::vector<Index> old_heads(capacity, kNone);
  std::vector<bool> old_tree(capacity, false);
  // The larger arrays go in before any node moves, since bucket_of must give positions in the
  // doubled table.
  old_heads.swap(heads_);
  old_tree.swap(tree_);
  for (std::size_t j = 0; j < old_capacity; ++j) {
    const Index head = old_heads[j];
    if (head == kNone) continue;
    if (links_[head].next == kNone) {
      const std::size_t b = bucket_of(links_[head].hash);
      heads_[b] = head;
      tree_[b] = old_tree[j];
      continue;
    }
    heads_[j] = head;  // the split reads the old list from its new home
    if (old_tree[j]) {
      split_tree(j, old_capacity, order);
      continue;
    }
    // Halves of a list stay lists, in their relative order.
    Index lo_head = kNone, lo_tail = kNone, hi_head = kNone, hi_tail = kNone;
    for (Index e = head; e != kNone;) {
      const Index next = links_[e].next;
      const bool hi = (static_cast<std::uint32_t>(links_[e].hash) & old_capacity) != 0;
      Index& h = hi ? hi_head : lo_head;
      Index& t = hi ? hi_tail : lo_tail;
      links_[e].prev = t;
      links_[e].next = kNone;
      if (t == kNone) {
        h = e;
      } else {
        links_[t].next = e;
      }
      t = e;
      e = next;
    }
    heads_[j] = lo_head;
    heads_[j + old_capacity] = hi_head;
  }
}

// Splits a tree by its list, which keeps the relative order, and then picks a form for each half.
// A tree of 10 that falls into 7 and 3 leaves a rebuilt tree and a list; if all 10 go to one side,
// the old tree is kept as it is.
void Table::split_tree(std::size_t bucket, std::size_t old_capacity, const KeyOrder& order) {
  Index heads[2] = {kNone, kNone};
  Index tails[2] = {kNone, kNone};
  std::size_t counts[2] = {0, 0};
  for (Index e = heads_[bucket]; e != kNone;) {
    const Index next = links_[e].next;
    const int half = (static_cast<std::uint32_t>(links_[e].hash) & old_capacity) != 0 ? 1 : 0;
    links_[e].next = kNone;
    links_[e].prev = tails[half];
    if (tails[half] == kNone) {
      heads[half] = e;
    } else {
      links_[tails[half]].next = e;
    }
    tails[half] = e;
    ++counts[half];
    e = next;
  }
  const std::size_t buckets[2] = {bucket, bucket + old_capacity};
  for (int half = 0; half < 2; ++half) {
    const std::size_t b = buckets[half];
    heads_[b] = heads[half];
    if (heads[half] == kNone) continue;
    if (counts[half] <= kUntreeifyThreshold) {
      tree_[b] = false;
    } else {
      tree_[b] = true;
      // With the other half gone its tree is still whole.
      if (heads[1 - half] != kNone) treeify(b, order);
    }
  }
}

void Table::treeify(std::size_t bucket, const KeyOrder& order) {
  Index root = kNone;
  for (Index x = heads_[bucket]; x != kNone; x = links_[x].next) {
    // Links from an earlier tree may remain in the node, and the descent below would follow them.
    links_[x].left = kNone;
    links_[x].right = kNone;
    if (root == kNone) {
      links_[x].parent = kNone;
      links_[x].red = false;
      root = x;
      continue;
    }
    for (Index p = root;;) {
      const bool left = descends_left(x, p, order);
      Index& child = left ? links_[p].left : links_[p].right;
      if (child == kNone) {
        links_[x].parent = p;
        child = x;
        root = balance_insertion(root, x);
        break;
      }
      p = child;
    }
  }
  move_root_to_front(root);
}

// Restores the red-black rules after x was hung in as a leaf, and returns the root, which may have
// changed. With hashes 10, 20 and 30 inserted in turn, 30 finds a red parent 20 and no uncle: 20
// turns black, 10 turns red, and the rotation lifts 20 to the root.
Index Table::balance_insertion(Index root, Index x) {
  links_[x].red = true;
  for (;;) {
    Index xp = links_[x].parent;
    if (xp == kNone) {
      links_[x].red = false;
      return x;
    }
    Index xpp = links_[xp].parent;
    if (!links_[xp].red || xpp == kNone) return root;
    // The mirror images of Java's two halves: `left` when the parent is its
    // parent's left child.
    const bool left = xp == links_[xpp].left;
    const Index uncle = child(xpp, left);
    if (uncle != kNone && links_[uncle].red) {
      links_[uncle].red = false;
      links_[xp].red = false;
      links_[xpp].red = true;
      x = xpp;
      continue;
    }
    if (x == child(xp, left)) {  // the inner child: turn the parent outward
      x = xp;
      root = rotate(root, x, left);
      xp = links_[x].parent;
      xpp = xp == kNone ? kNone : links_[xp].parent;
    }
    if (xp != kNone) {
      links_[xp].red = false;
      if (xpp != kNone) {
        links_[xpp].red = true;
        root = rotate(root, xpp, !left);
      }
    }
  }
}

// Lifts the child of p on the named side into p's place and makes p its child on the other side.
// The subtree between them passes to p, which keeps the sort order. The returned root differs only
// when p had no parent.
Index Table::rotate(Index root, Index p, bool up_from_right) {
  const Index r = p == kNone ? kNone : child(p, up_from_right);
  if (r == kNone) return root;
  const Index inner = child(r, !up_from_right);
  child(p, up_from_right) = inner;
  if (inner != kNone) links_[inner].parent = p;
  const Index pp = links_[p].parent;
  links_[r].parent = pp;
  if (pp == kNone) {
    root = r;
    links_[r].red = false;
  } else {
    child(pp, links_[pp].right == p) = r;
  }
  child(r, !up_from_right) = p;
  links_[p].parent = r;
  return root;
}

void Table::move_root_to_front(Index root) {
  const std::size_t b = bucket_of(links_[root].hash);
  const Index first = heads_[b];
  if (root == first) return;
  const Index rp = links_[root].prev;
  const Index rn = links_[root].next;
  if (rn != kNone) links_[rn].prev = rp;
  if (rp != kNone) links_[rp].next = rn;
  if (first != kNone) links_[first].prev = root;
  links_[root].next = first;
  links_[root].prev = kNone;
  heads_[b] = root;
}

}  // namespace detail

// Writes three numbers per edit, in the order the map yields them: the high half of the key, the
// low half and the value.
gson::Array edits_array(const EditMap& edits) {
  gson::Array out;
  out.reserve(edits.size() * 3);
  for (const auto entry : edits.iter()) {
    const auto key = static_cast<std::uint64_t>(entry.key);
    out.push_back(gson::Value::number(gson::int_to_string(static_cast<std::int32_t>(key >> 32))));
    // Cutting to 32 bits and going back to signed restores a negative low half: key
    // 0x00000005FFFFFFFF gives 5 and -1.
    out.push_back(gson::Value::number(gson::int_to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(key)))));
    out.push_back(gson::Value::number(gson::int_to_string(entry.value)));
  }
  return out;
}

std::string member_id(std::string_view key) {
  std::string id = coop::strip_dashes(key);
  for (char& c : id) c = dori::ascii::lower(c);
  return id;
}

}  // namespace dori_world::jmap
