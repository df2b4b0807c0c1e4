#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QLocalSocket>
#include <algorithm>

#include "foundation/async/clock.h"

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

namespace {

struct Peer {
  QLocalSocket socket;
  explicit Peer(const QString& path) { socket.connectToServer(path); }
  bool connected() { return socket.waitForConnected(2000); }
};

}  // namespace

TEST(SingleInstance, IdlePeersAreDroppedAndTheirNumberIsCapped) {
  test_support::TempDir dir;
  auto clock = std::make_shared<foundation::FakeClock>();
  SingleInstance first(QString::fromStdString(dir.file("tarvolt")), nullptr, clock);
  ASSERT_EQ(first.claim(std::nullopt), SingleInstance::Role::primary);
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < SingleInstance::kMaxPeers + 3; ++i) {
    peers.push_back(std::make_unique<Peer>(first.socketPath()));
    ASSERT_TRUE(peers.back()->connected());
  }
  ASSERT_TRUE(foundation::runUntil([&]() {
    return first.connectedPeers() == SingleInstance::kMaxPeers &&
           std::count_if(peers.begin(), peers.end(), [](const auto& p) {
             return p->socket.state() == QLocalSocket::UnconnectedState;
           }) == 3;
  })) << "connected: "
      << first.connectedPeers();

  // A half-written line is not enough to stay.
  peers.front()->socket.write("tarvolt://never-ended");
  peers.front()->socket.flush();
  clock->advance(SingleInstance::kPeerLimit);
  EXPECT_TRUE(foundation::runUntil([&]() { return first.connectedPeers() == 0; }));

  std::vector<QString> links;
  QObject::connect(&first, &SingleInstance::linkReceived,
                   [&](const QString& link) { links.push_back(link); });
  SingleInstance later(QString::fromStdString(dir.file("tarvolt")));
  EXPECT_EQ(later.claim(QString("tarvolt://after")), SingleInstance::Role::secondary);
  EXPECT_TRUE(foundation::runUntil([&]() { return !links.empty(); }));
  EXPECT_EQ(links, std::vector<QString>{"tarvolt://after"});
}

TEST(SingleInstance, ALineLongerThan64KiBEndsThePeer) {
  test_support::TempDir dir;
  SingleInstance first(QString::fromStdString(dir.file("tarvolt")));
  ASSERT_EQ(first.claim(std::nullopt), SingleInstance::Role::primary);
  std::vector<QString> links;
  QObject::connect(&first, &SingleInstance::linkReceived,
                   [&](const QString& link) { links.push_back(link); });
  Peer flood(first.socketPath());
  ASSERT_TRUE(flood.connected());
  flood.socket.write("tarvolt://" + QByteArray(SingleInstance::kMaxLine + 10, 'a'));
  flood.socket.flush();
  EXPECT_TRUE(foundation::runUntil(
      [&]() { return flood.socket.state() == QLocalSocket::UnconnectedState; }));
  Peer fits(first.socketPath());
  ASSERT_TRUE(fits.connected());
  const QByteArray link = "tarvolt://open/" + QByteArray(SingleInstance::kMaxLine - 100, 'b');
  fits.socket.write(link + "\n");
  fits.socket.flush();
  EXPECT_TRUE(foundation::runUntil([&]() { return !links.empty(); }));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].size(), link.size()) << "a line within the limit is taken whole";
  EXPECT_EQ(SingleInstance::redacted(links[0]).size(), SingleInstance::kMaxLoggedLink + 3)
      << "but logged cut";
}

TEST(SingleInstance, TheFallbackFolderIsMadeOursAndAForeignOneRefused) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(SingleInstance::defaultFolder().endsWith("/tarvolt-" + QString::number(getuid()) +
                                                       "/tarvolt"));
  test_support::TempDir dir;
  const std::string parent = dir.file("tarvolt-fallback");
  ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
  {
    SingleInstance instance(QString::fromStdString(parent + "/tarvolt"));
    ASSERT_EQ(instance.claim(std::nullopt), SingleInstance::Role::primary);
    struct stat st {};
    ASSERT_EQ(stat(parent.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "no one else may look in";
    EXPECT_TRUE(QFile::exists(instance.socketPath()));
  }
  // Someone else's folder (only root can make one here).
  const std::string foreign = dir.file("tarvolt-foreign");
  ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
  if (chown(foreign.c_str(), getuid() + 4242, getgid()) == 0) {
    SingleInstance instance(QString::fromStdString(foreign + "/tarvolt"));
    EXPECT_EQ(instance.claim(std::nullopt), SingleInstance::Role::primary);
    EXPECT_FALSE(QFile::exists(instance.socketPath())) << "no socket in a foreign folder";
  }
  const std::string open = dir.file("tarvolt-open");
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(open));
  {
    SingleInstance instance(QString::fromStdString(open + "/tarvolt"));
    EXPECT_EQ(instance.claim(std::nullopt), SingleInstance::Role::primary);
    EXPECT_FALSE(QFile::exists(instance.socketPath())) << "a runtime folder others may write to";
  }
  if (saved.isNull())
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", saved);
}
