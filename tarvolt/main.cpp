#include <QApplication>
#include <optional>

#include "corvane/main_production.h"
#include "engine/engine.h"
#include "foundation/log/log.h"
#include "tarvolt/app_delegate.h"
#include "tarvolt/main_flutter_window.h"
#include "tarvolt/os/x11_os_services.h"
#include "tarvolt/single_instance.h"

namespace {

// The desktop starts us as "tarvolt %u": the link, when any, is an argument.
std::optional<QString> launchLink(const QStringList& arguments) {
  for (int i = 1; i < arguments.size(); ++i)
    if (tarvolt::SingleInstance::isAcceptedLink(arguments[i])) return arguments[i];
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarvolt");
  QApplication::setDesktopFileName("tarvolt");
  tarvolt::AppDelegate delegate;
  const foundation::Log log("Tarvolt");

  // Before the library opens its state store: a second launch must never
  // meet a locked store, it only hands over its link.
  const std::optional<QString> link = launchLink(QApplication::arguments());
  tarvolt::SingleInstance instance;
  if (instance.claim(link) == tarvolt::SingleInstance::Role::secondary) return 0;
  if (link)
    log.info("Launched with the link " + tarvolt::SingleInstance::redacted(*link).toStdString());

  auto os = std::make_shared<tarvolt::X11OsServices>();
  engine::Engine& engine = engine::Engine::instance();
  tarvolt::MainFlutterWindow window(
      engine, os, link ? std::optional<std::string>(link->toStdString()) : std::nullopt);
  QObject::connect(
      &instance, &tarvolt::SingleInstance::linkReceived, &window,
      [&window, &log](const QString& received) {
        log.info("Received the link " + tarvolt::SingleInstance::redacted(received).toStdString());
        window.deepLinks().handleLink(received.toStdString());
      });
  engine.runEntrypoint(corvane_main);
  return QApplication::exec();
}
