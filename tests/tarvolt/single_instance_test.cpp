/*
 * Tests the single-instance guard. The first claim on a folder becomes primary and serves a local
 * socket on a thread of its own; later claims hand their link over that socket and report how it
 * went. Later launches run on std::async threads because a claim blocks until the primary answers,
 * and that answer needs the link handler on this thread's loop. Taker stands in for the primary's
 * receiver, taking or holding each LinkReceipt. Peer speaks the line protocol raw: one link per
 * newline, one answer line each. The tests cover receipts that decide success, limits on waits,
 * peers, lines and links, refusal of other schemes, redaction for logs, and folder ownership and
 * modes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "foundation/async/event_loop.h"
#include "tarvolt/single_instance.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

using tarvolt::LinkReceipt;
using tarvolt::SingleInstance;
using Role = SingleInstance::Role;
using namespace std::chrono_literals;

namespace {

using test_support::kWaitMs;

// A later launch, on a thread of its own as if in its own process: its claim
// blocks until the running instance answers, which takes this thread's loop.
// quit, when given, is what the launch asks whether a quit was asked for.
std::future<Role> launch(const QString& folder, std::optional<QString> link,
                         SingleInstance::Limits limits = {},
                         const std::atomic<bool>* quit = nullptr) {
  // The lambda copies folder, link, limits and the quit pointer, so the atomic must outlive the
  // future.
  return std::async(std::launch::async, [folder, link, limits, quit]() {
    SingleInstance later(folder, limits);
    // Polled by the launch while it waits; once this returns true, the claim ends with
    // interrupted.
    if (quit) later.setQuitRequested([quit] { return quit->load(); });
    return later.claim(link);
  });
}

// A zero wait: true only if the claim has already returned, and it never blocks.
bool decided(std::future<Role>& launch) { return launch.wait_for(0s) == std::future_status::ready; }

Role outcome(std::future<Role>& launch) {
  // The expectation fails if no result comes within kWaitMs, before get is called.
  EXPECT_TRUE(test_support::waitUntil([&]() { return decided(launch); }, kWaitMs));
  return launch.get();
}

// The primary's side: records the links; takes each at once unless told to hold.
struct Taker {
  std::vector<QString> links;
  std::vector<LinkReceipt> held;
  bool hold = false;
  void attach(SingleInstance& instance) {
    // The handler captures this, so the Taker must outlive the instance's use of it.
    instance.setLinkHandler([this](const QString& link, LinkReceipt receipt) {
      links.push_back(link);
      // A held receipt stays undecided until the test calls take or drop on it, so the launch
      // keeps waiting until then.
      if (hold)
        held.push_back(std::move(receipt));
      else
        receipt.take();
    });
  }
};

// A raw connection to the socket, as any program of the user could make.
struct Peer {
  QLocalSocket socket;
  // Only starts the connection; connected waits for it to finish.
  explicit Peer(const QString& path) { socket.connectToServer(path); }
  bool connected() { return socket.waitForConnected(kWaitMs); }
  void send(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
  }
  bool closed() const { return socket.state() == QLocalSocket::UnconnectedState; }
  bool waitUntilClosed() {
    return test_support::waitUntil(
        [&]() {
          // Reading lets the socket notice that the far side has closed, so its state changes on
          // this thread.
          socket.waitForReadyRead(10);
          return closed();
        },
        kWaitMs);
  }
  // The answers read so far, one per line.
  QList<QByteArray> answers() {
    received += socket.readAll();
    // received keeps everything read so far, so each call returns every complete answer; the last
    // piece after split is an unfinished tail, or empty after a final newline, and is dropped.
    QList<QByteArray> lines = received.split('\n');
    lines.removeLast();
    return lines;
  }
  QByteArray received;
};

// A running instance in a folder of its own that takes every link at once.
class RunningInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asserting in SetUp stops the test if this folder is somehow already claimed.
    ASSERT_EQ(first.claim(std::nullopt), Role::primary);
    taker.attach(first);
  }
  test_support::TempDir dir;
  // dir is declared first, so the temporary folder exists before this member is built.
  SingleInstance first{QString::fromStdString(dir.file("tarvolt"))};
  Taker taker;
};

}  // namespace

TEST(SingleInstance, TheSecondClaimHandsItsLinkToTheFirstAndEndsOnlyOnceItWasTaken) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("runtime/tarvolt"));
  SingleInstance first(folder);
  ASSERT_EQ(first.claim(QString("tarvolt://launch")), Role::primary);
  struct stat st {};
  ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &st), 0);
  // The folder is made private to the user, with mode 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(first.serverThread(), QThread::currentThread()) << "the socket is served elsewhere";
  Taker taker;
  taker.hold = true;
  taker.attach(first);

  auto second = launch(folder, QString("tarvolt://auth-callback?code=abc"));
  ASSERT_TRUE(test_support::waitUntil([&]() { return !taker.held.empty(); }, kWaitMs));
  foundation::flushEvents();
  // The launch's claim stays blocked while its receipt is held.
  EXPECT_FALSE(decided(second)) << "no success before the link was taken";
  // Not taken now: the launch tries again, and the second time it goes.
  taker.held.front().drop();
  ASSERT_TRUE(test_support::waitUntil([&]() { return taker.held.size() == 2; }, kWaitMs));
  EXPECT_FALSE(decided(second));
  // take returns true for a receipt whose launch is still waiting for it.
  EXPECT_TRUE(taker.held.back().take());
  EXPECT_EQ(outcome(second), Role::secondary);

  taker.hold = false;
  auto third = launch(folder, std::nullopt);
  EXPECT_EQ(outcome(third), Role::secondary) << "a launch without a link only asks";
  // Two entries: the dropped delivery and the retry carry the same link, and the third launch
  // sends none.
  EXPECT_EQ(taker.links, (std::vector<QString>(2, "tarvolt://auth-callback?code=abc")));
}

TEST(SingleInstance, ALaunchThatGaveUpWaitingHasItsLinkWithheldAndSaysSo) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("tarvolt"));
  SingleInstance first(folder);
  ASSERT_EQ(first.claim(std::nullopt), Role::primary);
  Taker taker;
  taker.hold = true;
  taker.attach(first);
  SingleInstance::Limits impatient;
  // The launch waits only 200 ms for its answer, while the held receipt is never decided.
  impatient.answerLimit = 200ms;
  auto second = launch(folder, QString("tarvolt://late"), impatient);
  EXPECT_EQ(outcome(second), Role::undelivered);
  ASSERT_EQ(taker.held.size(), 1u);
  // The peer count drops once the launch has hung up; from then on the receipt belongs to a launch
  // that is gone.
  ASSERT_TRUE(test_support::waitUntil([&]() { return first.connectedPeers() == 0; }, kWaitMs));
  EXPECT_FALSE(taker.held.front().take()) << "the launch reported it lost: it must not go";
}

// A claim lock that another process keeps (a launch that hangs) ends the claim after its limit,
// and a quit asked for ends each of the claim's waits: for the lock, and for the answer.
TEST(SingleInstance, AHeldLockEndsTheClaimAfterItsLimitAndAQuitEndsEveryWait) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("tarvolt"));
  {
    SingleInstance earlier(folder);
    ASSERT_EQ(earlier.claim(std::nullopt), Role::primary);
  }
  // Opens and exclusively locks the lock file the earlier instance left, acting as another process
  // that holds the claim.
  const int held = open((folder + "/instance.lock").toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  SingleInstance::Limits brief;
  brief.lockLimit = 100ms;
  SingleInstance blocked(folder, brief);
  // After the 100 ms limit the claim gives up with lockHeld, and lockPath names the file involved.
  EXPECT_EQ(blocked.claim(QString("tarvolt://held")), Role::lockHeld);
  EXPECT_EQ(blocked.lockPath(), folder + "/instance.lock");

  SingleInstance quitting(folder);  // the full limit: only the quit ends this wait
  int asked = 0;
  // The third poll reports a quit, so the wait for the lock ends there rather than at the full
  // limit.
  quitting.setQuitRequested([&asked] { return ++asked == 3; });
  EXPECT_EQ(quitting.claim(QString("tarvolt://held")), Role::interrupted);
  EXPECT_EQ(asked, 3);
  // Releasing the lock lets the next claim become primary.
  close(held);

  SingleInstance first(folder);
  ASSERT_EQ(first.claim(std::nullopt), Role::primary);
  Taker taker;
  taker.hold = true;
  taker.attach(first);
  std::atomic<bool> quit{false};
  // Default limits: only the quit flag set below ends this launch's wait for an answer.
  auto waiting = launch(folder, QString("tarvolt://unanswered"), {}, &quit);
  ASSERT_TRUE(test_support::waitUntil([&]() { return !taker.held.empty(); }, kWaitMs));
  quit = true;
  EXPECT_EQ(outcome(waiting), Role::interrupted);
  ASSERT_TRUE(test_support::waitUntil([&]() { return first.connectedPeers() == 0; }, kWaitMs));
  EXPECT_FALSE(taker.held.front().take()) << "the launch has gone: its link must not count";
}

TEST(SingleInstance, ALeftoverSocketFileDoesNotBlockTheFirstLaunch) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("tarvolt"));
  {
    SingleInstance crashed(folder);
    ASSERT_EQ(crashed.claim(std::nullopt), Role::primary);
  }
  // Puts a file at the socket path even if the earlier instance removed its own, so the next claim
  // meets a leftover file.
  QFile stale(folder + "/instance.sock");
  if (!stale.exists()) {
    stale.open(QIODevice::WriteOnly);
    stale.close();
  }
  SingleInstance next(folder);
  EXPECT_EQ(next.claim(std::nullopt), Role::primary);
}

TEST_F(RunningInstance, ForwardedTextsThatAreNoLinksAreIgnored) {
  Peer peer(first.socketPath());
  ASSERT_TRUE(peer.connected());
  // Three lines in one write; each gets its own answer in order, and only the tarvolt link reaches
  // the handler.
  peer.send("file:///etc/passwd\nhttps://example.com\ntarvolt://ok\n");
  ASSERT_TRUE(test_support::waitUntil([&]() {
    peer.socket.waitForReadyRead(10);
    return peer.answers().size() == 3;
  }));
  EXPECT_EQ(peer.answers(), (QList<QByteArray>{"refused", "refused", "ok"}));
  EXPECT_EQ(taker.links, std::vector<QString>{"tarvolt://ok"});
}

TEST_F(RunningInstance, ALinkThatCannotBeHandedOverIsUndeliveredWithItsReason) {
  // The prefix plus kMaxLine characters puts the link over the limit.
  const QString tooLong = "tarvolt://open/" + QString(SingleInstance::kMaxLine, 'a');
  struct Case {
    QString link;
    const char* reason;
  };
  for (const Case& c : {Case{tooLong, "it is longer than 65536 bytes"},
                        Case{"tarvolt://../..", "it is not a tarvolt: link"},
                        Case{"javascript:alert(1)", "it is not a tarvolt: link"}}) {
    SCOPED_TRACE(c.link.left(40).toStdString());
    // section drops the socket's file name, leaving the running instance's folder.
    SingleInstance later(first.socketPath().section('/', 0, -2));
    // later and c are captured by reference; outcome waits for the result inside this loop pass,
    // so both outlive the thread's use.
    auto claimed = std::async(std::launch::async, [&later, &c]() { return later.claim(c.link); });
    EXPECT_EQ(outcome(claimed), Role::undelivered);
    // refusal gives the reason the link was not sent.
    EXPECT_EQ(later.refusal(), c.reason);
  }
  EXPECT_TRUE(taker.links.empty());
  test_support::TempDir alone;
  SingleInstance none(QString::fromStdString(alone.file("tarvolt")));
  EXPECT_EQ(none.claim(QString("javascript:alert(1)")), Role::primary)
      << "with no instance running the launch runs";
}

TEST(SingleInstance, LinksAreAcceptedByTheirSchemeAndLoggedWithoutSecrets) {
  EXPECT_TRUE(SingleInstance::isAcceptedLink("tarvolt://auth-callback?code=1"));
  // The scheme matches regardless of case.
  EXPECT_TRUE(SingleInstance::isAcceptedLink("TARVOLT://x"));
  EXPECT_FALSE(SingleInstance::isAcceptedLink("https://tarvolt.example"));
  EXPECT_FALSE(SingleInstance::isAcceptedLink("--verbose"));
  // Query, fragment and user info are cut, so codes and tokens stay out of the logs.
  EXPECT_EQ(SingleInstance::redacted("tarvolt://auth-callback?code=secret#access_token=t"),
            "tarvolt://auth-callback");
  EXPECT_EQ(SingleInstance::redacted("tarvolt://user:pw@host/path?q"), "tarvolt://host/path");
  // QUrl parses none of these: they are shown by the same rule.
  EXPECT_EQ(SingleInstance::redacted("tarvolt://../.."), "tarvolt://../..");
  // Even without a parse, user info and query are dropped, leaving the same text as the case
  // above.
  EXPECT_EQ(SingleInstance::redacted("tarvolt://user:pw@../..?code=1"), "tarvolt://../..");
}

TEST(SingleInstance, SomeoneElsesFolderIsNotUsed) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.file("tarvolt"));
  // A link planted where the folder should be.
  ASSERT_EQ(symlink(dir.path().c_str(), folder.toLocal8Bit().constData()), 0);
  SingleInstance instance(folder);
  // The claim still becomes primary, but it makes no socket under the link's target.
  EXPECT_EQ(instance.claim(std::nullopt), Role::primary);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("instance.sock"))))
      << "no socket through the planted link";
}

TEST(SingleInstance, IdlePeersAreDroppedAndTheirNumberIsCapped) {
  test_support::TempDir dir;
  SingleInstance first(QString::fromStdString(dir.file("tarvolt")));
  ASSERT_EQ(first.claim(std::nullopt), Role::primary);
  std::vector<std::unique_ptr<Peer>> peers;
  // Three more than the cap; the extra connections are answered busy and closed.
  for (int i = 0; i < SingleInstance::kMaxPeers + 3; ++i) {
    peers.push_back(std::make_unique<Peer>(first.socketPath()));
    ASSERT_TRUE(peers.back()->connected());
  }
  // The ones beyond the cap are told to come back later.
  ASSERT_TRUE(test_support::waitUntil(
      [&]() {
        // Short reads let each socket notice its own close.
        for (auto& peer : peers) peer->socket.waitForReadyRead(1);
        return std::count_if(peers.begin(), peers.end(),
                             [](const auto& p) { return p->closed(); }) == 3;
      },
      kWaitMs));
  for (auto& peer : peers)
    EXPECT_EQ(peer->answers(), peer->closed() ? QList<QByteArray>{"busy"} : QList<QByteArray>{});
  EXPECT_EQ(first.connectedPeers(), SingleInstance::kMaxPeers);

  // Idle ones go after the limit; a half-written line is not enough to stay.
  SingleInstance::Limits quick;
  // Peers that send no complete line are closed after 200 ms.
  quick.peerLimit = 200ms;
  SingleInstance other(QString::fromStdString(dir.file("other")), quick);
  ASSERT_EQ(other.claim(std::nullopt), Role::primary);
  Peer idle(other.socketPath());
  Peer halfway(other.socketPath());
  ASSERT_TRUE(idle.connected() && halfway.connected());
  // No newline, so the line never completes and the peer still counts as idle.
  halfway.send("tarvolt://never-ended");
  EXPECT_TRUE(idle.waitUntilClosed() && halfway.waitUntilClosed());
  EXPECT_TRUE(test_support::waitUntil([&]() { return other.connectedPeers() == 0; }));
}

TEST(SingleInstance, WithThePeerSlotsHeldALaunchDeliversOrSaysItDidNot) {
  struct Case {
    const char* name;
    std::chrono::milliseconds peerLimit;   // how long the running one lets idle peers stay
    std::chrono::milliseconds retryLimit;  // how long the launch keeps trying
    Role expected;
  };
  // With every slot held, the launch gets in only if the running side drops idle holders before
  // the launch stops retrying; otherwise it reports undelivered.
  for (const Case& c : {Case{"held shorter than the launch tries", 300ms, 20s, Role::secondary},
                        Case{"held longer than the launch tries", 60s, 300ms, Role::undelivered}}) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    const QString folder = QString::fromStdString(dir.file("tarvolt"));
    SingleInstance::Limits running;
    running.peerLimit = c.peerLimit;
    SingleInstance first(folder, running);
    ASSERT_EQ(first.claim(std::nullopt), Role::primary);
    Taker taker;
    taker.attach(first);
    std::vector<std::unique_ptr<Peer>> holders;
    for (int i = 0; i < SingleInstance::kMaxPeers; ++i) {
      holders.push_back(std::make_unique<Peer>(first.socketPath()));
      ASSERT_TRUE(holders.back()->connected());
    }
    // All slots are taken before the launch starts, so its first try is answered busy.
    ASSERT_TRUE(test_support::waitUntil(
        [&]() { return first.connectedPeers() == SingleInstance::kMaxPeers; }, kWaitMs));
    SingleInstance::Limits launching;
    launching.retryLimit = c.retryLimit;
    auto second = launch(folder, QString("tarvolt://auth-callback?code=held"), launching);
    const Role role = outcome(second);
    EXPECT_EQ(role, c.expected);
    // Lets any queued handler work run before the links are counted.
    foundation::flushEvents();
    // Success exactly when the link arrived.
    EXPECT_EQ(taker.links.size(), role == Role::secondary ? 1u : 0u);
  }
}

TEST_F(RunningInstance, OneConnectionHandsOverABoundedNumberOfLinks) {
  Peer peer(first.socketPath());
  ASSERT_TRUE(peer.connected());
  QByteArray lines;
  // Five lines past the per-connection limit; only the first kMaxLinesPerPeer are answered and
  // taken before the connection is closed.
  for (int i = 0; i < SingleInstance::kMaxLinesPerPeer + 5; ++i)
    lines += "tarvolt://open/" + QByteArray::number(i) + "\n";
  peer.send(lines);
  ASSERT_TRUE(peer.waitUntilClosed());
  EXPECT_EQ(peer.answers(), QVector<QByteArray>(SingleInstance::kMaxLinesPerPeer, "ok").toList());
  EXPECT_EQ(taker.links.size(), std::size_t(SingleInstance::kMaxLinesPerPeer));
}

TEST_F(RunningInstance, AConnectionStormIsServedWhileTheUiThreadIsBusy) {
  // Connections that go at once and ones that ask whether we run, from
  // another thread while this one (the UI thread) does not get back to its
  // event loop: every question is still answered.
  constexpr int kRounds = 300;
  // The path is read once here and copied, so the thread never touches the fixture's instance.
  auto storm = std::async(std::launch::async, [path = first.socketPath()]() {
    int answered = 0;
    for (int i = 0; i < kRounds; ++i) {
      QLocalSocket dropped;
      dropped.connectToServer(path);
      // abort closes at once, leaving the server a connection that ends without a word.
      dropped.abort();
      QLocalSocket asking;
      asking.connectToServer(path);
      if (!asking.waitForConnected(kWaitMs)) continue;
      // An empty line only asks whether an instance runs.
      asking.write("\n");
      asking.flush();
      while (!asking.canReadLine() && asking.waitForReadyRead(kWaitMs)) {
      }
      const QByteArray answer = asking.readLine().trimmed();
      // Any other answer, or none, stops the count, so the total falls short.
      if (answer != "ok" && answer != "busy") break;
      ++answered;
    }
    return answered;
  });
  // This thread blocks on the future and does not run its loop, which makes it the busy UI thread
  // the test describes.
  ASSERT_EQ(storm.wait_for(std::chrono::milliseconds(4 * kWaitMs)), std::future_status::ready);
  EXPECT_EQ(storm.get(), kRounds);
}

TEST_F(RunningInstance, ALineLongerThan64KiBEndsThePeer) {
  Peer flood(first.socketPath());
  ASSERT_TRUE(flood.connected());
  // No newline: the line grows past kMaxLine without ending, so the peer is closed.
  flood.send("tarvolt://" + QByteArray(SingleInstance::kMaxLine + 10, 'a'));
  EXPECT_TRUE(flood.waitUntilClosed());
  Peer fits(first.socketPath());
  ASSERT_TRUE(fits.connected());
  // 100 bytes under the limit with the prefix included, so it fits.
  const QByteArray link = "tarvolt://open/" + QByteArray(SingleInstance::kMaxLine - 100, 'b');
  fits.send(link + "\n");
  EXPECT_TRUE(test_support::waitUntil([&]() { return !taker.links.empty(); }));
  ASSERT_EQ(taker.links.size(), 1u);
  EXPECT_EQ(taker.links[0].size(), link.size()) << "a line within the limit is taken whole";
  // redacted cuts a long link to kMaxLoggedLink characters plus three more.
  EXPECT_EQ(SingleInstance::redacted(taker.links[0]).size(), SingleInstance::kMaxLoggedLink + 3)
      << "but logged cut";
}

TEST(SingleInstance, TheFallbackFolderIsMadeOursAndAForeignOneRefused) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  // With no runtime folder set, defaultFolder falls back to a per-user folder named with the uid.
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(SingleInstance::defaultFolder().endsWith("/tarvolt-" + QString::number(getuid()) +
                                                       "/tarvolt"));
  test_support::TempDir dir;
  const std::string parent = dir.file("tarvolt-fallback");
  // Created readable by others, so the claim has to tighten it to 0700.
  ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
  {
    SingleInstance instance(QString::fromStdString(parent + "/tarvolt"));
    ASSERT_EQ(instance.claim(std::nullopt), Role::primary);
    struct stat st {};
    ASSERT_EQ(stat(parent.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "no one else may look in";
    EXPECT_TRUE(QFile::exists(instance.socketPath()));
  }
  // Someone else's folder (only root can make one here).
  const std::string foreign = dir.file("tarvolt-foreign");
  ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
  // Giving the folder to another uid works only as root; otherwise this block is skipped.
  if (chown(foreign.c_str(), getuid() + 4242, getgid()) == 0) {
    SingleInstance instance(QString::fromStdString(foreign + "/tarvolt"));
    EXPECT_EQ(instance.claim(std::nullopt), Role::primary);
    EXPECT_FALSE(QFile::exists(instance.socketPath())) << "no socket in a foreign folder";
  }
  const std::string open = dir.file("tarvolt-open");
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  // A runtime folder anyone may write to: the claim still becomes primary, but it makes no socket
  // there.
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(open));
  {
    SingleInstance instance(QString::fromStdString(open + "/tarvolt"));
    EXPECT_EQ(instance.claim(std::nullopt), Role::primary);
    EXPECT_FALSE(QFile::exists(instance.socketPath())) << "a runtime folder others may write to";
  }
  // Restores the environment for the tests that follow.
  if (saved.isNull())
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", saved);
}
