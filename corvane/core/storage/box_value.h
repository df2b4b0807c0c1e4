/*
 * Holds one box value as a kind tag plus a variant of its storage. The static factories pair each
 * kind with its matching alternative. The as accessors read that alternative with std::get, which
 * throws std::bad_variant_access for any other. The kind numbers are the type bytes used in
 * frames.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/json/json.h"

namespace corvane {

// One typed value of the box format. The kind number is the type byte the
// value is written with; sets share the storage of the matching list.
class BoxValue {
 public:
  // FrameReader rejects any type byte not listed here, such as 12, as unsupported.
  enum class Kind : std::uint8_t {
    null = 0,
    integer = 1,
    real = 2,
    boolean = 3,
    text = 4,
    bytes = 5,
    intList = 6,
    realList = 7,
    boolList = 8,
    textList = 9,
    list = 10,
    map = 11,
    intSet = 13,
    realSet = 14,
    textSet = 15,
    set = 19,
  };
  using Bytes = std::vector<std::uint8_t>;
  using IntList = std::vector<std::int64_t>;
  using RealList = std::vector<double>;
  using BoolList = std::vector<bool>;
  using TextList = std::vector<std::string>;
  using List = std::vector<BoxValue>;
  using Map = std::vector<std::pair<BoxValue, BoxValue>>;

  // Null: kind_ is null and the variant holds std::monostate.
  BoxValue() = default;  // null
  static BoxValue integer(std::int64_t v) { return BoxValue(Kind::integer, v); }
  static BoxValue real(double v) { return BoxValue(Kind::real, v); }
  static BoxValue boolean(bool v) { return BoxValue(Kind::boolean, v); }
  static BoxValue text(std::string v) { return BoxValue(Kind::text, std::move(v)); }
  static BoxValue bytes(Bytes v) { return BoxValue(Kind::bytes, std::move(v)); }
  // The flag picks the set kind. The items are kept as given, in order, with no duplicate check.
  static BoxValue intList(IntList v, bool set = false) {
    return BoxValue(set ? Kind::intSet : Kind::intList, std::move(v));
  }
  static BoxValue realList(RealList v, bool set = false) {
    return BoxValue(set ? Kind::realSet : Kind::realList, std::move(v));
  }
  static BoxValue boolList(BoolList v) { return BoxValue(Kind::boolList, std::move(v)); }
  static BoxValue textList(TextList v, bool set = false) {
    return BoxValue(set ? Kind::textSet : Kind::textList, std::move(v));
  }
  static BoxValue list(List v, bool set = false) {
    return BoxValue(set ? Kind::set : Kind::list, std::move(v));
  }
  static BoxValue map(Map v) { return BoxValue(Kind::map, std::move(v)); }

  Kind kind() const { return kind_; }
  std::int64_t asInt() const { return std::get<std::int64_t>(data_); }
  double asReal() const { return std::get<double>(data_); }
  bool asBool() const { return std::get<bool>(data_); }
  const std::string& asText() const { return std::get<std::string>(data_); }
  const Bytes& asBytes() const { return std::get<Bytes>(data_); }
  const IntList& asIntList() const { return std::get<IntList>(data_); }
  const RealList& asRealList() const { return std::get<RealList>(data_); }
  const BoolList& asBoolList() const { return std::get<BoolList>(data_); }
  const TextList& asTextList() const { return std::get<TextList>(data_); }
  const List& asList() const { return std::get<List>(data_); }
  const Map& asMap() const { return std::get<Map>(data_); }

  // Compares both kind_ and data_, so an int list and an int set with the same items are unequal.
  bool operator==(const BoxValue& other) const = default;

  // The plain JSON form: lists and sets become arrays, maps objects. Throws
  // foundation::StateError for a map with a key that is not a text.
  foundation::Json toJson() const;

 private:
  using Data = std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes, IntList,
                            RealList, BoolList, TextList, List, Map>;
  // Private so that only the factories can pair a kind with its data.
  BoxValue(Kind kind, Data data) : kind_(kind), data_(std::move(data)) {}

  // Kept apart from the variant because several kinds share one alternative; for example, intList
  // and intSet both hold IntList.
  Kind kind_ = Kind::null;
  Data data_;
};

}  // namespace corvane
