#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QLocalServer;

namespace tarvolt {

// One running host per user: the first launch listens on a user-only local
// socket in the runtime folder; later launches hand it their link and end.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role { primary, secondary };

  // folder: where the socket lives (by default <runtime folder>/tarvolt).
  explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // Becomes the primary instance, or forwards the link to the one running.
  Role claim(const std::optional<QString>& link);

  QString socketPath() const;
  static QString defaultFolder();

  // Only "tarvolt:" links are taken from the command line or the socket.
  static bool isAcceptedLink(const QString& link);
  // The link without its query and fragment, which carry sign-in codes.
  static QString redacted(const QString& link);

 Q_SIGNALS:
  void linkReceived(const QString& link);

 private:
  bool prepareFolder();
  bool forward(const std::optional<QString>& link);
  void onConnection();

  QString folder_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace tarvolt
