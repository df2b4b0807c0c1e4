#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace corvane {

// One listener of a feature's list: wraps the view below it (typically in a
// SafeBlocListener) and returns the wrapper.
using SideEffectListener = std::function<QWidget*(QWidget* child)>;
using SideEffectList = std::vector<SideEffectListener>;

}  // namespace corvane
