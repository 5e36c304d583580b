#pragma once
// The object map under Json: keys stay in the order they were written (request bodies, stored
// records and server maps depend on it) and equality compares them in that order, as a plain list
// of pairs does; a hashed index of positions finds a key without walking the list, so an object of
// n keys is read in linear time instead of n².
#include <QByteArrayView>
#include <QHashFunctions>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <nlohmann/ordered_map.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonObjectMap : public nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
  static_assert(std::is_same_v<Key, std::string>, "JSON object keys are std::string");
  using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;

 public:
  using typename Base::const_iterator;
  using typename Base::Container;
  using typename Base::iterator;
  using typename Base::key_type;
  using typename Base::mapped_type;
  using typename Base::size_type;
  using typename Base::value_type;

  JsonObjectMap() = default;
  explicit JsonObjectMap(const Allocator& alloc) : Base(alloc) {}
  template <class It>
  JsonObjectMap(It first, It last, const Allocator& alloc = Allocator()) : Base(alloc) {
    insert(first, last);
  }
  JsonObjectMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : Base(alloc) {
    insert(init.begin(), init.end());
  }

  template <class K>
  iterator find(const K& key) {
    return this->begin() + positionOf(key);
  }
  template <class K>
  const_iterator find(const K& key) const {
    return this->begin() + positionOf(key);
  }
  template <class K>
  size_type count(const K& key) const {
    return positionOf(key) < this->size() ? 1 : 0;
  }

  // A key already present keeps its place and its value, as std::map::emplace does.
  template <class K, class V>
  std::pair<iterator, bool> emplace(K&& key, V&& value) {
    const size_type at = positionOf(key);
    if (at < this->size()) return {this->begin() + at, false};
    Container::emplace_back(key_type(std::forward<K>(key)), T(std::forward<V>(value)));
    indexLast();
    return {this->begin() + (this->size() - 1), true};
  }
  std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }
  std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  template <class K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key), T()).first->second;
  }
  template <class K>
  const T& operator[](const K& key) const {
    return at(key);
  }
  template <class K>
  T& at(const K& key) {
    const auto found = find(key);
    if (found == this->end()) throw std::out_of_range("key not found");
    return found->second;
  }
  template <class K>
  const T& at(const K& key) const {
    const auto found = find(key);
    if (found == this->end()) throw std::out_of_range("key not found");
    return found->second;
  }

  // Erasing shifts every later key down a place; the index is rebuilt, linear like the shift.
  template <class K>
  size_type erase(const K& key) {
    const size_type at = positionOf(key);
    if (at >= this->size()) return 0;
    erase(this->begin() + at);
    return 1;
  }
  iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
  iterator erase(iterator first, iterator last) {
    const auto offset = first - this->begin();
    Base::erase(first, last);
    reindex();
    return this->begin() + offset;
  }
  void clear() noexcept {
    Container::clear();
    _slots.clear();
  }

 private:
  // Small objects (most of them: a server's record has a dozen fields) are searched in place and
  // carry no index, which would take a chat of 45,000 records megabytes more.
  static constexpr size_type kLinearLimit = 16;

  static std::string_view viewOf(std::string_view key) { return key; }
  // Seeded per process, so a server cannot choose keys that all land on one slot.
  static size_t hashOf(std::string_view key) {
    return qHash(QByteArrayView(key.data(), qsizetype(key.size())), QHashSeed::globalSeed());
  }

  template <class K>
  size_type positionOf(const K& key) const {
    const std::string_view wanted = viewOf(key);
    const Container& items = *this;
    if (_slots.empty()) {
      for (size_type at = 0; at < items.size(); ++at)
        if (items[at].first == wanted) return at;
      return items.size();
    }
    const size_t mask = _slots.size() - 1;
    for (size_t slot = hashOf(wanted) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t entry = _slots[slot];
      if (entry == 0) return items.size();
      if (items[entry - 1].first == wanted) return entry - 1;
    }
  }

  void place(size_type at) {
    const size_t mask = _slots.size() - 1;
    size_t slot = hashOf(static_cast<const Container&>(*this)[at].first) & mask;
    while (_slots[slot] != 0) slot = (slot + 1) & mask;
    _slots[slot] = std::uint32_t(at + 1);
  }

  void indexLast() {
    const size_type count = this->size();
    if (count <= kLinearLimit) return;
    // At most half the slots are taken, so a probe ends soon.
    if (count * 2 > _slots.size()) {
      reindex();
    } else {
      place(count - 1);
    }
  }

  void reindex() {
    const size_type count = this->size();
    if (count <= kLinearLimit) {
      std::vector<std::uint32_t>().swap(_slots);
      return;
    }
    size_t capacity = 16;
    while (capacity < count * 3) capacity *= 2;
    _slots.assign(capacity, 0);
    for (size_type at = 0; at < count; ++at) place(at);
  }

  // Position + 1 of the key in each slot; 0 is a free slot.
  std::vector<std::uint32_t> _slots;
};
