#pragma once

#include <memory>

#include "corvane/features/clipboard/presentation/widgets/tile_texts.h"
#include "foundation/async/clock.h"

namespace corvane {

class SettingsCubit;

// The row texts of the history screen: code detection and the type badge of the shared
// presentation helpers, the time since last use, and the retention warning while hovered.
TileTexts historyTileTexts(std::shared_ptr<SettingsCubit> settings,
                           std::shared_ptr<foundation::Clock> clock);

}  // namespace corvane
