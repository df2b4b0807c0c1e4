#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QLocalSocket>

#include "foundation/async/event_loop.h"
#include "tarvolt/single_instance.h"
#include "tests/support/temp_dir.h"

using tarvolt::SingleInstance;

TEST(SingleInstance, TheSecondClaimHandsItsLinkToTheFirst) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("runtime/tarvolt"));
  SingleInstance first(folder);
  ASSERT_EQ(first.claim(QString("tarvolt://launch")), SingleInstance::Role::primary);
  struct stat st {};
  ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::vector<QString> links;
  QObject::connect(&first, &SingleInstance::linkReceived,
                   [&](const QString& link) { links.push_back(link); });

  SingleInstance second(folder);
  EXPECT_EQ(second.claim(QString("tarvolt://auth-callback?code=abc")),
            SingleInstance::Role::secondary);
  SingleInstance third(folder);
  EXPECT_EQ(third.claim(std::nullopt), SingleInstance::Role::secondary);
  ASSERT_TRUE(foundation::runUntil([&]() { return !links.empty(); }));
  foundation::flushEvents();
  EXPECT_EQ(links, std::vector<QString>{"tarvolt://auth-callback?code=abc"});
}

TEST(SingleInstance, ALeftoverSocketFileDoesNotBlockTheFirstLaunch) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("tarvolt"));
  {
    SingleInstance crashed(folder);
    ASSERT_EQ(crashed.claim(std::nullopt), SingleInstance::Role::primary);
  }
  QFile stale(folder + "/instance.sock");
  if (!stale.exists()) {
    stale.open(QIODevice::WriteOnly);
    stale.close();
  }
  SingleInstance next(folder);
  EXPECT_EQ(next.claim(std::nullopt), SingleInstance::Role::primary);
}

TEST(SingleInstance, ForwardedTextsThatAreNoLinksAreIgnored) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("tarvolt"));
  SingleInstance first(folder);
  ASSERT_EQ(first.claim(std::nullopt), SingleInstance::Role::primary);
  std::vector<QString> links;
  QObject::connect(&first, &SingleInstance::linkReceived,
                   [&](const QString& link) { links.push_back(link); });
  QLocalSocket peer;
  peer.connectToServer(first.socketPath());
  ASSERT_TRUE(peer.waitForConnected(2000));
  peer.write("file:///etc/passwd\nhttps://example.com\ntarvolt://ok\n");
  peer.flush();
  ASSERT_TRUE(foundation::runUntil([&]() { return !links.empty(); }));
  EXPECT_EQ(links, std::vector<QString>{"tarvolt://ok"});
}

TEST(SingleInstance, LinksAreAcceptedByTheirSchemeAndLoggedWithoutSecrets) {
  EXPECT_TRUE(SingleInstance::isAcceptedLink("tarvolt://auth-callback?code=1"));
  EXPECT_TRUE(SingleInstance::isAcceptedLink("TARVOLT://x"));
  EXPECT_FALSE(SingleInstance::isAcceptedLink("https://tarvolt.example"));
  EXPECT_FALSE(SingleInstance::isAcceptedLink("--verbose"));
  EXPECT_EQ(SingleInstance::redacted("tarvolt://auth-callback?code=secret#access_token=t"),
            "tarvolt://auth-callback");
  EXPECT_EQ(SingleInstance::redacted("tarvolt://user:pw@host/path?q"), "tarvolt://host/path");
}

TEST(SingleInstance, SomeoneElsesFolderIsNotUsed) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("tarvolt"));
  // A link planted where the folder should be.
  ASSERT_EQ(symlink(dir.path().c_str(), folder.toLocal8Bit().constData()), 0);
  SingleInstance instance(folder);
  EXPECT_EQ(instance.claim(std::nullopt), SingleInstance::Role::primary);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("instance.sock"))))
      << "no socket through the planted link";
}
