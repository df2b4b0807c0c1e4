/*
 * Delivers system-wide hot keys on X11 through a connection of its own. Each combination becomes a
 * chord (keycode plus modifier bits) that is grabbed on the root window once for every lock state,
 * and a socket notifier pumps the connection's events on the UI thread. Registrations sharing a
 * chord share one grab, which is released only when the last of them goes. Grab errors come back
 * asynchronously, so each batch of requests is synced under an error trap. Presses are
 * deduplicated through a set of held keycodes so that auto-repeat fires nothing.
 */
#include "platform/hotkeys/x11_hot_key_facility.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <compare>
#include <map>
#include <set>
#include <sstream>

#include "foundation/async/thread_check.h"
#include "foundation/log/log.h"

// X11 headers last: their macros (None, Bool, Status...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform {

namespace {

const foundation::Log kLog("hotkeys", "X11HotKeyFacility");

// Equal chords mark registrations that share one grab; the ordering lets unregisterAll collect the
// distinct chords in a std::set.
struct Chord {
  unsigned keycode = 0;
  unsigned modifiers = 0;
  auto operator<=>(const Chord&) const = default;
};

// For example, usage 0x06 gives XK_a + 2, which is XK_c, and 0x1F gives XK_2; a usage outside the
// handled ranges yields NoSymbol, which chordOf turns into HotKeyRefused.
KeySym keysymOf(PhysicalKey key) {
  const std::uint32_t u = key.usbHidUsage;
  if (u >= 0x04 && u <= 0x1D) return XK_a + (u - 0x04);
  if (u >= 0x1E && u <= 0x26) return XK_1 + (u - 0x1E);
  if (u == 0x27) return XK_0;
  if (u == 0x28) return XK_Return;
  if (u == 0x29) return XK_Escape;
  if (u == 0x2C) return XK_space;
  return NoSymbol;
}

// Errors of one connection are caught while a request batch is synced;
// errors of other connections go to whatever handler was there before.
struct ErrorTrap {
  // The state is static because Xlib takes a plain function pointer as handler, so only one trap
  // can be active at a time.
  static inline Display* display = nullptr;
  static inline int code = 0;
  static inline XErrorHandler previous = nullptr;

  static int handle(Display* d, XErrorEvent* e) {
    if (d == display) {
      // Only the first error of a batch is kept; later ones are swallowed.
      if (code == 0) code = e->error_code;
      return 0;
    }
    return previous ? previous(d, e) : 0;
  }

  explicit ErrorTrap(Display* d) {
    display = d;
    code = 0;
    previous = XSetErrorHandler(handle);
  }
  // Waits for the server's answers to everything sent so far.
  int sync() {
    // Passing False keeps queued events, so key events read during the sync stay in Xlib's queue,
    // and schedulePump picks them up.
    XSync(display, False);
    return code;
  }
  ~ErrorTrap() {
    XSetErrorHandler(previous);
    display = nullptr;
  }
};

}  // namespace

struct X11HotKeyFacility::Impl {
  struct Registration {
    HotKey hotKey;
    Chord chord;
    Handler handler;
  };

  Display* display = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  // Zero means no key is mapped to NumLock; super and alt keep their defaults until
  // readModifierMap finds the bits actually used.
  unsigned numLock = 0;
  unsigned super = Mod4Mask;
  unsigned alt = Mod1Mask;
  std::vector<Registration> registrations;  // in registration order
  std::set<unsigned> held;                  // keys down since their chord fired

