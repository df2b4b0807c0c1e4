#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "foundation/errors/exception.h"
#include "foundation/export.h"

namespace foundation {

// Raised for a type (and name) with no registration, a second registration,
// or a cycle among lazy singletons.
class TARVOLT_ENGINE_EXPORT ServiceLocatorError : public Exception {
 public:
  using Exception::Exception;
};

// The process-wide registry of services, by interface type and an optional instance name.
// Eager singletons are built when registered, lazy ones at their first resolution; every
// resolution returns the same instance, and nothing is ever disposed. UI thread only (no lock):
// work on other threads gets what it needs passed in.
class TARVOLT_ENGINE_EXPORT ServiceLocator {
 public:
  template <typename T>
  void registerSingleton(std::shared_ptr<T> instance, const std::string& name = {}) {
    Entry& e = add(typeid(T), name, demangledName<T>());
    e.instance = std::static_pointer_cast<void>(std::move(instance));
  }

  // Builds at once, at this place in the registration order.
  template <typename T>
  void registerEagerSingleton(std::function<std::shared_ptr<T>()> factory,
                              const std::string& name = {}) {
    registerSingleton<T>(factory(), name);
  }

  template <typename T>
  void registerLazySingleton(std::function<std::shared_ptr<T>()> factory,
                             const std::string& name = {}) {
    Entry& e = add(typeid(T), name, demangledName<T>());
    e.factory = [f = std::move(factory)]() { return std::static_pointer_cast<void>(f()); };
  }

  template <typename T>
  std::shared_ptr<T> get(const std::string& name = {}) {
    return std::static_pointer_cast<T>(resolve(typeid(T), name, demangledName<T>()));
  }

  template <typename T>
  bool isRegistered(const std::string& name = {}) const {
    return entries_.count({std::type_index(typeid(T)), name}) != 0;
  }

  // Whether a lazy singleton has been built yet (eager ones always are).
  template <typename T>
  bool isReady(const std::string& name = {}) const {
    auto it = entries_.find({std::type_index(typeid(T)), name});
    return it != entries_.end() && it->second.instance != nullptr;
  }

  // Keys in registration order ("Type" or "Type(name)").
  std::vector<std::string> registrationOrder() const { return order_; }

  // Only for tests: the application never resets its locator.
  void resetForTesting();

 private:
  struct Entry {
    std::string label;
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>()> factory;
    bool building = false;
  };
  using Key = std::pair<std::type_index, std::string>;

  // Worked out once per type: every get<T>() names its type for the errors it may raise.
  template <typename T>
  static const std::string& demangledName() {
    static const std::string name = foundation::demangle(typeid(T).name());
    return name;
  }

  Entry& add(const std::type_info& type, const std::string& name, const std::string& label);
  std::shared_ptr<void> resolve(const std::type_info& type, const std::string& name,
                                const std::string& label);

  std::map<Key, Entry> entries_;
  std::vector<std::string> order_;
  std::vector<std::string> building_;
};

// The single process-wide locator.
TARVOLT_ENGINE_EXPORT ServiceLocator& getIt();

}  // namespace foundation
