#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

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

// A small circular progress mark (a fixed arc: the screens never wait on a clock here).
class ProgressSpinner : public QWidget {
  Q_OBJECT
 public:
  ProgressSpinner(int side, QColor color, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
};

}  // namespace corvane
