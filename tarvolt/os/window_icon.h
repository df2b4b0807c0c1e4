#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvolt {

// The largest image of a _NET_WM_ICON value (width, height, then
// width * height ARGB pixels, repeated). Images are taken up to 4096 pixels a
// side; reading stops at the first entry that is empty, too large or runs
// past the data, keeping the best image before it.
std::optional<QImage> largestNetWmIcon(const std::uint32_t* data, std::size_t count);

// An SVG icon file drawn at the size, or nothing when it cannot be read. Its text is laid out
// from a font given in points: the renderer sizes text from the painter's font, and the
// application's own font is given in pixels, which makes such text vanish.
std::optional<QImage> svgImage(const QString& path, QSize size);

// Standard Base64 of the image as PNG, no line breaks; nothing when it
// cannot be encoded.
std::optional<std::string> pngBase64(const QImage& image);

}  // namespace tarvolt
