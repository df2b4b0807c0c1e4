#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/export.h"

namespace engine {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;

// A map of the standard codec. Entries keep their insertion order (the wire
// order); keys are unique, so setting an existing key replaces its value in place.
// Lookups are linear: channel payloads are small.
class TARVOLT_ENGINE_EXPORT EncodableMap {
 public:
  using Entry = std::pair<EncodableValue, EncodableValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  EncodableMap() = default;
  // A later duplicate key replaces the earlier one's value.
  EncodableMap(std::initializer_list<Entry> entries);

  const EncodableValue* find(const EncodableValue& key) const;
  EncodableValue* find(const EncodableValue& key);
  bool contains(const EncodableValue& key) const { return find(key) != nullptr; }
  // The value under key, inserting null at the end when absent.
  EncodableValue& operator[](const EncodableValue& key);
  void set(EncodableValue key, EncodableValue value);
  bool erase(const EncodableValue& key);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }

  // Same keys with equal values, whatever the order.
  friend TARVOLT_ENGINE_EXPORT bool operator==(const EncodableMap& a, const EncodableMap& b);

 private:
  friend class StandardMessageCodec;  // appends decoded entries it has already made unique
  std::vector<Entry> entries_;
};

// One value of the standard message codec.
class TARVOLT_ENGINE_EXPORT EncodableValue {
 public:
  // In the order of the variant's alternatives.
  enum class Type {
    Null,
    Bool,
    Int32,
    Int64,
    Double,
    String,
    Uint8List,
    Int32List,
    Int64List,
    Float32List,
    Float64List,
    List,
    Map,
  };

  using Variant =
      std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                   std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                   std::vector<float>, std::vector<double>, EncodableList, EncodableMap>;

  EncodableValue() = default;
  EncodableValue(std::nullptr_t) {}
  EncodableValue(bool v) : v_(v) {}
  EncodableValue(int v) : v_(std::int32_t{v}) {}
  EncodableValue(long v) : v_(std::int64_t{v}) {}
  EncodableValue(long long v) : v_(static_cast<std::int64_t>(v)) {}
  EncodableValue(double v) : v_(v) {}
  EncodableValue(const char* v) : v_(std::string(v)) {}
  EncodableValue(std::string v) : v_(std::move(v)) {}
  EncodableValue(std::vector<std::uint8_t> v) : v_(std::move(v)) {}
  EncodableValue(std::vector<std::int32_t> v) : v_(std::move(v)) {}
  EncodableValue(std::vector<std::int64_t> v) : v_(std::move(v)) {}
  EncodableValue(std::vector<float> v) : v_(std::move(v)) {}
  EncodableValue(std::vector<double> v) : v_(std::move(v)) {}
  EncodableValue(EncodableList v) : v_(std::move(v)) {}
  EncodableValue(EncodableMap v) : v_(std::move(v)) {}
  // Any other pointer would silently become a bool.
  template <typename T>
  EncodableValue(T*) = delete;

  Type type() const { return static_cast<Type>(v_.index()); }
  const Variant& variant() const { return v_; }

  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  // Either width.
  bool isInt() const { return type() == Type::Int32 || type() == Type::Int64; }
  bool isDouble() const { return type() == Type::Double; }
  bool isString() const { return type() == Type::String; }
  bool isList() const { return type() == Type::List; }
  bool isMap() const { return type() == Type::Map; }

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(&v_);
  }
  template <typename T>
  T* getIf() {
    return std::get_if<T>(&v_);
  }
  template <typename T>
  std::optional<T> get() const {
    if (const T* p = getIf<T>()) return *p;
    return std::nullopt;
  }
  // An int of either width, widened.
  std::optional<std::int64_t> toInt64() const;

  // These throw EncodableTypeError when the value holds another type.
  bool asBool() const;
  std::int64_t asInt() const;  // either width
  double asDouble() const;
  const std::string& asString() const;
  const EncodableList& asList() const;
  EncodableList& asList();
  const EncodableMap& asMap() const;
  EncodableMap& asMap();

  // For a map, the value under key; null for an absent key or a value that is no map.
  const EncodableValue* find(const EncodableValue& key) const;

  // Consistent with ==; used to keep decoded map keys unique.
  std::size_t hash() const;
  // A readable form for logs and test output: [1, a], {k: v}, null.
  std::string toString() const;

  // Ints compare by value whatever their width (the wire narrows an int64 that fits).
  friend TARVOLT_ENGINE_EXPORT bool operator==(const EncodableValue& a, const EncodableValue& b);

 private:
  Variant v_;
};

TARVOLT_ENGINE_EXPORT const char* typeName(EncodableValue::Type type);

inline EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) set(e.first, e.second);
}

}  // namespace engine
