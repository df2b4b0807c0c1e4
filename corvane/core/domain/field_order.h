#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace corvane {

// A record's fields' places in a stored order (the JSON keys, the table's columns), one per
// field in the field list's order. Checked at compile time, so that two fields can never
// take one place and leave another empty.
template <std::size_t N>
constexpr bool isFieldOrder(const std::array<std::size_t, N>& places) {
  for (std::size_t place = 0; place < N; ++place)
    if (std::count(places.begin(), places.end(), place) != 1) return false;
  return true;
}

}  // namespace corvane