  Impl() {
    display = XOpenDisplay(nullptr);
    // Without a display the object still works: isConnected is false, registerHotKey throws, and
    // the unregister calls find nothing to do.
    if (!display) {
      kLog.warning("No X display: global hotkeys are off");
      return;
    }
    Bool supported = False;
    // This asks the server not to send a release between auto-repeated presses; where the server
    // cannot, pump drops such pairs itself.
    XkbSetDetectableAutoRepeat(display, True, &supported);
    if (!supported) kLog.info("The X server cannot report auto-repeat; repeats are filtered");
    readModifierMap();
    notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this]() { pump(); });
  }

  ~Impl() {
    // The notifier goes before the display is closed, so it never watches a closed socket.
    notifier.reset();
    if (display) XCloseDisplay(display);
  }

  // NumLock, Super and Alt sit on whichever modifier bits the keyboard map gives them.
  void readModifierMap() {
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return;
    auto maskOf = [&](KeySym sym) -> unsigned {
      const KeyCode code = XKeysymToKeycode(display, sym);
      if (code == 0) return 0;
      for (int mod = 0; mod < 8; ++mod)
        for (int i = 0; i < map->max_keypermod; ++i)
          if (map->modifiermap[mod * map->max_keypermod + i] == code) return 1u << mod;
      return 0;
    };
    numLock = maskOf(XK_Num_Lock);
    // When neither Super key is on a modifier, Mod4Mask stays.
    if (unsigned m = maskOf(XK_Super_L) | maskOf(XK_Super_R)) super = m;
    if (unsigned m = maskOf(XK_Alt_L)) alt = m;
    XFreeModifiermap(map);
  }

  unsigned maskOf(const std::vector<HotKeyModifier>& modifiers) const {
    unsigned mask = 0;
    for (HotKeyModifier m : modifiers) {
      switch (m) {
        case HotKeyModifier::control:
          mask |= ControlMask;
          break;
        case HotKeyModifier::shift:
          mask |= ShiftMask;
          break;
        case HotKeyModifier::alt:
          mask |= alt;
          break;
        case HotKeyModifier::meta:
          mask |= super;
          break;
      }
    }
    return mask;
  }

  // The lock states a press may arrive with.
  std::vector<unsigned> lockVariants() const {
    // With NumLock on Mod2 the variants are 0, Lock, Mod2 and Lock|Mod2, so each chord is grabbed
    // four times; with no NumLock, or NumLock on the Lock bit, only twice.
    std::vector<unsigned> v{0, unsigned(LockMask)};
    if (numLock && numLock != LockMask) {
      v.push_back(numLock);
      v.push_back(LockMask | numLock);
    }
    return v;
  }

  int grab(const Chord& chord) {
    ErrorTrap trap(display);
    for (unsigned lock : lockVariants())
      XGrabKey(display, int(chord.keycode), chord.modifiers | lock, DefaultRootWindow(display),
               False, GrabModeAsync, GrabModeAsync);
    // Returns the first X error of the whole batch, or 0 when every grab was accepted.
    return trap.sync();
  }

  void ungrab(const Chord& chord) {
    ErrorTrap trap(display);
    for (unsigned lock : lockVariants())
      XUngrabKey(display, int(chord.keycode), chord.modifiers | lock, DefaultRootWindow(display));
    // Errors are trapped here so they do not reach the previous handler, and they are ignored.
    trap.sync();
  }

  bool inUse(const Chord& chord) const {
    return std::any_of(registrations.begin(), registrations.end(),
                       [&](const Registration& r) { return r.chord == chord; });
  }

  Chord chordOf(const HotKey& hotKey) const {
    const KeySym sym = keysymOf(hotKey.key);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      std::ostringstream text;
      text << "No key on this keyboard for the USB HID usage 0x" << std::hex
           << hotKey.key.usbHidUsage;
      throw HotKeyRefused(text.str());
    }
    return Chord{code, maskOf(hotKey.modifiers)};
  }

  // Reads what Xlib has queued; syncs leave events behind that the socket
  // will not announce again.
  void schedulePump() {
    if (notifier) QTimer::singleShot(0, notifier.get(), [this]() { pump(); });
  }

  void pump() {
    while (display && XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == KeyRelease) {
        // Without detectable auto-repeat a repeat is a release and a press
        // with the same time: drop both.
        if (XEventsQueued(display, QueuedAfterReading)) {
          XEvent next;
          XPeekEvent(display, &next);
          if (next.type == KeyPress && next.xkey.keycode == e.xkey.keycode &&
              next.xkey.time == e.xkey.time) {
            XNextEvent(display, &next);
            continue;
          }
        }
        held.erase(e.xkey.keycode);
      } else if (e.type == KeyPress) {
        // A press of a keycode already in held is a repeat and fires nothing; the keycode leaves
        // held only on a real release.
        if (!held.insert(e.xkey.keycode).second) continue;
        const unsigned relevant =
            ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
        // Lock bits are stripped so that any lock variant matches. For example, state Control|Mod2
        // with NumLock on Mod2 gives Chord{keycode, ControlMask}.
        const Chord chord{e.xkey.keycode, e.xkey.state & relevant & ~(LockMask | numLock)};
        fire(chord);
      }
    }
  }

  void fire(const Chord& chord) {
    // A handler may register or unregister: work on a copy.
    std::vector<Registration> hits;
    for (const Registration& r : registrations)
      if (r.chord == chord) hits.push_back(r);
    for (const Registration& r : hits) {
      // Matching by identifier means a registration removed by an earlier handler in this loop
      // does not fire.
      const bool stillThere = std::any_of(
          registrations.begin(), registrations.end(),
          [&](const Registration& x) { return x.hotKey.identifier == r.hotKey.identifier; });
      if (stillThere) r.handler(r.hotKey);
    }
  }
};

