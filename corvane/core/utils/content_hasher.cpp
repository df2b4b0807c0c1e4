#include "corvane/core/utils/content_hasher.h"

#include "foundation/bytes/bytes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "foundation/text/utf8.h"

namespace corvane {

namespace {

using Json = foundation::Json;

constexpr char32_t kNextLine = 0x85;

std::string hexDigest(const void* data, std::size_t size) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

// Quotation mark and backslash escaped, control characters as \b \t \n \f \r
// or \u00xx; everything else as it is.
std::string jsonStringLiteral(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0x0F];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// How a plain value reads as text: a string as itself, lists and maps as
// "[a, b]" and "{k: v}".
std::string textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::string:
      return value.get_ref<const Json::string_t&>();
    case Json::value_t::array: {
      std::string text = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) text += ", ";
        text += textForm(value[i]);
      }
      return text + "]";
    }
    case Json::value_t::object: {
      std::string text = "{";
      bool first = true;
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
        if (!first) text += ", ";
        first = false;
        text += key + ": " + textForm(item);
      }
      return text + "}";
    }
    default:
      return value.dump();
  }
}

bool isIntegerList(const Json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& element) {
           return element.is_number_integer();
         });
}

std::vector<std::uint8_t> byteValues(const Json& list) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(list.size());
  for (const Json& element : list) {
    const auto v = element.get<std::int64_t>();
    if (v < 0 || v > 255) throw std::invalid_argument("Not a byte value: " + element.dump());
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  return bytes;
}

std::string jsonPiece(const Json& value) {
  if (value.is_object()) return ContentHasher::stableJson(value);
  if (isIntegerList(value)) {
    const auto bytes = byteValues(value);
    return foundation::base64Encode(bytes);
  }
  return ContentHasher::normalizeString(textForm(value));
}

std::string piece(const ContentPart& part) {
  const auto& value = part.value();
  if (std::holds_alternative<std::monostate>(value)) return "<null>";
  if (const auto* text = std::get_if<std::string>(&value)) {
    return ContentHasher::normalizeString(*text);
  }
  if (const auto* bytes = std::get_if<ContentPart::Bytes>(&value)) {
    return foundation::base64Encode(*bytes);
  }
  return jsonPiece(std::get<Json>(value));
}

// The end of the run of ASCII characters other than white space from pos.
std::size_t asciiWordEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80 || c == ' ' || (c >= 0x09 && c <= 0x0D)) break;
    ++pos;
  }
  return pos;
}

}  // namespace

std::string ContentHasher::hashOfParts(const std::vector<ContentPart>& parts) {
  std::string joined;
  for (const ContentPart& part : parts) {
    joined += piece(part);
    joined += '|';
  }
  return hashString(joined);
}

std::string ContentHasher::hashString(std::string_view text) {
  const std::string normalized = normalizeString(text);
  return hexDigest(normalized.data(), normalized.size());
}

std::string ContentHasher::hashBytes(const std::vector<std::uint8_t>& bytes) {
  return hexDigest(bytes.data(), bytes.size());
}

std::string ContentHasher::normalizeString(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = foundation::utf8::decodeAt(text, pos);
    if (!cp.valid || !foundation::utf8::isTrimmedWhiteSpace(cp.value)) break;
    pos += cp.length;
  }

  // Trailing white space is cut afterwards, at the end of the last character
  // that is not white space.
  std::string out;
  out.reserve(text.size() - pos);
  std::size_t keep = 0;
  bool inRun = false;
  while (pos < text.size()) {
    // Plain ASCII runs are copied whole: it is most of what gets hashed.
    const std::size_t plainEnd = asciiWordEnd(text, pos);
    if (plainEnd > pos) {
      out.append(text.substr(pos, plainEnd - pos));
      keep = out.size();
      inRun = false;
      pos = plainEnd;
      continue;
    }
    const auto cp = foundation::utf8::decodeAt(text, pos);
    if (cp.valid && foundation::utf8::isEcmaWhiteSpace(cp.value)) {
      if (!inRun) out += ' ';
      inRun = true;
    } else {
      out.append(text.substr(pos, cp.length));
      inRun = false;
      if (!(cp.valid && cp.value == kNextLine)) keep = out.size();
    }
    pos += cp.length;
  }
  out.resize(keep);
  return out;
}

std::string ContentHasher::stableJson(const Json& map) {
  struct Entry {
    std::u16string order;
    const std::string* key;
    const Json* value;
  };
  std::vector<Entry> entries;
  entries.reserve(map.size());
  // get_ref raises the library's type_error for anything but a map.
  for (const auto& [key, value] : map.get_ref<const Json::object_t&>()) {
    entries.push_back({foundation::utf8::toUtf16(key), &key, &value});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : *a.key < *b.key;
  });

  std::string out = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    out += jsonStringLiteral(*entries[i].key);
    out += ':';
    out += valueToStableJson(*entries[i].value);
  }
  return out + "}";
}

std::string ContentHasher::valueToStableJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return stableJson(value);
    case Json::value_t::array: {
      std::string out = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ',';
        out += valueToStableJson(value[i]);
      }
      return out + "]";
    }
    case Json::value_t::string:
      return jsonStringLiteral(normalizeString(value.get_ref<const Json::string_t&>()));
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return value.dump();
    default:
      return jsonStringLiteral(normalizeString(textForm(value)));
  }
}

}  // namespace corvane
