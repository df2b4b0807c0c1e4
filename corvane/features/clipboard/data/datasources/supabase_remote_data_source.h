/*
 * Remote data source that adds nothing to its base.
 */
#pragma once

#include "corvane/features/clipboard/data/datasources/clipboard_remote_data_source.h"

namespace corvane {

class SupabaseRemoteDataSource : public ClipboardRemoteDataSource {};

}  // namespace corvane
