#pragma once
// A cache bounded in bytes: each entry weighs what the caller says it holds
// (its decoded pixels, its mesh), and an insertion lets the least recently
// used entries go until the entries weigh no more than the budget. Finding
// an entry makes it the most recent. An entry heavier than the whole budget
// is not kept. Not synchronised: one thread owns it, or the caller's lock
// guards it; what goes out is handed back, so that a caller under a lock
// lets it go after the lock.

#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace dori {

template <class Key, class Value>
class LruBytes {
 public:
  explicit LruBytes(std::uint64_t budget) : budget_(budget) {}
  // The index points into the order: a copy would point into the
  // original's, a move keeps both together.
  LruBytes(const LruBytes&) = delete;
  LruBytes& operator=(const LruBytes&) = delete;
  LruBytes(LruBytes&&) noexcept = default;
  LruBytes& operator=(LruBytes&&) noexcept = default;

  // The entry of the key, made the most recent; null without one.
  const Value* find(const Key& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->value;
  }
  bool contains(const Key& key) const { return index_.contains(key); }

  // Stores the value under the key as the most recent entry, replacing one
  // stored before; gives back what went out.
  std::vector<Value> insert(Key key, Value value, std::uint64_t weight) {
    std::vector<Value> out;
    if (const auto it = index_.find(key); it != index_.end()) out.push_back(take(it));
    if (weight > budget_) {
      out.push_back(std::move(value));
      return out;
    }
    while (bytes_ + weight > budget_) out.push_back(take(index_.find(order_.back().key)));
    order_.push_front(Entry{key, std::move(value), weight});
    index_.emplace(std::move(key), order_.begin());
    bytes_ += weight;
    return out;
  }

  // Lets go of the key's entry; none when there is none.
  std::vector<Value> erase(const Key& key) {
    std::vector<Value> out;
    if (const auto it = index_.find(key); it != index_.end()) out.push_back(take(it));
    return out;
  }

  // Lets go of every entry the predicate holds true for (given the key).
  template <class Predicate>
  std::vector<Value> erase_if(Predicate predicate) {
    std::vector<Value> out;
    for (auto it = index_.begin(); it != index_.end();) {
      const auto next = std::next(it);
      if (predicate(it->first)) out.push_back(take(it));
      it = next;
    }
    return out;
  }

  std::vector<Value> clear() {
    return erase_if([](const Key&) { return true; });
  }

  // Calls `f(key, value)` for each entry, the most recent first.
  template <class F>
  void visit(F f) const {
    for (const Entry& entry : order_) f(entry.key, entry.value);
  }

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t budget() const { return budget_; }

 private:
  struct Entry {
    Key key;
    Value value;
    std::uint64_t weight = 0;
  };
  using Index = std::map<Key, typename std::list<Entry>::iterator>;

  Value take(typename Index::iterator at) {
    const auto entry = at->second;
    Value value = std::move(entry->value);
    bytes_ -= entry->weight;
    index_.erase(at);
    order_.erase(entry);
    return value;
  }

  std::list<Entry> order_;  // the most recent first
  Index index_;
  std::uint64_t bytes_ = 0;
  std::uint64_t budget_;
};

}  // namespace dori
