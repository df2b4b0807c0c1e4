#pragma once

// The wire between the library's window manager and the host's plug-in that
// owns the window: method names and argument keys, in one place for both ends.
namespace platform::window_manager_wire {

inline constexpr const char* kChannel = "window_manager";

// Library → host.
inline constexpr const char* kEnsureInitialized = "ensureInitialized";
// {"title", "width", "height", "minimumWidth", "minimumHeight", "center",
//  "skipTaskbar", "titleBarStyle": "normal" | "hidden"}
inline constexpr const char* kWaitUntilReadyToShow = "waitUntilReadyToShow";
inline constexpr const char* kSetSkipTaskbar = "setSkipTaskbar";  // {"isSkipTaskbar"}
inline constexpr const char* kSetAsFrameless = "setAsFrameless";
inline constexpr const char* kSetPreventClose = "setPreventClose";  // {"isPreventClose"}
inline constexpr const char* kSetHasShadow = "setHasShadow";        // {"hasShadow"}
inline constexpr const char* kSetPosition = "setPosition";          // {"x", "y"}
inline constexpr const char* kShow = "show";
inline constexpr const char* kHide = "hide";
inline constexpr const char* kIsVisible = "isVisible";            // → bool
inline constexpr const char* kSetAlwaysOnTop = "setAlwaysOnTop";  // {"isAlwaysOnTop"}
// {"visible", "visibleOnFullScreen"}
inline constexpr const char* kSetVisibleOnAllWorkspaces = "setVisibleOnAllWorkspaces";
inline constexpr const char* kDestroy = "destroy";

// Host → library: {"eventName": "blur" | "focus" | "close"}.
inline constexpr const char* kOnEvent = "onEvent";

}  // namespace platform::window_manager_wire
