/*
 * Chooses which clipboard targets to ask an owner for and turns the bytes received into a
 * ClipboardSnapshot. targetsToRead orders at most one target per kind from the offered names. The
 * caller fetches them in that order and passes each to decodeTarget, stopping once the snapshot
 * holds a kind. decodeTarget dispatches by kind: file lists go through pathsOfUriList and
 * fileLinkOf, non-PNG images through imageAsPng, and text and HTML through textOf. The two
 * decodeTarget overloads hand off to each other, so each kind is decoded whichever buffer its
 * transfer used.
 */
#include "platform/clipboard/clipboard_targets.h"

#include <unistd.h>
#include <QBuffer>
#include <QString>
#include <algorithm>
#include <cctype>
#include <string_view>

#include "foundation/log/log.h"
#include "foundation/text/utf8.h"
#include "platform/image/bounded_image.h"

namespace platform {

namespace {

const foundation::Log kLog("clipboard", "ClipboardTargets");

bool offers(const std::vector<std::string>& offered, const std::string& name) {
  return std::find(offered.begin(), offered.end(), name) != offered.end();
}

// Text types by preference; "STRING" is Latin-1 by definition.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                        "STRING"};

// std::equal with both ends returns false on differing lengths, so "file" never matches "files";
// bytes go through unsigned char to keep std::tolower defined for bytes above 127.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool isThisMachine(std::string_view host) {
  if (host.empty() || sameIgnoringCase(host, "localhost")) return true;
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 && sameIgnoringCase(host, name);
}

// Returns -1 for a character that is no hex digit, so callers test the sign instead of a separate
// flag.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "file:" link as the local path it names, byte for byte; why it names
// none when it is not taken.
struct FileLink {
  std::string path;
  // Null when path holds the link's path; otherwise a fixed reason text and an empty path.
  const char* skipped = nullptr;
};

// Nothing for a link of another scheme.
std::optional<FileLink> fileLinkOf(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || !sameIgnoringCase(uri.substr(0, colon), "file"))
    return std::nullopt;
  std::string_view rest = uri.substr(colon + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return FileLink{{}, "no path"};
    if (!isThisMachine(rest.substr(0, slash))) return FileLink{{}, "another host"};
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return FileLink{{}, "no absolute path"};
  // A name holding "?" or "#" comes escaped; unescaped they would be cut off.
  if (rest.find_first_of("?#") != std::string_view::npos)
    return FileLink{{}, "a query or fragment"};
  std::string path;
  path.reserve(rest.size());
  // Each "%XY" becomes one byte, so "/a%20b" gives "/a b". high is read only when two characters
  // follow the percent, and low only when high is a digit. As a result "/a%2" and "/a%g0" are
  // malformed rather than read past the end.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      const int high = i + 2 < rest.size() ? hexDigit(rest[i + 1]) : -1;
      const int low = high >= 0 ? hexDigit(rest[i + 2]) : -1;
      if (low < 0) return FileLink{{}, "a malformed escape"};
      c = char(high * 16 + low);
      i += 2;
    }
    // Checked after unescaping, so "%00" is refused as well.
    if (c == '\0') return FileLink{{}, "a NUL in its path"};
    path.push_back(c);
  }
  // Paths go on as text; bytes that are not UTF-8 could not come back as the same path.
  if (!foundation::utf8::isValid(path)) return FileLink{{}, "a path that is not UTF-8"};
  return FileLink{std::move(path)};
}

// The UTF-8 of a text or HTML target.
std::string textOf(const ClipboardTarget& target, std::string text) {
  // Latin-1 maps each byte to one character, so any bytes are accepted without a UTF-8 check.
  if (target.name == "STRING")
    return QString::fromLatin1(text.data(), int(text.size())).toStdString();
  if (!foundation::utf8::isValid(text)) {
    kLog.warning("The copied text (" + target.name + ", " + std::to_string(text.size()) +
                 " bytes) is not valid UTF-8; its invalid bytes are kept as U+FFFD");
    // Qt's decoder replaces each invalid sequence with U+FFFD. Only the target name and size were
    // logged, never the content.
    text = QString::fromUtf8(text.data(), int(text.size())).toStdString();
  }
  return text;
}

}  // namespace

