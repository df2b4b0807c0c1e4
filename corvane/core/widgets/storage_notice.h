#pragma once

#include <QFrame>
#include <QString>
#include <memory>

#include "corvane/core/storage/storage_health_cubit.h"
#include "foundation/stream/subscription.h"

class QLabel;
class QPushButton;

namespace corvane {

class AppLocalizations;

// Copies are not being saved, and why; the tray's tool tip says the same.
QString storageTroubleText(const AppLocalizations& texts, const DatabaseTrouble& trouble);
QString keptAsideText(const AppLocalizations& texts, const KeptAsideDatabase& kept);

// The notice above the history: while copies are not being saved it says so and why, and a
// damaged database that was kept aside is named until the user dismisses it. Hidden when there
// is nothing to say. UI thread only.
class StorageNotice : public QFrame {
  Q_OBJECT
 public:
  explicit StorageNotice(std::shared_ptr<StorageHealthCubit> health, QWidget* parent = nullptr);
  ~StorageNotice() override;

  QString text() const;
  QPushButton* dismissButton() const { return dismiss_; }

 private:
  void present(const StorageHealthState& state);

  std::shared_ptr<StorageHealthCubit> health_;
  QLabel* icon_;
  QLabel* text_;
  QPushButton* dismiss_;
  foundation::Subscription sub_;
};

}  // namespace corvane
