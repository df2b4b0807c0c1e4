#pragma once

#include <functional>
#include <string>

#include "corvane/core/services/cache_service/cache_serializer.h"
#include "foundation/async/off_thread.h"
#include "foundation/errors/exception.h"
#include "foundation/json/json.h"

namespace corvane {

// A value to its compact JSON text and back. Encoding and decoding run on a
// short-lived background thread (reader and writer must be safe there); the
// after-read step runs on the UI thread.
template <typename T>
class JsonSerializer : public CacheSerializer<T, std::string> {
 public:
  using Reader = std::function<T(const foundation::Json&)>;
  using Writer = std::function<foundation::Json(const T&)>;
  using AfterRead = std::function<QCoro::Task<T>(T)>;

  JsonSerializer(Reader reader, Writer writer, AfterRead afterRead)
      : reader_(std::move(reader)), writer_(std::move(writer)), afterRead_(std::move(afterRead)) {}

  QCoro::Task<std::string> serialize(T value) override {
    Writer writer = writer_;
    auto task = foundation::offUiThread(
        [writer, value = std::move(value)]() { return writer(value).dump(); });
    std::string text = co_await std::move(task);
    co_return text;
  }

  QCoro::Task<T> deserialize(std::string encoded) override {
    Reader reader = reader_;
    AfterRead afterRead = afterRead_;
    auto task = foundation::offUiThread([reader, encoded = std::move(encoded)]() {
      const foundation::Json json = foundation::Json::parse(encoded);
      if (!json.is_object()) throw foundation::Exception("The cached JSON is not an object");
      return reader(json);
    });
    T value = co_await std::move(task);
    auto after = afterRead(std::move(value));
    T result = co_await std::move(after);
    co_return result;
  }

 private:
  Reader reader_;
  Writer writer_;
  AfterRead afterRead_;
};

}  // namespace corvane
