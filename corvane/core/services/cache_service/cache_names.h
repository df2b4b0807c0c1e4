#pragma once

namespace corvane {

// The two disk caches: locator instance names and their folders.
inline constexpr const char* kIconCacheName = "iconCache";
inline constexpr const char* kIconCacheFolder = "app_icons";
inline constexpr const char* kSourceAppCacheName = "sourceAppCache";
inline constexpr const char* kSourceAppCacheFolder = "source_apps";

}  // namespace corvane
