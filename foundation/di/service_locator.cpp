/*
 * Registers services by type and optional name and builds each lazily on first resolve, caching
 * the instance. building_ holds the labels under construction, so a factory that comes back to its
 * own entry fails showing the chain.
 */
#include "foundation/di/service_locator.h"

namespace foundation {

ServiceLocator::Entry& ServiceLocator::add(const std::type_info& type, const std::string& name,
                                           const std::string& label) {
  // The label reads label(name) in errors, or just label when unnamed.
  const std::string full = name.empty() ? label : label + "(" + name + ")";
  Key key{std::type_index(type), name};
  if (entries_.count(key) != 0)
    throw ServiceLocatorError("Type " + full + " is already registered");
  Entry& e = entries_[key];
  e.label = full;
  order_.push_back(full);
  return e;
}

std::shared_ptr<void> ServiceLocator::resolve(const std::type_info& type, const std::string& name,
                                              const std::string& label) {
  auto it = entries_.find({std::type_index(type), name});
  if (it == entries_.end()) {
    const std::string full = name.empty() ? label : label + " with the instance name " + name;
    throw ServiceLocatorError("Object/factory with type " + full +
                              " is not registered in the service locator");
  }
  Entry& e = it->second;
  if (e.instance) return e.instance;
  // True only while this entry's factory is still running further up the stack.
  if (e.building) {
    std::string chain;
    for (const auto& b : building_) chain += b + " -> ";
    throw ServiceLocatorError("Cycle while building " + e.label + ": " + chain + e.label);
  }
  e.building = true;
  building_.push_back(e.label);
  try {
    auto instance = e.factory();
    e.building = false;
    building_.pop_back();
    // A factory may have resolved the map into a new shape; look again.
    Entry& again = entries_.find({std::type_index(type), name})->second;
    again.instance = std::move(instance);
    // The factory is dropped once built; the entry answers from instance alone from now on.
    again.factory = nullptr;
    return again.instance;
  } catch (...) {
    // On failure the entry keeps its factory and stays unbuilt, so a later resolve tries again.
    e.building = false;
    building_.pop_back();
    throw;
  }
}

void ServiceLocator::resetForTesting() {
  entries_.clear();
  order_.clear();
  building_.clear();
}

ServiceLocator& getIt() {
  static auto* locator = new ServiceLocator();  // lives until the process ends
  return *locator;
}

}  // namespace foundation
