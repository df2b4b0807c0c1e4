/*
 * Both post paths append the request and copy the current response under one mutex, so requests
 * from several threads are all kept and setResponse affects only later calls.
 */
#include "tests/fakes/recording_http_transport.h"

namespace sdk {

QCoro::Task<HttpResponse> RecordingHttpTransport::post(HttpRequest request) {
  HttpResponse response;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    // The response is copied inside the lock and returned after it is released, so a later
    // setResponse cannot change a reply already chosen.
    response = response_;
  }
  co_return response;
}

HttpResponse RecordingHttpTransport::postBlocking(const HttpRequest& request,
                                                  std::chrono::milliseconds) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  ++blockingPosts_;
  return response_;
}

void RecordingHttpTransport::setResponse(HttpResponse response) {
  std::lock_guard lock(mutex_);
  response_ = std::move(response);
}

std::vector<HttpRequest> RecordingHttpTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int RecordingHttpTransport::blockingPosts() const {
  std::lock_guard lock(mutex_);
  return blockingPosts_;
}

void RecordingHttpTransport::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  blockingPosts_ = 0;
}

}  // namespace sdk
