#pragma once

#include <string>

#include "corvane/features/clipboard/domain/entities/enum_names.h"

namespace corvane {

enum class ClipboardItemType { text, image, file, url, html, unknown };
enum class SyncStatus { clean, dirty, pending, conflict, error, unknown };
enum class ClipboardOperationType { insert, update, delete_, pin, unknown, unpin };
enum class ClipboardOutboxStatus { pending, sent, failed, conflict, unknown };

// "Link" for url, the value's name otherwise.
std::string label(ClipboardItemType type);

template <>
struct EnumNames<ClipboardItemType> {
  static constexpr std::string_view type = "ClipboardItemType";
  static constexpr std::array<std::string_view, 6> names = {"text", "image", "file",
                                                            "url",  "html",  "unknown"};
};
template <>
struct EnumNames<SyncStatus> {
  static constexpr std::string_view type = "SyncStatus";
  static constexpr std::array<std::string_view, 6> names = {"clean",    "dirty", "pending",
                                                            "conflict", "error", "unknown"};
};
template <>
struct EnumNames<ClipboardOperationType> {
  static constexpr std::string_view type = "ClipboardOperationType";
  static constexpr std::array<std::string_view, 6> names = {"insert", "update",  "delete",
                                                            "pin",    "unknown", "unpin"};
};
template <>
struct EnumNames<ClipboardOutboxStatus> {
  static constexpr std::string_view type = "ClipboardOutboxStatus";
  static constexpr std::array<std::string_view, 5> names = {"pending", "sent", "failed", "conflict",
                                                            "unknown"};
};

}  // namespace corvane
