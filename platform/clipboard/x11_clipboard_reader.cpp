#include "platform/clipboard/x11_clipboard_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "foundation/async/completion.h"
#include "foundation/async/thread_check.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace platform {

namespace {

const foundation::Log kLog("clipboard", "X11ClipboardReader");
using Clock = std::chrono::steady_clock;

template <typename T>
using Owned = std::unique_ptr<T, decltype(&std::free)>;

}  // namespace

// The reader thread's own connection; used by that thread only.
struct X11ClipboardReader::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_atom_t clipboard = 0, targets = 0, incr = 0;
  uint8_t xfixesEvent = 0;
  xcb_timestamp_t ownerTime = XCB_CURRENT_TIME;
  // The ownership that last did not answer: asked no more, so one silent
  // owner costs one change and one log line however often it is read.
  bool silentKnown = false;
  xcb_window_t silentOwner = XCB_NONE;
  xcb_timestamp_t silentTime = XCB_CURRENT_TIME;
  std::function<void()> onChange;
  static constexpr std::size_t kMaxAtomNames = 4096;
  std::unordered_map<xcb_atom_t, std::string> atomNames;
  // Each transfer has a property of its own. An owner may go on writing into
  // the property of a transfer given up (each chunk answers our deletion of
  // the last): those chunks are deleted unread until the owner ends, so they
  // never reach a later transfer and the owner is not left waiting.
  struct Abandoned {
    xcb_atom_t property;
    Clock::time_point lastChunk;
  };
  // An owner silent this long has given the transfer up too.
  static constexpr std::chrono::seconds kAbandonedFor{60};
  std::vector<xcb_atom_t> freeProperties;
  std::vector<Abandoned> abandoned;
  unsigned propertiesMade = 0;

  ~Connection() {
    if (c) xcb_disconnect(c);
  }

  xcb_atom_t atom(const char* name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }

  // The names of the atoms. An atom's name never changes while the server
  // runs, so each is asked once; those not known yet are asked together.
  std::vector<std::string> namesOf(const xcb_atom_t* atoms, std::size_t count) {
    if (atomNames.size() > kMaxAtomNames) atomNames.clear();
    std::vector<std::optional<xcb_get_atom_name_cookie_t>> asked(count);
    for (std::size_t i = 0; i < count; ++i)
      if (!atomNames.contains(atoms[i])) asked[i] = xcb_get_atom_name(c, atoms[i]);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
      if (!asked[i]) {
        names.push_back(atomNames.at(atoms[i]));
        continue;
      }
      Owned<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, *asked[i], nullptr),
                                             &std::free);
      if (!reply) {
        names.emplace_back();
        continue;
      }
      names.emplace_back(xcb_get_atom_name_name(reply.get()),
                         std::size_t(xcb_get_atom_name_name_length(reply.get())));
      atomNames.emplace(atoms[i], names.back());
    }
    return names;
  }

  void open() {
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c))
      throw foundation::Exception("Cannot open the X display for the clipboard");
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && roots.rem; ++i) xcb_screen_next(&roots);
    const xcb_window_t root = roots.data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present) throw foundation::Exception("The X server has no XFixes");
    xfixesEvent = ext->first_event;
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    clipboard = atom("CLIPBOARD");
    targets = atom("TARGETS");
    incr = atom("INCR");
    xcb_xfixes_select_selection_input(c, window, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    if (xcb_connection_has_error(c)) throw foundation::Exception("The clipboard connection failed");
  }

  // Owner changes are told at once, whatever else the thread waits for.
  // Returns the event when it is not one of those.
  Owned<xcb_generic_event_t> screen(Owned<xcb_generic_event_t> e) {
    // Errors of this connection come here, not to the process's Xlib handler.
    if (e && e->response_type == 0) {
      const auto* error = reinterpret_cast<const xcb_generic_error_t*>(e.get());
      kLog.warning("X error " + std::to_string(int(error->error_code)) + " on request " +
                   std::to_string(int(error->major_code)) + " while reading the clipboard");
      return {nullptr, &std::free};
    }
    if (e && (e->response_type & 0x7f) == xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
      auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e.get());
      // A read made before this owner's notice arrived knew no time for it.
      if (silentKnown && silentTime == XCB_CURRENT_TIME && n->owner == silentOwner)
        silentTime = n->selection_timestamp;
      ownerTime = n->selection_timestamp;
      onChange();
      return {nullptr, &std::free};
    }
    if (e && (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
      auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e.get());
      auto it = std::find_if(abandoned.begin(), abandoned.end(),
                             [&](const Abandoned& a) { return a.property == p->atom; });
      if (p->window == window && it != abandoned.end()) {
        if (p->state == XCB_PROPERTY_NEW_VALUE) drain(it);
        return {nullptr, &std::free};
      }
    }
    return e;
  }

  // A chunk written into an abandoned property: deleted unread, which asks
  // the owner for the next; the empty chunk that ends the transfer frees it.
  void drain(std::vector<Abandoned>::iterator it) {
    const xcb_atom_t property = it->property;
    Owned<xcb_get_property_reply_t> size(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr),
        &std::free);
    // Gone already: what this event told of was deleted with an earlier one.
    if (!size || size->type == XCB_ATOM_NONE) return;
    xcb_delete_property(c, window, property);
    xcb_flush(c);
    if (size->bytes_after == 0) {
      abandoned.erase(it);
      freeProperties.push_back(property);
    } else {
      it->lastChunk = Clock::now();
    }
  }

  // A property for a new transfer: one no owner writes into any more.
  xcb_atom_t transferProperty() {
    const auto now = Clock::now();
    std::erase_if(abandoned, [&](const Abandoned& a) {
      if (now - a.lastChunk < kAbandonedFor) return false;
      freeProperties.push_back(a.property);
      return true;
    });
    if (!freeProperties.empty()) {
      const xcb_atom_t property = freeProperties.back();
      freeProperties.pop_back();
      return property;
    }
    return atom(("_TARVOLT_CLIPBOARD_" + std::to_string(propertiesMade++)).c_str());
  }

  // The transfer is over: ended, its property is ready for the next one; given
  // up, whatever the owner still writes into it is drained (holding: a chunk
  // the owner waits to see deleted is in it now).
  void release(xcb_atom_t property, bool ended, bool holding = false) {
    if (ended) {
      freeProperties.push_back(property);
      return;
    }
    abandoned.push_back({property, Clock::now()});
    if (holding) {
      xcb_delete_property(c, window, property);
      xcb_flush(c);
    }
  }

  // Waits for the first event matching until the deadline; other events are
  // screened and dropped. Nothing when the deadline passes or the link breaks.
  template <typename Match>
  Owned<xcb_generic_event_t> waitFor(Match match, Clock::time_point deadline) {
    for (;;) {
      // Every queued event is looked at before waiting: one screened away may
      // have others read from the socket with it, which poll() cannot see.
      while (xcb_generic_event_t* next = xcb_poll_for_event(c))
        if (auto e = screen(Owned<xcb_generic_event_t>(next, &std::free)); e && match(e.get()))
          return e;
      if (xcb_connection_has_error(c)) return {nullptr, &std::free};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return {nullptr, &std::free};
      pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&p, 1, int(left));
    }
  }

  // The whole property, deleted once read (for INCR, the request for the
  // next chunk); nothing on failure, and nothing with tooLarge set past the
  // limit, the property then left as it is.
  template <typename Buffer>
  std::optional<std::pair<xcb_atom_t, Buffer>> takeProperty(xcb_atom_t property, std::size_t limit,
                                                            bool& tooLarge) {
    Buffer bytes;
    xcb_atom_t type = XCB_ATOM_NONE;
    uint32_t offset = 0;  // in 32-bit units
    for (;;) {
      auto cookie =
          xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, 1u << 20);
      Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
      if (!reply) return std::nullopt;
      type = reply->type;
      const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
      const int length = xcb_get_property_value_length(reply.get());
      if (bytes.size() + std::size_t(length) + reply->bytes_after > limit) {
        tooLarge = true;
        return std::nullopt;
      }
      appendTo(bytes, data, std::size_t(length));
      if (reply->bytes_after == 0) break;
      offset += uint32_t(length / 4);
    }
    xcb_delete_property(c, window, property);
    xcb_flush(c);
    return std::make_pair(type, std::move(bytes));
  }

  static void appendTo(foundation::Bytes& to, const uint8_t* data, std::size_t size) {
    to.insert(to.end(), data, data + size);
  }
  static void appendTo(std::string& to, const uint8_t* data, std::size_t size) {
    to.append(reinterpret_cast<const char*>(data), size);
  }

  // Asks the owner for one target. Nothing when it refuses, does not answer
  // within the limit (timedOut), or sends more than the bound (tooLarge). A text
  // target is received as text (Buffer std::string): a text of megabytes is not copied again.
  template <typename Buffer = foundation::Bytes>
  std::optional<Buffer> convert(xcb_atom_t target, bool& timedOut, bool& tooLarge) {
    const xcb_timestamp_t time = ownerTime;
    const xcb_atom_t property = transferProperty();
    xcb_delete_property(c, window, property);
    xcb_convert_selection(c, window, clipboard, target, property, time);
    xcb_flush(c);
    auto notified = waitFor(
        [&](xcb_generic_event_t* e) {
          if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
          auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
          // A late answer to an earlier request carries its own target, time
          // or property.
          return n->requestor == window && n->target == target && n->time == time &&
                 (n->property == property || n->property == XCB_ATOM_NONE);
        },
        Clock::now() + kRequestLimit);
    if (!notified) {
      timedOut = true;
      release(property, false);
      return std::nullopt;
    }
    if (reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property ==
        XCB_ATOM_NONE) {
      release(property, true);
      return std::nullopt;
    }
    auto first = takeProperty<Buffer>(property, kMaxTransfer, tooLarge);
    if (!first) {
      release(property, false, true);
      return std::nullopt;
    }
    if (first->first != incr) {
      release(property, true);
      return std::move(first->second);
    }
    // The owner tells a lower bound of the size: past the bound, nothing is read.
    // Room for that size is made once, so chunks of a large transfer are not moved again.
    uint32_t atLeast = 0;
    if (first->second.size() >= 4) {
      std::memcpy(&atLeast, first->second.data(), 4);
      if (atLeast > kMaxTransfer) {
        tooLarge = true;
        release(property, false);
        return std::nullopt;
      }
    }
    auto all = receiveIncrementally<Buffer>(property, atLeast, timedOut, tooLarge);
    release(property, all.has_value(), tooLarge);
    return all;
  }

  // INCR: the owner writes chunk after chunk, each after we delete the last;
  // an empty chunk ends the transfer.
  template <typename Buffer>
  std::optional<Buffer> receiveIncrementally(xcb_atom_t property, std::size_t expected,
                                             bool& timedOut, bool& tooLarge) {
    Buffer all;
    all.reserve(expected);
    for (;;) {
      auto e = waitFor(
          [&](xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
          },
          Clock::now() + kRequestLimit);
      if (!e) {
        timedOut = true;
        return std::nullopt;
      }
      auto chunk = takeProperty<Buffer>(property, kMaxTransfer - all.size(), tooLarge);
      if (!chunk) return std::nullopt;
      if (chunk->second.empty()) return all;
      all.insert(all.end(), chunk->second.begin(), chunk->second.end());
    }
  }

  xcb_window_t currentOwner() {
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr),
        &std::free);
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
  }

  ClipboardSnapshot readNow() {
    ClipboardSnapshot snapshot;
    const xcb_window_t owner = currentOwner();
    const xcb_timestamp_t ownedSince = ownerTime;
    if (silentKnown && owner == silentOwner && ownerTime == silentTime) return snapshot;
    bool timedOut = false;
    bool tooLarge = false;
    auto offered = convert(targets, timedOut, tooLarge);
    if (offered) {
      const auto* atoms = reinterpret_cast<const xcb_atom_t*>(offered->data());
      const std::size_t count = offered->size() / sizeof(xcb_atom_t);
      const std::vector<std::string> names = namesOf(atoms, count);
      // The targets chosen are among those offered: their atoms are at hand.
      auto atomOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < count; ++i)
          if (names[i] == name) return atoms[i];
        return atom(name.c_str());
      };
      for (const ClipboardTarget& t : targetsToRead(names)) {
        tooLarge = false;
        const auto take = [&](auto&& received) {
          if (timedOut) return;
          if (tooLarge)
            kLog.warning("The copied " + t.name + " exceeds " + std::to_string(kMaxTransfer >> 20) +
                         " MB; it is skipped");
          if (received) decodeTarget(t, std::move(*received), snapshot);
        };
        if (isTextKind(t))
          take(convert<std::string>(atomOf(t.name), timedOut, tooLarge));
        else
          take(convert(atomOf(t.name), timedOut, tooLarge));
        if (timedOut) break;
        if (!snapshot.filePaths.empty() || snapshot.image || snapshot.html || snapshot.text) break;
      }
    }
    if (timedOut) {
      silentKnown = true;
      // With no owner at the start the request went to one that took over
      // meanwhile: no owner would have refused at once.
      silentOwner = owner != XCB_NONE ? owner : currentOwner();
      silentTime = ownerTime;
      kLog.warning("The clipboard owner did not answer within " +
                   std::to_string(kRequestLimit.count()) + " ms; this change is skipped");
    }
    // An owner that took over during the read answers what was asked of the
    // one before (another's TARGETS, its text as an image): nothing is taken,
    // and its own change brings the next read.
    if (ownerTime != ownedSince) return {};
    return snapshot;
  }
};

