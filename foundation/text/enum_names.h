#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The names of an enumeration's values, in value order (`names`), and its own name (`type`):
// the names are what is stored and sent, "Type.value" the text form. CORVANE_NAMED_ENUM
// declares them beside the enumeration, in its namespace, where argument-dependent lookup
// finds them (enumNamesOf); an enumeration made otherwise may specialise EnumNames instead.
template <typename E>
struct EnumNames : decltype(enumNamesOf(E{})) {};

// Declares the enumeration Enum and its names from one list of X(value, name)
// entries, so that a name can never drift from its value:
//   #define FRUITS(X) X(apple, "apple") X(pear, "pear")
//   CORVANE_NAMED_ENUM(Fruit, FRUITS);
#define CORVANE_ENUM_VALUE(value, name) value,
#define CORVANE_ENUM_NAME(value, name) std::string_view(name),
#define CORVANE_NAMED_ENUM(Enum, LIST)                          \
  enum class Enum { LIST(CORVANE_ENUM_VALUE) };                 \
  struct Enum##Names {                                          \
    static constexpr std::string_view type = #Enum;             \
    static constexpr std::array names{LIST(CORVANE_ENUM_NAME)}; \
  };                                                            \
  Enum##Names enumNamesOf(Enum)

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

}  // namespace foundation
