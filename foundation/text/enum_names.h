#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Each enumeration of the history names its values here: the names are its
// JSON and database values, "Type.value" its text form.
template <typename E>
struct EnumNames;

// Declares the enumeration Enum and its names from one list of X(value, name)
// entries, so that a name can never drift from its value:
//   #define FRUITS(X) X(apple, "apple") X(pear, "pear")
//   CORVANE_NAMED_ENUM(Fruit, FRUITS);
#define CORVANE_ENUM_VALUE(value, name) value,
#define CORVANE_ENUM_NAME(value, name) std::string_view(name),
#define CORVANE_NAMED_ENUM(Enum, LIST)                          \
  enum class Enum { LIST(CORVANE_ENUM_VALUE) };                 \
  template <>                                                   \
  struct EnumNames<Enum> {                                      \
    static constexpr std::string_view type = #Enum;             \
    static constexpr std::array names{LIST(CORVANE_ENUM_NAME)}; \
  }

template <typename E>
std::string enumName(E value) {
  return std::string(EnumNames<E>::names[static_cast<std::size_t>(value)]);
}

template <typename E>
std::optional<E> enumFromName(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

template <typename E>
std::string enumText(E value) {
  return std::string(EnumNames<E>::type) + "." + enumName(value);
}

// The value of another enumeration with the same name (never the same
// position: twins may list their values in different orders); nothing when
// To has no value of that name.
template <typename To, typename From>
std::optional<To> enumByName(From value) {
  return enumFromName<To>(EnumNames<From>::names[static_cast<std::size_t>(value)]);
}

// The same for twins that have every name in common; `fallback` when not.
template <typename To, typename From>
To enumByName(From value, To fallback) {
  return enumByName<To>(value).value_or(fallback);
}

}  // namespace corvane
