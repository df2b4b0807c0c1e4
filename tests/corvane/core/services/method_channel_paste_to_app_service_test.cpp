#include <gtest/gtest.h>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/services/paste_to_app_service/method_channel_paste_to_app_service.h"
#include "corvane/features/accessibility/data/accessibility_repository_impl.h"
#include "corvane/features/accessibility/data/method_channel_accessibility_data_source.h"
#include "corvane/features/accessibility/presentation/accessibility_cubit.h"
#include "engine/codec/platform_exception.h"
#include "engine/messenger/in_process_messenger.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/recording_analytics.h"

using namespace corvane;
using engine::EncodableMap;
using engine::EncodableValue;
using foundation::runUntilDone;

namespace {

using test_fakes::RecordingAnalytics;

// A host end that answers every call with the scripted reply.
struct ScriptedHost {
  enum class Kind { value, error, notImplemented };
  Kind kind = Kind::value;
  EncodableValue value;
  std::vector<engine::MethodCall> calls;

  void attach(engine::BinaryMessenger& host, const std::string& channel) {
    engine::MethodChannel(channel, host)
        .setMethodCallHandler(
            [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
              calls.push_back(call);
              if (kind == Kind::error) {
                result->error("APP_NOT_FOUND", "Target app not running");
              } else if (kind == Kind::notImplemented) {
                result->notImplemented();
              } else {
                result->success(value);
              }
            });
  }
};

struct PasteOutcome {
  std::optional<bool> pasted;
  std::string error;
};

QCoro::Task<PasteOutcome> paste(MethodChannelPasteToAppService& service, std::string id) {
  PasteOutcome out;
  try {
    auto call = service.pasteToApp(std::move(id));
    out.pasted = co_await std::move(call);
  } catch (const engine::PlatformException& e) {
    out.error = e.code();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  co_return out;
}

class ChannelClientsTest : public ::testing::Test {
 protected:
  void SetUp() override { Analytics::setService(analytics); }
  void TearDown() override { Analytics::setService(nullptr); }

  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  engine::InProcessMessenger messenger;
  ScriptedHost host;
};

}  // namespace

TEST_F(ChannelClientsTest, PasteSendsTheIdAndReportsOnlyASuccess) {
  host.attach(messenger.hostEnd(), "tarvolt/paste_to_app");
  MethodChannelPasteToAppService service(messenger.libraryEnd());
  host.value = true;
  auto done = runUntilDone(paste(service, "org.example.Editor"));
  EXPECT_EQ(done.pasted, true);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0], (engine::MethodCall{"pasteToFrontmostApp",
                                               EncodableMap{{"bundleId", "org.example.Editor"}}}));
  foundation::flushEvents();
  EXPECT_EQ(analytics->names(), std::vector<std::string>{"paste_to_app_used"});

  host.value = EncodableValue();
  EXPECT_EQ(runUntilDone(paste(service, "x")).pasted, false) << "nothing reads as false";
  foundation::flushEvents();
  EXPECT_EQ(analytics->events.size(), 1u);
}

TEST_F(ChannelClientsTest, PasteErrorsAreLoggedAndPassedOn) {
  host.attach(messenger.hostEnd(), "tarvolt/paste_to_app");
  MethodChannelPasteToAppService service(messenger.libraryEnd());
  foundation::CapturingLogSink log;
  host.kind = ScriptedHost::Kind::error;
  EXPECT_EQ(runUntilDone(paste(service, "x")).error, "APP_NOT_FOUND");
  host.kind = ScriptedHost::Kind::notImplemented;
  EXPECT_FALSE(runUntilDone(paste(service, "x")).error.empty());
  EXPECT_EQ(
      log.matching("Error pasting to app: ", "MethodChannelPasteToAppService.pasteToApp").size(),
      2u);
  foundation::flushEvents();
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(ChannelClientsTest, AccessibilityRepliesBecomeBooleansAndErrorsFalse) {
  host.attach(messenger.hostEnd(), "tarvolt/accessibility");
  MethodChannelAccessibilityDataSource source(messenger.libraryEnd());
  host.value = true;
  EXPECT_TRUE(runUntilDone(source.checkPermission()));
  EXPECT_TRUE(runUntilDone(source.requestPermission()));
  EXPECT_EQ(host.calls[0].method, "checkAccessibility");
  EXPECT_EQ(host.calls[1].method, "requestAccessibility");
  host.value = EncodableValue();
  EXPECT_FALSE(runUntilDone(source.checkPermission()));

  foundation::CapturingLogSink log;
  for (auto kind : {ScriptedHost::Kind::error, ScriptedHost::Kind::notImplemented}) {
    host.kind = kind;
    EXPECT_FALSE(runUntilDone(source.checkPermission()));
    EXPECT_FALSE(runUntilDone(source.requestPermission()));
  }
  host.kind = ScriptedHost::Kind::value;
  host.value = "yes";
  EXPECT_FALSE(runUntilDone(source.checkPermission())) << "a reply that is no boolean";
  EXPECT_EQ(log.matching("Error checking accessibility permission: ",
                         "MethodChannelAccessibilityDataSource.checkPermission")
                .size(),
            3u);
  EXPECT_EQ(log.matching("Error requesting accessibility permission: ",
                         "MethodChannelAccessibilityDataSource.requestPermission")
                .size(),
            2u);
}

TEST_F(ChannelClientsTest, AHostErrorOnTheCheckEndsWithoutPermissionLoggedByTheDataSource) {
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  host.attach(messenger.hostEnd(), "tarvolt/accessibility");
  host.kind = ScriptedHost::Kind::error;
  auto repository = std::make_shared<AccessibilityRepositoryImpl>(
      std::make_shared<foundation::StreamController<bool>>(),
      std::make_shared<MethodChannelAccessibilityDataSource>(messenger.libraryEnd()));
  AccessibilityCubit cubit(repository);
  foundation::CapturingLogSink log;
  runUntilDone(cubit.checkPermission());
  foundation::flushEvents();
  EXPECT_EQ(cubit.state(), (AccessibilityState{false, false}));
  EXPECT_EQ(log.matching("Error checking accessibility permission: ",
                         "MethodChannelAccessibilityDataSource.checkPermission")
                .size(),
            1u);
  EXPECT_TRUE(log.matching("", "AccessibilityCubit.checkPermission").empty());
  cubit.close();
  foundation::setHydratedStorage(nullptr);
}
