#pragma once

namespace corvane {

class AppRouter;

// Registers every page of the application on the router. UI thread only.
void registerAppPages(AppRouter& router);

}  // namespace corvane
