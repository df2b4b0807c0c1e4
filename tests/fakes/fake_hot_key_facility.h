#pragma once

#include <map>
#include <set>
#include <stdexcept>

#include "platform/hotkeys/hot_key_facility.h"

namespace platform {

// Holds registrations in memory; press() fires the handlers of a key
// combination as the desktop would.
class FakeHotKeyFacility : public HotKeyFacility {
 public:
  struct Entry {
    HotKey hotKey;
    Handler handler;
  };
  std::map<std::string, Entry> registered;  // by identifier
  std::vector<std::string> calls;           // "register:<id>", "unregister:<id>", "unregisterAll"
  bool refuseNext = false;
  bool failUnregister = false;

  QCoro::Task<void> registerHotKey(HotKey hotKey, Handler keyDown) override {
    calls.push_back("register:" + hotKey.identifier);
    if (std::exchange(refuseNext, false)) throw HotKeyRefused("The combination is taken");
    registered[hotKey.identifier] = {hotKey, std::move(keyDown)};
    co_return;
  }
  QCoro::Task<void> unregister(HotKey hotKey) override {
    calls.push_back("unregister:" + hotKey.identifier);
    if (failUnregister) throw std::runtime_error("unregister failed");
    registered.erase(hotKey.identifier);
    co_return;
  }
  QCoro::Task<void> unregisterAll() override {
    calls.push_back("unregisterAll");
    registered.clear();
    co_return;
  }

  // Fires every registration of the key with these modifiers (as a set).
  int press(PhysicalKey key, std::set<HotKeyModifier> modifiers) {
    std::vector<Entry> hits;
    for (const auto& [id, e] : registered)
      if (e.hotKey.key == key && std::set<HotKeyModifier>(e.hotKey.modifiers.begin(),
                                                          e.hotKey.modifiers.end()) == modifiers)
        hits.push_back(e);
    for (const Entry& e : hits) e.handler(e.hotKey);
    return int(hits.size());
  }
  // The registered combinations (key usage, modifiers as a set), for checks.
  std::vector<std::pair<std::uint32_t, std::set<HotKeyModifier>>> combinations() const {
    std::vector<std::pair<std::uint32_t, std::set<HotKeyModifier>>> out;
    for (const auto& [id, e] : registered)
      out.push_back({e.hotKey.key.usbHidUsage, std::set<HotKeyModifier>(e.hotKey.modifiers.begin(),
                                                                        e.hotKey.modifiers.end())});
    return out;
  }
};

}  // namespace platform
