/*
 * Shared JSON helpers for the clipboard data models. A Reader wraps one object and turns each
 * problem into an exception naming the record and the key. The free functions write the common
 * field kinds and read them into a model's member, and each model's macros call them by kind name.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "foundation/errors/exception.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane::json_fields {

// Readers of one JSON object's keys; what names the record in error texts.
class Reader {
 public:
  // Holds a reference, so the JSON must outlive the Reader; a value that is not an object throws
  // at once.
  Reader(const foundation::Json& json, const char* what) : json_(json), what_(what) {
    if (!json.is_object())
      throw foundation::Exception(std::string(what) + ": JSON is not an object");
  }

  // The value, or nothing when the key is absent or null.
  const foundation::Json* field(const char* key) const {
    auto it = json_.find(key);
    // A JSON null is treated as absent, so null and a missing key behave alike for every reader
    // below.
    if (it == json_.end() || it->is_null()) return nullptr;
    return &*it;
  }

  std::string requiredText(const char* key) const {
    auto t = optionalText(key);
    // bad never returns, so the dereference below is reached only when the text is present.
    if (!t) bad(key, "is missing");
    return *t;
  }
  std::optional<std::string> optionalText(const char* key) const {
    const foundation::Json* v = field(key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_string()) bad(key, "is not a text");
    return v->get<std::string>();
  }
  foundation::DateTime requiredTime(const char* key) const {
    // A missing key throws before any parsing is tried.
    return foundation::DateTime::parse(requiredText(key));
  }
  std::optional<foundation::DateTime> optionalTime(const char* key) const {
    auto t = optionalText(key);
    if (!t) return std::nullopt;
    return foundation::DateTime::parse(*t);
  }
  bool flag(const char* key, bool fallback) const {
    const foundation::Json* v = field(key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) bad(key, "is not a boolean");
    return v->get<bool>();
  }
  // Any number, truncated toward zero.
  std::int64_t integer(const char* key, std::int64_t fallback) const {
    const foundation::Json* v = field(key);
    if (v == nullptr) return fallback;
    return truncated(*v, key);
  }
  std::int64_t truncated(const foundation::Json& v, const char* key) const {
    if (!v.is_number()) bad(key, "is not a number");
    // Signed integers pass straight through; unsigned integers and floats go through double.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    const double d = std::trunc(v.get<double>());
    // The bound stays inside the int64 range, so the cast is defined, and NaN fails both
    // comparisons and is rejected. For example, 3.7 gives 3, -3.7 gives -3 and 1e19 throws.
    if (!(d >= -9.2e18 && d <= 9.2e18)) bad(key, "is out of range");
    return static_cast<std::int64_t>(d);
  }
  int smallInteger(const char* key, int fallback) const {
    const std::int64_t n = integer(key, fallback);
    // Narrowed to int only after the check, so e.g. 3000000000 throws rather than wrapping.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
      bad(key, "is out of range");
    return static_cast<int>(n);
  }

  [[noreturn]] void bad(const char* key, const char* problem) const {
    // The message reads like: TagModel: "color" is missing.
    throw foundation::Exception(std::string(what_) + ": \"" + key + "\" " + problem);
  }

 private:
  const foundation::Json& json_;
  const char* what_;
};

inline foundation::Json timeJson(const std::optional<foundation::DateTime>& t) {
  // An absent value becomes JSON null, which field treats as absent, so writing and reading agree.
  return t ? foundation::Json(t->toIso8601String()) : foundation::Json(nullptr);
}

inline foundation::Json textJson(const std::optional<std::string>& t) {
  return t ? foundation::Json(*t) : foundation::Json(nullptr);
}

// How the kinds of field that several records have are written to JSON (times as held) and
// read from it; each record adds its own kinds beside them.
inline foundation::Json jsonValue(const std::string& v) { return v; }
inline foundation::Json jsonValue(const std::optional<std::string>& v) { return textJson(v); }
inline foundation::Json jsonValue(const foundation::DateTime& t) { return t.toIso8601String(); }
inline foundation::Json jsonValue(const std::optional<foundation::DateTime>& t) {
  return timeJson(t);
}
inline foundation::Json jsonValue(int v) { return v; }

inline void readText(const Reader& r, const char* key, std::string& out) {
  out = r.requiredText(key);
}
inline void readMaybeText(const Reader& r, const char* key, std::optional<std::string>& out) {
  out = r.optionalText(key);
}
inline void readTime(const Reader& r, const char* key, foundation::DateTime& out) {
  out = r.requiredTime(key);
}
inline void readMaybeTime(const Reader& r, const char* key,
                          std::optional<foundation::DateTime>& out) {
  out = r.optionalTime(key);
}
// A missing count reads as 0.
inline void readCount(const Reader& r, const char* key, int& out) { out = r.smallInteger(key, 0); }

}  // namespace corvane::json_fields
