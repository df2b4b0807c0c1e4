/*
 * Checks the source app cache built from the real persistence registrations in a temporary folder.
 * A model written through the cache is stored as plain JSON without its icon, and reading it back
 * fills in the icon from the icon cache under the same key. The icon cache is registered as well
 * because reads look icons up there.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "corvane/app/di/register_host.h"
#include "corvane/app/di/register_persistence.h"
#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/services/cache_service/cache_names.h"
#include "corvane/core/services/cache_service/cache_service.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_paths.h"
#include "tests/support/temp_dir.h"

using namespace corvane;
using foundation::Bytes;
using foundation::runUntilDone;

TEST(SourceAppCache, NamesAreStoredPlainAndReadBackWithTheCachedIcon) {
  test_support::TempDir dir;
  auto paths = std::make_shared<platform::FakePaths>(dir.path(), dir.path());
  foundation::ServiceLocator locator;
  registerStringBytesSerializer(locator);
  registerUint8ListToListIntSerializer(locator);
  registerIconCache(locator, paths);
  registerSourceAppJsonSerializer(locator);
  registerSourceAppCache(locator, paths);
  auto names = locator.get<CacheService<SourceAppModel>>(kSourceAppCacheName);
  auto icons = locator.get<CacheService<Bytes>>(kIconCacheName);

  runUntilDone(names->put(SourceAppModel{"org.example.Editor", "Editor", Bytes{7}},
                          "org.example.Editor", std::chrono::hours(1)));
  auto withoutIcon = runUntilDone(names->get("org.example.Editor"));
  ASSERT_TRUE(withoutIcon);
  EXPECT_EQ(withoutIcon->name, "Editor");
  EXPECT_FALSE(withoutIcon->icon) << "the stored form has no icon";

  // Putting an icon in the icon cache under the same key is enough for the next read to carry it.
  runUntilDone(icons->put(Bytes{1, 2, 3}, "org.example.Editor", std::chrono::hours(1)));
  auto withIcon = runUntilDone(names->get("org.example.Editor"));
  ASSERT_TRUE(withIcon);
  EXPECT_EQ(withIcon->icon, (Bytes{1, 2, 3}));

  // The data file holds only the plain JSON form.
  const auto files = QDir(QString::fromStdString(dir.file("source_apps"))).entryList(QDir::Files);
  bool found = false;
  // The cache's file names are not known ahead of time, so every file in the folder is read, and
  // one of them must hold exactly the expected JSON.
  for (const QString& name : files) {
    QFile f(QString::fromStdString(dir.file("source_apps")) + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    if (f.readAll() == R"({"bundle_id":"org.example.Editor","name":"Editor"})") found = true;
  }
  EXPECT_TRUE(found) << files.join(", ").toStdString();
}
