#include "platform/clipboard/clipboard_targets.h"

#include <QBuffer>
#include <QImage>
#include <QString>
#include <QUrl>
#include <algorithm>

#include "foundation/log/log.h"
#include "foundation/text/utf8.h"

namespace platform {

namespace {

const foundation::Log kLog("clipboard", "ClipboardTargets");

bool offers(const std::vector<std::string>& offered, const std::string& name) {
  return std::find(offered.begin(), offered.end(), name) != offered.end();
}

// Text types by preference; "STRING" is Latin-1 by definition.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                        "STRING"};

std::optional<foundation::Bytes> asPng(const foundation::Bytes& bytes) {
  QImage image;
  if (!image.loadFromData(bytes.data(), int(bytes.size()))) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return foundation::Bytes(png.begin(), png.end());
}

}  // namespace

std::optional<std::string> pngDamage(const foundation::Bytes& bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
    return "it has no PNG signature";
  // Each chunk: length (4, big-endian), type (4), data, CRC (4); IEND ends the image.
  std::size_t at = 8;
  while (at < bytes.size()) {
    if (bytes.size() - at < 12) return "it ends inside a chunk";
    const std::uint64_t length = (std::uint64_t(bytes[at]) << 24) | (bytes[at + 1] << 16) |
                                 (bytes[at + 2] << 8) | bytes[at + 3];
    const bool end = std::equal(bytes.begin() + std::ptrdiff_t(at + 4),
                                bytes.begin() + std::ptrdiff_t(at + 8), "IEND");
    if (length > bytes.size() - at - 12) return "it ends inside a chunk";
    if (end) return std::nullopt;
    at += 12 + std::size_t(length);
  }
  return "it ends before its end chunk";
}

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
  for (const char* t : kTextTargets)
    if (offers(offered, t)) {
      out.push_back({t, ClipboardKind::text});
      break;
    }
  return out;
}

std::vector<std::string> pathsOfUriList(const foundation::Bytes& bytes) {
  std::vector<std::string> paths;
  const QString list =
      QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
  for (QString line : list.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QUrl url(line);
    paths.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : std::string());
  }
  return paths;
}

void decodeTarget(const ClipboardTarget& target, const foundation::Bytes& bytes,
                  ClipboardSnapshot& out) {
  if (bytes.empty()) return;
  switch (target.kind) {
    case ClipboardKind::files: {
      auto paths = pathsOfUriList(bytes);
      if (std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return !p.empty(); }))
        out.filePaths = std::move(paths);
      break;
    }
    case ClipboardKind::image:
      if (target.name == "image/png") {
        out.image = bytes;
      } else {
        out.image = asPng(bytes);
        if (!out.image)
          kLog.warning("The copied image (" + target.name + ", " + std::to_string(bytes.size()) +
                       " bytes) cannot be decoded; it is skipped");
      }
      break;
    case ClipboardKind::text: {
      const auto* data = reinterpret_cast<const char*>(bytes.data());
      std::string text(data, bytes.size());
      if (target.name == "STRING") {
        text = QString::fromLatin1(data, int(bytes.size())).toStdString();
      } else if (!foundation::utf8::isValid(text)) {
        text = QString::fromUtf8(data, int(bytes.size())).toStdString();
        kLog.warning("The copied text (" + target.name + ", " + std::to_string(bytes.size()) +
                     " bytes) is not valid UTF-8; its invalid bytes are kept as U+FFFD");
      }
      out.text = std::move(text);
      break;
    }
  }
}

}  // namespace platform
