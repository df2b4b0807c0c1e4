#pragma once

#include <QWidget>

namespace corvane {

class StackRouter;
class TabsRouter;

// The home page: the sidebar beside the active tab (history, account,
// settings), inside the features' side-effect listeners. Its views navigate
// through the router that shows it. UI thread only.
class TarvoltPage : public QWidget {
 public:
  TarvoltPage(TabsRouter* tabs, StackRouter& router, QWidget* parent = nullptr);
};

}  // namespace corvane
