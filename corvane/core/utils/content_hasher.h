#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/json/json.h"

namespace corvane {

// One part of a content as the hasher sees it: absent, a text, a list of byte
// values, or a JSON value (a JSON null is absent too).
class ContentPart {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using BytesView = std::span<const std::uint8_t>;
  // The views hash like the text and bytes they show; they borrow them, so a
  // large capture is hashed without a copy.
  using Value = std::variant<std::monostate, std::string, Bytes, foundation::Json, std::string_view,
                             BytesView>;

  ContentPart() = default;
  ContentPart(std::nullopt_t) {}
  ContentPart(std::string text) : value_(std::move(text)) {}
  ContentPart(const char* text) : value_(std::string(text)) {}
  ContentPart(Bytes bytes) : value_(std::move(bytes)) {}
  ContentPart(foundation::Json json) {
    if (!json.is_null()) value_ = std::move(json);
  }
  template <typename T>
  ContentPart(const std::optional<T>& value) {
    if (value) *this = ContentPart(*value);
  }

  // Borrows the text or bytes, which must outlive the part.
  static ContentPart viewOf(const std::string& text) {
    return ContentPart(Value(std::string_view(text)));
  }
  static ContentPart viewOf(const Bytes& bytes) { return ContentPart(Value(BytesView(bytes))); }
  template <typename T>
  static ContentPart viewOf(const std::optional<T>& value) {
    return value ? viewOf(*value) : ContentPart();
  }

  const Value& value() const { return value_; }

 private:
  explicit ContentPart(Value value) : value_(std::move(value)) {}
  Value value_;
};

// The stable identity of a clipboard content: SHA-256 over a normalised text
// made from its parts. Stored items keep their hash, so these rules must never
// change. Stateless: any thread may hash (large captures hash on the pool).
class ContentHasher {
 public:
  // Each part's piece followed by "|", the whole normalised, then hashed.
  static std::string hashOfParts(const std::vector<ContentPart>& parts);
  // The digest of the UTF-8 of the normalised text.
  static std::string hashString(std::string_view text);
  // The digest of the bytes.
  static std::string hashBytes(const std::vector<std::uint8_t>& bytes);

  // Trims Unicode white space (U+0085 and U+FEFF included) at both ends and
  // turns each inner white-space run (U+0085 excluded) into one blank.
  static std::string normalizeString(std::string_view text);
  // Keys in UTF-16 code-unit order, no blanks.
  static std::string stableJson(const foundation::Json& map);
  static std::string valueToStableJson(const foundation::Json& value);
};

}  // namespace corvane
