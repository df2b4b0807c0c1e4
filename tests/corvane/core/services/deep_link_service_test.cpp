#include <gtest/gtest.h>

#include "corvane/core/services/deep_link_service/app_links_deep_link_service.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_deep_link_client.h"

using namespace corvane;

TEST(AppLinksDeepLinkService, LogsLinksRedactedAndTheLaunchLinkIsOnlyLogged) {
  foundation::CapturingLogSink log;
  auto client = std::make_shared<platform::FakeDeepLinkClient>();
  client->initialLink = "tarvolt://auth-callback?code=launch-secret";
  AppLinksDeepLinkService service(client);
  std::vector<std::string> first, second;
  auto a = service.linkStream().listen([&](const std::string& l) { first.push_back(l); });
  auto b = service.linkStream().listen([&](const std::string& l) { second.push_back(l); });
  service.start();
  foundation::flushEvents();
  EXPECT_TRUE(service.isLogging());
  EXPECT_TRUE(first.empty()) << "the launch link is not passed on";
  EXPECT_EQ(log.matching("Initial deep link: tarvolt://auth-callback").size(), 1u);

  client->addLink("tarvolt://auth-callback?code=secret#access_token=t");
  foundation::flushEvents();
  EXPECT_EQ(first, std::vector<std::string>{"tarvolt://auth-callback?code=secret#access_token=t"});
  EXPECT_EQ(second, first);
  const auto lines = log.matching("Stream deep link: ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, "Stream deep link: tarvolt://auth-callback");
  EXPECT_EQ(lines[0].name, "");
  for (const auto& record : log.records())
    EXPECT_EQ(record.message.find("secret"), std::string::npos) << record.message;

  foundation::runUntilDone(service.dispose());
  client->addLink("tarvolt://open");
  foundation::flushEvents();
  EXPECT_EQ(second.back(), "tarvolt://open") << "still delivered after dispose";
  EXPECT_EQ(log.matching("Stream deep link: ").size(), 1u) << "but no longer logged";
}

TEST(AppLinksDeepLinkService, LoggedLinksCarryNoUserInformationQueryOrFragment) {
  struct Case {
    const char* link;
    const char* logged;
  };
  const Case cases[] = {
      {"tarvolt://user:pass@auth-callback/path?code=c#t", "tarvolt://auth-callback/path"},
      {"tarvolt://user:p@ss@host", "tarvolt://host"},
      {"tarvolt://user@host:8080/a@b", "tarvolt://host:8080/a@b"},
      {"tarvolt://host/path/@here", "tarvolt://host/path/@here"},
      {"tarvolt:open@host?x", "tarvolt:open@host"},
      {"tarvolt:///path", "tarvolt:///path"},
  };
  foundation::CapturingLogSink log;
  auto client = std::make_shared<platform::FakeDeepLinkClient>();
  AppLinksDeepLinkService service(client);
  service.start();
  foundation::flushEvents();
  for (const Case& c : cases) client->addLink(c.link);
  foundation::flushEvents();
  const auto lines = log.matching("Stream deep link: ");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].message, std::string("Stream deep link: ") + cases[i].logged);
  for (const auto& record : log.records())
    EXPECT_EQ(record.message.find("pass"), std::string::npos) << record.message;
}

TEST(AppLinksDeepLinkService, AStreamErrorIsLoggedAndListeningGoesOn) {
  foundation::CapturingLogSink log;
  auto client = std::make_shared<platform::FakeDeepLinkClient>();
  AppLinksDeepLinkService service(client);
  service.start();
  foundation::flushEvents();
  client->addError(std::make_exception_ptr(std::runtime_error("broken")));
  client->addLink("tarvolt://again");
  foundation::flushEvents();
  EXPECT_EQ(log.matching("Deep link stream error").size(), 1u);
  EXPECT_EQ(log.matching("Stream deep link: tarvolt://again").size(), 1u);
}
