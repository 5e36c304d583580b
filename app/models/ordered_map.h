#pragma once
// A small map that keeps insertion order; putting a key again replaces its value in place, so the
// key keeps its first position (the order of establishments and their ids matters to readers).
#include <QHash>
#include <QtGlobal>
#include <initializer_list>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class OrderedMap {
 public:
  using Entry = std::pair<Key, Value>;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) insert(entry.first, entry.second);
  }

  void insert(const Key& key, const Value& value) {
    if (const auto at = _positions.constFind(key); at != _positions.cend()) {
      _entries[size_t(*at)].second = value;
      return;
    }
    _positions.insert(key, qsizetype(_entries.size()));
    _entries.emplace_back(key, value);
  }

  // The value of `key`, or null when absent.
  const Value* find(const Key& key) const {
    const auto at = _positions.constFind(key);
    return at == _positions.cend() ? nullptr : &_entries[size_t(*at)].second;
  }

  bool contains(const Key& key) const { return find(key) != nullptr; }
  bool isEmpty() const { return _entries.empty(); }
  qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }
  const Entry& first() const { return _entries.front(); }
  auto begin() const { return _entries.cbegin(); }
  auto end() const { return _entries.cend(); }

 private:
  std::vector<Entry> _entries;
  // Where each key sits in _entries, so a map read from a server's list is built in linear time.
  QHash<Key, qsizetype> _positions;
};
