#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes/bytes.h"

namespace platform {

// What one read of the clipboard gave: at most one kind is filled, the first
// the capture rule takes (files, then an image, then HTML, then text).
struct ClipboardSnapshot {
  std::vector<std::string> filePaths;
  std::optional<foundation::Bytes> image;  // PNG
  std::optional<std::string> html;         // UTF-8
  std::optional<std::string> text;         // UTF-8
};

enum class ClipboardKind { files, image, html, text };

struct ClipboardTarget {
  std::string name;
  ClipboardKind kind;
};

// The targets worth asking for, in the capture rule's order, one per kind:
// "text/uri-list"; "image/png" (kept byte for byte) or else another image
// type; "text/html" only when no text type is offered (a rich copy is kept as
// its text); the best text type. Usually only the first is ever asked for.
std::vector<ClipboardTarget> targetsToRead(const std::vector<std::string>& offered);

// Turns the bytes of a target into the snapshot's kind; a kind that yields
// nothing (a list of non-local links, an undecodable image, empty text)
// leaves the snapshot empty so the next target can be tried. What is changed
// or skipped on the way (invalid UTF-8 replaced, an image that cannot be
// decoded or is too large to) is said in one log line, never with the content. The bytes are
// taken over: a PNG of megabytes is not copied.
void decodeTarget(const ClipboardTarget& target, foundation::Bytes bytes, ClipboardSnapshot& out);
// The same for a text or HTML target received as text: valid UTF-8 is kept as it came, without a
// copy.
void decodeTarget(const ClipboardTarget& target, std::string text, ClipboardSnapshot& out);

// Whether a target's bytes become text (its transfer can then be received as text).
inline bool isTextKind(const ClipboardTarget& target) {
  return target.kind == ClipboardKind::text || target.kind == ClipboardKind::html;
}

// Another kind of image (its MIME type) as PNG, decoded within the decoding budget
// (platform::readImage); nothing, said in one log line without the content, for one that
// cannot be decoded or is too large.
std::optional<foundation::Bytes> imageAsPng(const std::string& type,
                                            const foundation::Bytes& bytes);

// Why the bytes are not a complete PNG (no signature, cut off inside a chunk,
// no end chunk); nothing for one that is. Checks the chunk structure only,
// without decompressing.
std::optional<std::string> pngDamage(const foundation::Bytes& bytes);

// Local paths of a "text/uri-list" (lines ended by CRLF or LF, "#" lines are
// comments, trailing NULs dropped). Entries that are no file of this machine,
// or whose path a text cannot hold exactly (a NUL, bytes that are not UTF-8),
// are empty texts; the file links among them are said in one log line.
std::vector<std::string> pathsOfUriList(const foundation::Bytes& bytes);

}  // namespace platform
