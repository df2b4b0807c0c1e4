#pragma once

#include <QUrl>
#include <optional>
#include <string>

namespace sdk {

// A crash-report project's address: "https://<public key>@<host>/<project id>". A value: any
// thread.
struct Dsn {
  std::string text;  // as given, for the envelope header; never logged
  std::string publicKey;
  QUrl base;  // scheme, host, port and any path before the project id
  std::string projectId;

  // Nothing for a text that is not a usable address (HTTPS, or HTTP on the loopback).
  static std::optional<Dsn> parse(const std::string& text);

  // "<base>/api/<project id>/envelope/".
  QUrl envelopeUrl() const;
};

}  // namespace sdk
