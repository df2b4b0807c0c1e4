/*
 * Turns a BoxValue into plain JSON, recursing through lists, sets and maps. Sets come out as
 * arrays like their lists, and bytes as an array of numbers.
 */
#include "corvane/core/storage/box_value.h"

#include "foundation/errors/exception.h"

namespace corvane {

using foundation::Json;

Json BoxValue::toJson() const {
  switch (kind_) {
    case Kind::null:
      return nullptr;
    case Kind::integer:
      return asInt();
    case Kind::real:
      return asReal();
    case Kind::boolean:
      return asBool();
    case Kind::text:
      return asText();
    case Kind::bytes: {
      Json out = Json::array();
      for (std::uint8_t b : asBytes()) out.push_back(b);
      return out;
    }
    case Kind::intList:
    case Kind::intSet:
      return Json(asIntList());
    case Kind::realList:
    case Kind::realSet:
      return Json(asRealList());
    case Kind::boolList: {
      Json out = Json::array();
      for (bool b : asBoolList()) out.push_back(b);
      return out;
    }
    case Kind::textList:
    case Kind::textSet:
      return Json(asTextList());
    case Kind::list:
    case Kind::set: {
      Json out = Json::array();
      for (const BoxValue& v : asList()) out.push_back(v.toJson());
      return out;
    }
    case Kind::map: {
      Json out = Json::object();
      for (const auto& [k, v] : asMap()) {
        // Only text keys can become object keys. With duplicate key texts, the later entry
        // overwrites the earlier one.
        if (k.kind() != Kind::text)
          throw foundation::StateError("A stored map has a key that is not a text");
        out[k.asText()] = v.toJson();
      }
      return out;
    }
  }
  return nullptr;
}

}  // namespace corvane
