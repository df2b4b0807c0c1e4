#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace corvane {

// The key of a box frame: an unsigned 32-bit integer or a text of up to 255
// UTF-8 bytes. The state store itself only uses text keys.
class BoxKey {
 public:
  static BoxKey text(std::string key) { return BoxKey(false, 0, std::move(key)); }
  static BoxKey integer(std::uint32_t key) { return BoxKey(true, key, {}); }

  bool isInteger() const { return integer_; }
  std::uint32_t intValue() const { return int_; }
  const std::string& textValue() const { return text_; }
  // For messages: the text, or the decimal integer.
  std::string toString() const { return integer_ ? std::to_string(int_) : text_; }

  auto operator<=>(const BoxKey&) const = default;
  bool operator==(const BoxKey&) const = default;

 private:
  BoxKey(bool integer, std::uint32_t i, std::string t)
      : integer_(integer), int_(i), text_(std::move(t)) {}

  bool integer_;
  std::uint32_t int_;
  std::string text_;
};

}  // namespace corvane
