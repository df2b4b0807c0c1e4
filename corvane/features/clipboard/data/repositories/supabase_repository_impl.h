/*
 * An empty implementation of ClipboardRepository that adds nothing to it.
 */
#pragma once

#include "corvane/features/clipboard/domain/repositories/clipboard_repository.h"

namespace corvane {

class SupabaseRepositoryImpl : public ClipboardRepository {};

}  // namespace corvane
