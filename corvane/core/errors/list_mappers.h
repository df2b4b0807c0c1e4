#pragma once

#include <optional>
#include <type_traits>
#include <vector>

#include "foundation/json/json.h"

namespace corvane {

// Maps each element in order; an absent list stays absent.
template <typename T, typename A, typename F>
auto mapList(const std::optional<std::vector<T, A>>& list, F&& mapping)
    -> std::optional<std::vector<std::decay_t<std::invoke_result_t<F&, const T&>>>> {
  if (!list) return std::nullopt;
  std::vector<std::decay_t<std::invoke_result_t<F&, const T&>>> result;
  result.reserve(list->size());
  for (const auto& element : *list) result.push_back(mapping(element));
  return result;
}

// Reads each element of a JSON list as an object with reader(object), in order.
// A null (absent) list gives nothing; a list that is not an array, or an
// element that is not an object, raises nlohmann's type_error.
template <typename F>
auto fromJsonList(const foundation::Json& list, F&& reader)
    -> std::optional<std::vector<std::decay_t<std::invoke_result_t<F&, const foundation::Json&>>>> {
  if (list.is_null()) return std::nullopt;
  // get_ref throws the library's own type_error for a value of another kind.
  const auto& elements = list.get_ref<const foundation::Json::array_t&>();
  std::vector<std::decay_t<std::invoke_result_t<F&, const foundation::Json&>>> result;
  result.reserve(elements.size());
  for (const auto& element : elements) {
    static_cast<void>(element.get_ref<const foundation::Json::object_t&>());
    result.push_back(reader(element));
  }
  return result;
}

}  // namespace corvane
