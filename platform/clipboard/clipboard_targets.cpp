#include "platform/clipboard/clipboard_targets.h"

#include <QBuffer>
#include <QImage>
#include <QString>
#include <QUrl>
#include <algorithm>

#include "foundation/text/utf8.h"

namespace platform {

namespace {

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
      if (target.name == "image/png")
        out.image = bytes;
      else
        out.image = asPng(bytes);
      break;
    case ClipboardKind::text: {
      const auto* data = reinterpret_cast<const char*>(bytes.data());
      std::string text(data, bytes.size());
      if (target.name == "STRING")
        text = QString::fromLatin1(data, int(bytes.size())).toStdString();
      else if (!foundation::utf8::isValid(text))
        text = QString::fromUtf8(data, int(bytes.size())).toStdString();
      out.text = std::move(text);
      break;
    }
  }
}

}  // namespace platform
