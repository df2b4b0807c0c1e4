#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "foundation/async/clock.h"
#include "foundation/stream/subscription.h"
#include "platform/link_preview/link_metadata_fetcher.h"

class QLabel;
class QVBoxLayout;

namespace corvane {

class SettingsCubit;

// The preview card of a link item, shown only while link previews are on in the settings
// (on when none are loaded). The metadata comes from the fetcher (which keeps a result for a
// day per address); the card says so while loading and when the fetch fails.
class LinkPreviewWidget : public QWidget {
  Q_OBJECT
 public:
  enum class Phase { hidden, loading, loaded, failed };

  LinkPreviewWidget(const QString& link, std::shared_ptr<SettingsCubit> settings,
                    std::shared_ptr<platform::LinkMetadataFetcher> fetcher,
                    QWidget* parent = nullptr);
  ~LinkPreviewWidget() override;

  Phase phase() const { return phase_; }
  // The card's texts as shown (title, description, site), for tests.
  QStringList shownTexts() const;

  static bool previewLinksOf(const SettingsCubit& settings);

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void apply(bool enabled);
  void showBox(QWidget* content);
  QCoro::Task<void> load(QPointer<LinkPreviewWidget> self);
  void showResult(const platform::LinkFetchResult& result);

  QString link_;
  std::shared_ptr<SettingsCubit> settings_;
  std::shared_ptr<platform::LinkMetadataFetcher> fetcher_;
  foundation::Subscription sub_;
  bool enabled_ = true;
  bool requested_ = false;
  std::optional<platform::LinkFetchResult> result_;
  Phase phase_ = Phase::hidden;
  QVBoxLayout* layout_;
  QWidget* box_ = nullptr;
};

// A small circular progress mark: an arc that turns while the mark is shown (and costs
// nothing while hidden).
class ProgressSpinner : public QWidget {
  Q_OBJECT
 public:
  static constexpr foundation::Duration kTurn = std::chrono::milliseconds(1333);

  ProgressSpinner(int side, QColor color, QWidget* parent = nullptr,
                  std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~ProgressSpinner() override;

  // Where the arc starts now, in degrees (0 to 360).
  double angle() const { return angle_; }
  bool isTurning() const { return ticker_.isActive(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  QColor color_;
  std::shared_ptr<foundation::Clock> clock_;
  foundation::DateTime start_;
  foundation::TimerHandle ticker_;
  double angle_ = 0;
};

}  // namespace corvane
