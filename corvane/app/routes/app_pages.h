#pragma once

namespace corvane {

class AppRouter;

// Registers every page of the application on the router.
void registerAppPages(AppRouter& router);

}  // namespace corvane
