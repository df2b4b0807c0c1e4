#pragma once

#include <concepts>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace corvane {

// The text of a value as wrappers and logs show it. Types give their own by a
// toString() member, an operator<<, or an overload of describe() in their
// namespace (found by argument-dependent lookup).
template <typename T>
std::string describe(const T& value);
template <typename T>
std::string describe(const std::optional<T>& value);
template <typename T, typename A>
std::string describe(const std::vector<T, A>& values);

template <typename T>
std::string describe(const std::optional<T>& value) {
  return value ? describe(*value) : std::string("null");
}

template <typename T, typename A>
std::string describe(const std::vector<T, A>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += describe(values[i]);
  }
  return text + "]";
}

namespace detail {
template <typename T>
concept HasToString = requires(const T& v) {
  { v.toString() } -> std::convertible_to<std::string>;
};
template <typename T>
concept Streamable = requires(std::ostream& os, const T& v) {
  os << v;
};
}  // namespace detail

template <typename T>
std::string describe(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_convertible_v<const T&, std::string>) {
    return std::string(value);
  } else if constexpr (detail::HasToString<T>) {
    return value.toString();
  } else if constexpr (detail::Streamable<T>) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else {
    return "Instance of value";
  }
}

}  // namespace corvane
