/*
 * Turns an outbox model into its row field by field and hands the row, or the request to clear, to
 * the database. CORVANE_OUTBOX_FIELDS lists the fields, and overload resolution on rowValue picks
 * each field's conversion.
 */
#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"

namespace corvane {

DriftClipboardOutboxLocalDataSource::DriftClipboardOutboxLocalDataSource(
    std::shared_ptr<ClipboardDatabase> database)
    : database_(std::move(database)) {}

namespace {

// Between the model's and the row's field types: the enumerations as their names, the
// payload as its JSON text.
template <typename T>
const T& rowValue(const T& v) {
  return v;
}
// Enumerations are stored under their names.
std::string rowValue(ClipboardOperationTypeModel v) { return enumName(v); }
std::string rowValue(ClipboardOutboxStatusModel v) { return enumName(v); }
// An absent payload stays NULL; a present one is stored as its JSON text.
std::optional<std::string> rowValue(const std::optional<foundation::Json>& payload) {
  if (!payload) return std::nullopt;
  return payload->dump();
}

}  // namespace

ClipboardOutboxEntry DriftClipboardOutboxLocalDataSource::toRow(const ClipboardOutboxModel& m) {
  ClipboardOutboxEntry row;
// Each listed field needs a rowValue overload that yields the row member's type, or this
// assignment fails to compile.
#define CORVANE_OUTBOX_TO_ROW(member, ...) row.member = rowValue(m.member);
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_TO_ROW)
#undef CORVANE_OUTBOX_TO_ROW
  return row;
}

QCoro::Task<void> DriftClipboardOutboxLocalDataSource::enqueue(ClipboardOutboxModel model) {
  // toRow runs here, before the job is queued.
  auto task = database_->upsertOutbox(toRow(model));
  co_await std::move(task);
}

QCoro::Task<void> DriftClipboardOutboxLocalDataSource::clear() {
  auto task = database_->clearOutbox();
  co_await std::move(task);
}

}  // namespace corvane
