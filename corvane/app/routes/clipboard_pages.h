#pragma once

namespace corvane {

class AppRouter;

// Registers the history tab, the snippets placeholder and the edit screen with the router;
// their state holders come from the locator.
void registerClipboardPages(AppRouter& router);

}  // namespace corvane
