#pragma once

#include "foundation/bloc/hydrated_cubit.h"

namespace corvane {

// Whether the navigation rail is unfolded, kept as {"isExpanded": <flag>}.
// UI thread only.
class SidebarCubit : public foundation::HydratedCubit<bool> {
 public:
  SidebarCubit();
  void toggle() { emit(!state()); }

  std::optional<bool> fromJson(const foundation::Json& json) override;
  std::optional<foundation::Json> toJson(const bool& expanded) override;
};

}  // namespace corvane