std::optional<foundation::Bytes> imageAsPng(const std::string& type,
                                            const foundation::Bytes& bytes) {
  // fromRawData wraps the bytes without copying; bytes outlive raw, which ends with this function.
  const QByteArray raw =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
  const BoundedImage image = platform::readImage({raw, {}});
  const std::string what =
      "The copied image (" + type + ", " + std::to_string(bytes.size()) + " bytes)";
  // Tested before decoded(), so an image over the budget gets its own log line with its dimensions
  // instead of the undecodable one.
  if (image.tooLarge()) {
    kLog.warning(what + " is " + std::to_string(image.size.width()) + " x " +
                 std::to_string(image.size.height()) +
                 " pixels, more than one decoding may hold; it is skipped");
    return std::nullopt;
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Covers both an image readImage could not decode and a failed PNG encode into the in-memory
  // buffer.
  if (!image.decoded() || !image.image.save(&buffer, "PNG")) {
    kLog.warning(what + " cannot be decoded; it is skipped");
    return std::nullopt;
  }
  return foundation::Bytes(png.begin(), png.end());
}

std::optional<std::string> pngDamage(const foundation::Bytes& bytes) {
  // The chunk walk works like this: a chunk at offset 8 whose length field is 8 spans 12 framing
  // bytes plus 8 data bytes, so the next one starts at 28.
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
    return "it has no PNG signature";
  // Each chunk: length (4, big-endian), type (4), data, CRC (4); IEND ends the image.
  std::size_t at = 8;
  while (at < bytes.size()) {
    // Fewer than 12 bytes cannot hold even an empty chunk's length, type and CRC.
    if (bytes.size() - at < 12) return "it ends inside a chunk";
    // The first byte is widened to 64 bits before its shift, so a value of 0x80 or more does not
    // overflow int.
    const std::uint64_t length = (std::uint64_t(bytes[at]) << 24) | (bytes[at + 1] << 16) |
                                 (bytes[at + 2] << 8) | bytes[at + 3];
    const bool end = std::equal(bytes.begin() + std::ptrdiff_t(at + 4),
                                bytes.begin() + std::ptrdiff_t(at + 8), "IEND");
    // At least 12 bytes remain here, so the subtraction cannot wrap. A huge declared length
    // reports truncation instead of moving at past the end.
    if (length > bytes.size() - at - 12) return "it ends inside a chunk";
    // IEND is accepted only once its own length fits. Bytes after it are not looked at.
    if (end) return std::nullopt;
    at += 12 + std::size_t(length);
  }
  return "it ends before its end chunk";
}

// For example, offered {"TARGETS", "image/jpeg", "STRING", "text/html"} gives image/jpeg as image
// and STRING as text. HTML is left out because a text type is offered.
std::vector<ClipboardTarget> targetsToRead(const std::vector<std::string>& offered) {
  std::vector<ClipboardTarget> out;
  if (offers(offered, "text/uri-list")) out.push_back({"text/uri-list", ClipboardKind::files});
  if (offers(offered, "image/png")) {
    out.push_back({"image/png", ClipboardKind::image});
  } else {
    for (const std::string& t : offered)
      if (t.rfind("image/", 0) == 0) {
        out.push_back({t, ClipboardKind::image});
        break;
      }
  }
  // kTextTargets is searched in its own order, so the most preferred text type wins whatever order
  // the owner offers.
  const char* const* text = std::find_if(std::begin(kTextTargets), std::end(kTextTargets),
                                         [&](const char* t) { return offers(offered, t); });
  if (text == std::end(kTextTargets)) {
    if (offers(offered, "text/html")) out.push_back({"text/html", ClipboardKind::html});
  } else {
    out.push_back({*text, ClipboardKind::text});
  }
  return out;
}

std::vector<std::string> pathsOfUriList(const foundation::Bytes& bytes) {
  std::string_view list(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // GTK programs end the list with a NUL.
  while (!list.empty() && list.back() == '\0') list.remove_suffix(1);
  std::vector<std::string> paths;
  std::size_t skipped = 0;
  std::vector<std::string> why;
  // start <= size lets a last line without a newline be read. find's npos is clamped to size, and
  // start then passes size, which ends the loop.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find('\n', start), list.size());
    std::string_view line = list.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto link = fileLinkOf(line);
    if (link && !link->skipped) {
      paths.push_back(std::move(link->path));
      continue;
    }
    // An empty entry stands for each link that is not a local file, keeping the result in the
    // list's order.
    paths.emplace_back();
    if (!link) continue;  // another scheme: no file, nothing dropped
    ++skipped;
    // Each distinct reason appears once in the log line, however many links share it.
    if (std::find(why.begin(), why.end(), link->skipped) == why.end())
      why.emplace_back(link->skipped);
  }
  if (skipped > 0) {
    std::string reasons;
    for (const auto& w : why) reasons += (reasons.empty() ? "" : ", ") + w;
    kLog.warning("The copied file list holds " + std::to_string(skipped) +
                 (skipped == 1 ? " file link" : " file links") +
                 " naming no exact path on this machine (" + reasons + "); skipped");
  }
  return paths;
}

void decodeTarget(const ClipboardTarget& target, foundation::Bytes bytes, ClipboardSnapshot& out) {
  // Empty bytes leave the snapshot unfilled, so the caller goes on to the next target.
  if (bytes.empty()) return;
  switch (target.kind) {
    case ClipboardKind::files: {
      auto paths = pathsOfUriList(bytes);
      // A list whose entries are all empty leaves filePaths unset, so an image or text target can
      // still be tried.
      if (std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return !p.empty(); }))
        out.filePaths = std::move(paths);
      break;
    }
    case ClipboardKind::image:
      // PNG bytes are moved in as they came. Any other type is re-encoded, and imageAsPng's
      // nothing leaves image empty.
      if (target.name == "image/png")
        out.image = std::move(bytes);
      else
        out.image = imageAsPng(target.name, bytes);
      break;
    case ClipboardKind::html:
    case ClipboardKind::text:
      // Text kinds are copied into a string and decoded by the text overload.
      decodeTarget(target, std::string(bytes.begin(), bytes.end()), out);
      break;
  }
}

// A non-text kind is handed back to the bytes overload, so at most one hop between the overloads
// occurs: each passes on only the kinds the other handles.
void decodeTarget(const ClipboardTarget& target, std::string text, ClipboardSnapshot& out) {
  if (text.empty()) return;
  if (target.kind == ClipboardKind::html)
    out.html = textOf(target, std::move(text));
  else if (target.kind == ClipboardKind::text)
    out.text = textOf(target, std::move(text));
  else
    decodeTarget(target, foundation::Bytes(text.begin(), text.end()), out);
}

}  // namespace platform
