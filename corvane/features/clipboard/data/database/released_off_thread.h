#pragma once

#include <QCoreApplication>
#include <QThreadPool>
#include <memory>
#include <utility>

namespace corvane {

// Shares a large immutable value (a live list of thousands of items) whose
// last holder is usually on the UI thread; freeing it there would stall the
// UI, so it is freed on a pool thread instead.
template <typename T>
std::shared_ptr<const T> releasedOffThread(T&& value) {
  return std::shared_ptr<const T>(new T(std::forward<T>(value)), [](const T* p) {
    if (QCoreApplication::instance() == nullptr) {
      delete p;
      return;
    }
    QThreadPool::globalInstance()->start([p]() { delete p; });
  });
}

}  // namespace corvane
