/*
 * Implements the codec's dynamic value and its insertion-ordered map. The typed accessors throw
 * EncodableTypeError on a mismatch. Equality treats both int widths as one, and the hash is kept
 * consistent with it. Map lookups scan the entries linearly by ==, and set and operator[] rely on
 * that lookup to keep keys unique. Hashing and text recurse through lists and maps, and shared
 * helpers handle the flat numeric lists.
 */
#include "engine/codec/encodable_value.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "engine/codec/codec_errors.h"

namespace engine {

namespace {

// Mixes h into seed with shifts and an add, so the order in which values are combined changes the
// result.
std::size_t combine(std::size_t seed, std::size_t h) {
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// -0.0 equals 0.0, so both must hash alike.
std::size_t hashDouble(double d) { return std::hash<double>{}(d == 0 ? 0.0 : d); }

template <typename T>
std::size_t hashElements(std::size_t seed, const std::vector<T>& v) {
  for (const T& e : v) {
    // Floats and doubles go through hashDouble so that zero of either sign hashes alike, matching
    // ==.
    if constexpr (std::is_floating_point_v<T>) {
      seed = combine(seed, hashDouble(e));
    } else {
      seed = combine(seed, std::hash<T>{}(e));
    }
  }
  return seed;
}

std::string doubleText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  // to_chars gives the shortest round-trip form, so 1.0 comes out as "1". Appending ".0" keeps it
  // readable as a double, while "0.5" and "1e+20" stay as they are.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

template <typename T>
std::string listText(const std::vector<T>& v) {
  std::string s = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) s += ", ";
    if constexpr (std::is_floating_point_v<T>) {
      // A float is widened to double first, so 0.1f prints as 0.10000000149011612 rather than 0.1.
      s += doubleText(v[i]);
    } else if constexpr (std::is_same_v<T, EncodableValue>) {
      s += v[i].toString();
    } else {
      // uint8 elements reach to_string as integers, so the byte 65 prints as 65, not as a
      // character.
      s += std::to_string(v[i]);
    }
  }
  return s + "]";
}

// Marked noreturn so the as* accessors below can end on this call without a return statement.
[[noreturn]] void wrongType(const char* wanted, EncodableValue::Type actual) {
  throw EncodableTypeError(std::string("Expected ") + wanted + ", got " + typeName(actual));
}

}  // namespace

const char* typeName(EncodableValue::Type type) {
  switch (type) {
    case EncodableValue::Type::Null:
      return "null";
    case EncodableValue::Type::Bool:
      return "bool";
    case EncodableValue::Type::Int32:
      return "int32";
    case EncodableValue::Type::Int64:
      return "int64";
    case EncodableValue::Type::Double:
      return "double";
    case EncodableValue::Type::String:
      return "string";
    case EncodableValue::Type::Uint8List:
      return "uint8 list";
    case EncodableValue::Type::Int32List:
      return "int32 list";
    case EncodableValue::Type::Int64List:
      return "int64 list";
    case EncodableValue::Type::Float32List:
      return "float32 list";
    case EncodableValue::Type::Float64List:
      return "float64 list";
    case EncodableValue::Type::List:
      return "list";
    case EncodableValue::Type::Map:
      return "map";
  }
  return "unknown";
}

// --- EncodableMap ---

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  // The scan compares with EncodableValue ==, so an int32 key and an int64 key of the same value
  // find each other.
  for (const Entry& e : entries_) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

EncodableValue* EncodableMap::find(const EncodableValue& key) {
  return const_cast<EncodableValue*>(std::as_const(*this).find(key));
}

EncodableValue& EncodableMap::operator[](const EncodableValue& key) {
  if (EncodableValue* v = find(key)) return *v;
  // The returned reference points into the entries vector, so a later insertion can invalidate it.
  entries_.emplace_back(key, EncodableValue());
  return entries_.back().second;
}