X11ClipboardReader::X11ClipboardReader() : x_(std::make_unique<Connection>()) {
  x_->open();
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) throw foundation::Exception("Cannot create the clipboard reader's wake-up");
  x_->onChange = [this]() {
    QMetaObject::invokeMethod(
        this, [this]() { Q_EMIT changed(); }, Qt::QueuedConnection);
  };
  thread_ = std::thread([this]() { run(); });
}

X11ClipboardReader::~X11ClipboardReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  if (wakeFd_ >= 0) close(wakeFd_);
}

void X11ClipboardReader::wake() {
  const uint64_t one = 1;
  [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
}

QCoro::Task<ClipboardSnapshot> X11ClipboardReader::read() {
  foundation::assertOnUiThread("X11ClipboardReader::read");
  // Inline, behind a queued call on the reader: a reply still queued when the
  // reader is destroyed is dropped with it.
  auto pending = std::make_shared<foundation::InlineCompletion<ClipboardSnapshot>>();
  {
    std::lock_guard lock(mutex_);
    requests_.push_back([this, pending](ClipboardSnapshot snapshot) {
      QMetaObject::invokeMethod(
          this,
          [pending, snapshot = std::move(snapshot)]() mutable {
            pending->complete(std::move(snapshot));
          },
          Qt::QueuedConnection);
    });
  }
  wake();
  ClipboardSnapshot snapshot = co_await *pending;
  co_return snapshot;
}

void X11ClipboardReader::run() {
  for (;;) {
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!requests_.empty()) {
        reply = std::move(requests_.front());
        requests_.pop_front();
      }
    }
    if (reply) {
      reply(x_->readNow());
      continue;
    }
    // Idle: owner changes, or a new request. All that is queued is screened
    // first, as in waitFor.
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_->c))
      x_->screen(Owned<xcb_generic_event_t>(e, &std::free));
    if (xcb_connection_has_error(x_->c)) {
      kLog.warning("The clipboard connection to the X server broke; capture stops");
      std::unique_lock lock(mutex_);
      // Reads still answer, with nothing, until the reader goes.
      while (!stopping_) {
        while (!requests_.empty()) {
          auto r = std::move(requests_.front());
          requests_.pop_front();
          lock.unlock();
          r({});
          lock.lock();
        }
        lock.unlock();
        pollfd p{wakeFd_, POLLIN, 0};
        poll(&p, 1, -1);
        uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(wakeFd_, &count, sizeof count);
        lock.lock();
      }
      return;
    }
    pollfd fds[2] = {{xcb_get_file_descriptor(x_->c), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    poll(fds, 2, -1);
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] auto n = ::read(wakeFd_, &count, sizeof count);
    }
  }
}

}  // namespace platform
