#pragma once
// What a table's column names say, worked out once per distinct name: the rows of a table repeat
// the same keys, so reading tens of thousands of rows costs a lookup per cell instead of a
// lower-casing and a word search.
#include <QString>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

template <typename Class, typename Classify>
class ColumnClasses {
 public:
  explicit ColumnClasses(Classify classify) : _classify(std::move(classify)) {}

  // `classify` of the key lower-cased.
  const Class& of(const std::string& key) {
    auto found = _known.find(key);
    if (found == _known.end()) found = _known.emplace(key, _classify(QString::fromStdString(key).toLower())).first;
    return found->second;
  }

 private:
  Classify _classify;
  std::unordered_map<std::string, Class> _known;
};

template <typename Classify>
ColumnClasses(Classify) -> ColumnClasses<std::invoke_result_t<Classify, const QString&>, Classify>;
