#pragma once

#include <QWidget>

namespace corvane {

class TabsRouter;

// The home page: the sidebar beside the active tab (history, account,
// settings), inside the features' side-effect listeners.
class TarvoltPage : public QWidget {
 public:
  explicit TarvoltPage(TabsRouter* tabs, QWidget* parent = nullptr);
};

}  // namespace corvane
