#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include "corvane/core/errors/value_wrapper.h"

namespace corvane {

// Picks what a view shows for a wrapper: success(value) on success,
// loading(value) while loading when a loading builder is given, else orElse().
// Pass nullptr (or nothing) for no loading builder.
template <typename T, typename OrElse, typename Success, typename Loading = std::nullptr_t>
auto maybeWhen(const ValueWrapper<T>& wrapper, OrElse&& orElse, Success&& success,
               Loading&& loading = nullptr)
    -> std::common_type_t<std::invoke_result_t<OrElse&>,
                          std::invoke_result_t<Success&, const std::optional<T>&>> {
  switch (wrapper.status()) {
    case Status::success:
      return success(wrapper.value());
    case Status::loading:
      if constexpr (!std::is_same_v<std::decay_t<Loading>, std::nullptr_t>) {
        return loading(wrapper.value());
      } else {
        return orElse();
      }
    case Status::initial:
    case Status::error:
      break;
  }
  return orElse();
}

}  // namespace corvane
