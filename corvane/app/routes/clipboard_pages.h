#pragma once

namespace corvane {

class AppRouter;

// Registers the history tab, the snippets placeholder and the edit screen with the router;
// their state holders come from the locator. UI thread only.
void registerClipboardPages(AppRouter& router);

}  // namespace corvane
