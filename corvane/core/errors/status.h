#pragma once

#include <string>

namespace corvane {

// Where an asynchronous operation held in a state stands.
enum class Status { initial, loading, success, error };

// "initial", "loading", ...
std::string statusName(Status status);
// "Status.initial", ...
std::string toString(Status status);

}  // namespace corvane
