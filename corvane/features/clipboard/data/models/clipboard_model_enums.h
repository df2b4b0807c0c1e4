#pragma once

#include "corvane/features/clipboard/domain/entities/enum_names.h"

namespace corvane {

// The data side's twins of the entity enumerations: the same names, converted
// by name (enumByName), so an order of their own changes no value.
enum class ClipboardItemTypeModel { text, image, file, url, html, unknown };
enum class SyncStatusModel { clean, dirty, pending, conflict, error, unknown };
enum class ClipboardOperationTypeModel { insert, update, delete_, pin, unknown, unpin };
enum class ClipboardOutboxStatusModel { pending, sent, failed, conflict, unknown };

template <>
struct EnumNames<ClipboardItemTypeModel> {
  static constexpr std::string_view type = "ClipboardItemTypeModel";
  static constexpr std::array<std::string_view, 6> names = {"text", "image", "file",
                                                            "url",  "html",  "unknown"};
};
template <>
struct EnumNames<SyncStatusModel> {
  static constexpr std::string_view type = "SyncStatusModel";
  static constexpr std::array<std::string_view, 6> names = {"clean",    "dirty", "pending",
                                                            "conflict", "error", "unknown"};
};
template <>
struct EnumNames<ClipboardOperationTypeModel> {
  static constexpr std::string_view type = "ClipboardOperationTypeModel";
  static constexpr std::array<std::string_view, 6> names = {"insert", "update",  "delete",
                                                            "pin",    "unknown", "unpin"};
};
template <>
struct EnumNames<ClipboardOutboxStatusModel> {
  static constexpr std::string_view type = "ClipboardOutboxStatusModel";
  static constexpr std::array<std::string_view, 5> names = {"pending", "sent", "failed", "conflict",
                                                            "unknown"};
};

}  // namespace corvane
