#pragma once

#include <QUrlQuery>
#include <memory>
#include <string>
#include <vector>

#include "foundation/async/clock.h"
#include "foundation/async/event_loop.h"
#include "foundation/stream/stream_controller.h"
#include "sdk/backend/backend_client.h"
#include "tests/fakes/fake_backend.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/memory_session_storage.h"

namespace test_support {

// A BackendClient wired to a FakeBackend: fake clock, session kept in memory, the browser
// replaced by a list of opened addresses, links added by the test. Header-only: the including
// test program links tarvolt-sdk.
struct TestBackend {
  FakeBackend server;
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<MemorySessionStorage> storage = std::make_shared<MemorySessionStorage>();
  foundation::StreamController<std::string> links;
  std::vector<QUrl> opened;
  bool browserOpens = true;
  std::shared_ptr<sdk::backend::BackendClient> client;

  sdk::backend::BackendOptions options() {
    sdk::backend::BackendOptions o;
    o.url = server.url().toString().toStdString();
    o.publishableKey = server.key();
    o.realtimeUrl = server.realtimeUrl().toString().toStdString();
    o.sessionStorage = storage;
    o.openUrl = [this](QUrl url) -> QCoro::Task<bool> {
      opened.push_back(url);
      co_return browserOpens;
    };
    o.incomingLinks = links.stream();
    o.clock = clock;
    return o;
  }

  // Makes the client and runs its initialize.
  sdk::backend::BackendClient& start() {
    client = std::make_shared<sdk::backend::BackendClient>(options());
    foundation::runUntilDone(client->initialize());
    return *client;
  }

  // Stores a live session of the user, as a previous run would have.
  void storeSession(const FakeBackend::User& user) {
    storage->stored = server.issueSession(user).dump();
  }

  // The code_challenge of the last address given to the browser.
  std::string lastChallenge() const {
    return QUrlQuery(opened.back()).queryItemValue("code_challenge").toStdString();
  }
};

}  // namespace test_support
