#pragma once

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "corvane/core/widgets/mounted.h"
#include "engine/frame/frame.h"
#include "foundation/di/service_locator.h"
#include "foundation/stream/subscription.h"

namespace corvane {

// Runs a side effect for the state changes of a state holder, after the frame
// in which the state changed, and only while this view is still mounted: a
// view destroyed or taken out in the meantime swallows it. Each change gets
// its own callback with its own state, in order. UI thread only.
template <typename Holder,
          typename State = std::decay_t<decltype(std::declval<const Holder&>().state())>>
class SafeBlocListener : public QWidget {
 public:
  // Which changes to react to (previous, current); absent = every change.
  using ListenWhen = std::function<bool(const State& previous, const State& current)>;
  using Listener = std::function<void(QWidget* context, const State& state)>;

  SafeBlocListener(std::shared_ptr<Holder> holder, ListenWhen listenWhen, Listener listener,
                   QWidget* child, QWidget* parent = nullptr)
      : QWidget(parent),
        holder_(std::move(holder)),
        listenWhen_(std::move(listenWhen)),
        listener_(std::move(listener)),
        previous_(holder_->state()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    // One that only listens lies over its parent's corner: the clicks there are not its own.
    if (!child) setAttribute(Qt::WA_TransparentForMouseEvents);
    subscription_ = holder_->stream().listen([this](const State& s) { onState(s); });
  }

  // The holder provided above, that is the locator's.
  SafeBlocListener(ListenWhen listenWhen, Listener listener, QWidget* child,
                   QWidget* parent = nullptr)
      : SafeBlocListener(foundation::getIt().get<Holder>(), std::move(listenWhen),
                         std::move(listener), child, parent) {}

  ~SafeBlocListener() override { subscription_.cancel(); }

 private:
  void onState(const State& state) {
    const State previous = std::exchange(previous_, state);
    if (listenWhen_ && !listenWhen_(previous, state)) return;
    QPointer<QWidget> self(this);
    engine::Frame::instance().addPostFrameCallback([self, listener = listener_, state] {
      if (self && isMounted(self)) listener(self, state);
    });
  }

  std::shared_ptr<Holder> holder_;
  ListenWhen listenWhen_;
  Listener listener_;
  State previous_;
  foundation::Subscription subscription_;
};

}  // namespace corvane
