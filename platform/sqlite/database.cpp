#include "platform/sqlite/database.h"

namespace platform::sqlite {

Database::Database(DatabaseOptions options)
    : worker_(std::make_shared<detail::Worker>(std::move(options))) {}

Database::~Database() = default;

}  // namespace platform::sqlite