X11HotKeyFacility::X11HotKeyFacility() : impl_(std::make_unique<Impl>()) {}

X11HotKeyFacility::~X11HotKeyFacility() = default;

bool X11HotKeyFacility::isConnected() const { return impl_->display != nullptr; }

QCoro::Task<void> X11HotKeyFacility::registerHotKey(HotKey hotKey, Handler keyDown) {
  foundation::assertOnUiThread("X11HotKeyFacility::registerHotKey");
  if (!impl_->display) throw HotKeyRefused("No X display for global hotkeys");
  // chordOf may throw before anything has changed.
  const Chord chord = impl_->chordOf(hotKey);
  // The same identifier again replaces its earlier registration.
  auto unregistering = unregister(hotKey);
  co_await std::move(unregistering);
  // Shared combinations are grabbed once, by their first registration.
  if (!impl_->inUse(chord)) {
    if (const int code = impl_->grab(chord)) {
      // Removes whichever lock variants were grabbed before the error, so no partial grab stays
      // behind.
      impl_->ungrab(chord);
      // The syncs may have queued events that the socket will not announce again.
      impl_->schedulePump();
      char text[128] = {};
      XGetErrorText(impl_->display, code, text, sizeof text);
      throw HotKeyRefused("The X server refused the key combination (" + std::string(text) +
                          "): another program holds it");
    }
  }
  // The registration is added even when no grab was made, because an earlier registration already
  // holds that chord.
  impl_->registrations.push_back({std::move(hotKey), chord, std::move(keyDown)});
  impl_->schedulePump();
  co_return;
}

QCoro::Task<void> X11HotKeyFacility::unregister(HotKey hotKey) {
  foundation::assertOnUiThread("X11HotKeyFacility::unregister");
  auto& regs = impl_->registrations;
  auto it = std::find_if(regs.begin(), regs.end(), [&](const Impl::Registration& r) {
    return r.hotKey.identifier == hotKey.identifier;
  });
  if (it == regs.end()) co_return;
  const Chord chord = it->chord;
  regs.erase(it);
  // The grab is released only when no other registration uses the same chord.
  if (!impl_->inUse(chord)) impl_->ungrab(chord);
  impl_->schedulePump();
}

QCoro::Task<void> X11HotKeyFacility::unregisterAll() {
  foundation::assertOnUiThread("X11HotKeyFacility::unregisterAll");
  std::set<Chord> chords;
  for (const auto& r : impl_->registrations) chords.insert(r.chord);
  impl_->registrations.clear();
  for (const Chord& c : chords) impl_->ungrab(c);
  // Releases of ungrabbed keys no longer arrive, so stale entries would block the next press of
  // those keys.
  impl_->held.clear();
  if (impl_->display) impl_->schedulePump();
  co_return;
}

}  // namespace platform