// Replacing in place keeps the entry's position and its stored key. Setting int32 5 over an
// existing int64 key 5 leaves the int64 key in place.
void EncodableMap::set(EncodableValue key, EncodableValue value) {
  if (EncodableValue* v = find(key)) {
    *v = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

bool EncodableMap::erase(const EncodableValue& key) {
  // Keys are unique, so at most one entry matches, and the others keep their order.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

bool operator==(const EncodableMap& a, const EncodableMap& b) {
  // Keys are unique on both sides. So equal sizes, plus every key of a found in b with an equal
  // value, mean both hold the same keys, in any order.
  if (a.size() != b.size()) return false;
  for (const EncodableMap::Entry& e : a) {
    const EncodableValue* other = b.find(e.first);
    if (other == nullptr || !(*other == e.second)) return false;
  }
  return true;
}

// --- EncodableValue ---

std::optional<std::int64_t> EncodableValue::toInt64() const {
  if (const auto* v = getIf<std::int32_t>()) return *v;
  if (const auto* v = getIf<std::int64_t>()) return *v;
  return std::nullopt;
}

bool EncodableValue::asBool() const {
  if (const bool* v = getIf<bool>()) return *v;
  wrongType("bool", type());
}

std::int64_t EncodableValue::asInt() const {
  if (auto v = toInt64()) return *v;
  wrongType("int", type());
}

double EncodableValue::asDouble() const {
  if (const double* v = getIf<double>()) return *v;
  wrongType("double", type());
}

const std::string& EncodableValue::asString() const {
  if (const auto* v = getIf<std::string>()) return *v;
  wrongType("string", type());
}

const EncodableList& EncodableValue::asList() const {
  if (const auto* v = getIf<EncodableList>()) return *v;
  wrongType("list", type());
}

EncodableList& EncodableValue::asList() {
  if (auto* v = getIf<EncodableList>()) return *v;
  wrongType("list", type());
}

const EncodableMap& EncodableValue::asMap() const {
  if (const auto* v = getIf<EncodableMap>()) return *v;
  wrongType("map", type());
}

EncodableMap& EncodableValue::asMap() {
  if (auto* v = getIf<EncodableMap>()) return *v;
  wrongType("map", type());
}

const EncodableValue* EncodableValue::find(const EncodableValue& key) const {
  const auto* m = getIf<EncodableMap>();
  return m == nullptr ? nullptr : m->find(key);
}

std::size_t EncodableValue::hash() const {
  // Both int widths share one tag so that equal ints hash alike.
  const Type t = type() == Type::Int64 ? Type::Int32 : type();
  // The seed is the type's index plus one. So false starts from 2 and an int of either width from
  // 3, and like payloads of different types start apart.
  const std::size_t seed = static_cast<std::size_t>(t) + 1;
  switch (type()) {
    case Type::Null:
      return seed;
    case Type::Bool:
      return combine(seed, asBool() ? 1 : 0);
    case Type::Int32:
    case Type::Int64:
      return combine(seed, std::hash<std::int64_t>{}(asInt()));
    case Type::Double:
      return combine(seed, hashDouble(asDouble()));
    case Type::String:
      return combine(seed, std::hash<std::string>{}(asString()));
    case Type::Uint8List:
      return hashElements(seed, *getIf<std::vector<std::uint8_t>>());
    case Type::Int32List:
      return hashElements(seed, *getIf<std::vector<std::int32_t>>());
    case Type::Int64List:
      return hashElements(seed, *getIf<std::vector<std::int64_t>>());
    case Type::Float32List:
      return hashElements(seed, *getIf<std::vector<float>>());
    case Type::Float64List:
      return hashElements(seed, *getIf<std::vector<double>>());
    case Type::List: {
      std::size_t h = seed;
      // For a list, combine is applied in sequence, so order matters, matching the element-wise
      // equality of vectors.
      for (const EncodableValue& e : asList()) h = combine(h, e.hash());
      return h;
    }
    case Type::Map: {
      // Order-insensitive, like map equality.
      std::size_t sum = 0;
      // Adding the per-entry hashes is commutative and wraps on overflow, so the same entries in
      // any order give the same sum.
      for (const auto& [k, v] : asMap()) sum += combine(k.hash(), v.hash());
      return combine(seed, sum);
    }
  }
  return seed;
}

std::string EncodableValue::toString() const {
  switch (type()) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return asBool() ? "true" : "false";
    case Type::Int32:
    case Type::Int64:
      return std::to_string(asInt());
    case Type::Double:
      return doubleText(asDouble());
    case Type::String:
      // Strings print without quotes, so the string "1" and the int 1 print alike.
      return asString();
    case Type::Uint8List:
      return listText(*getIf<std::vector<std::uint8_t>>());
    case Type::Int32List:
      return listText(*getIf<std::vector<std::int32_t>>());
    case Type::Int64List:
      return listText(*getIf<std::vector<std::int64_t>>());
    case Type::Float32List:
      return listText(*getIf<std::vector<float>>());
    case Type::Float64List:
      return listText(*getIf<std::vector<double>>());
    case Type::List:
      return listText(asList());
    case Type::Map: {
      std::string s = "{";
      bool first = true;
      for (const auto& [k, v] : asMap()) {
        if (!first) s += ", ";
        first = false;
        s += k.toString() + ": " + v.toString();
      }
      return s + "}";
    }
  }
  return "?";
}

bool operator==(const EncodableValue& a, const EncodableValue& b) {
  // Checked before variant equality. Otherwise int32 5 and int64 5 would differ, because their
  // variant indices differ.
  if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
  // Variant == compares indices first, then values. Maps use EncodableMap's order-insensitive ==,
  // and lists compare element by element.
  return a.v_ == b.v_;
}

}  // namespace engine
