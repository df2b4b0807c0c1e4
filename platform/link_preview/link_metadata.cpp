/*
 * Reads a page's self-description from HTML parsed with gumbo. The element tree is walked
 * depth-first in document order, taking the text of the first HTML <title> and the content of each
 * og:* meta property into a map. The map then supplies the title, description, site name and
 * image; the page title is used only when og:title is missing or empty. The image URL is resolved
 * against the page and kept only when isWebUrl accepts it.
 */
#include "platform/link_preview/link_metadata.h"

#include <gumbo.h>

#include <memory>
#include <vector>

#include "platform/link_preview/web_link.h"

namespace platform {

namespace {

QString attribute(const GumboElement& element, const char* name) {
  const GumboAttribute* attr = gumbo_get_attribute(&element.attributes, name);
  return attr != nullptr ? QString::fromUtf8(attr->value) : QString();
}

// Joins only the element's direct text children and collapses their whitespace; text inside nested
// elements is skipped.
QString textOf(const GumboNode& node) {
  QString text;
  const GumboVector& children = node.v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
        child->type == GUMBO_NODE_CDATA)
      text += QString::fromUtf8(child->v.text.text);
  }
  return text.simplified();
}

}  // namespace

LinkMetadata parseLinkMetadata(const QByteArray& html, const QUrl& pageUrl) {
  LinkMetadata out;
  out.url = pageUrl;
  // The custom deleter frees the gumbo tree on every return path.
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> doc(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size())),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  QString title;
  // Depth-first without recursion: pages nest as deep as they like.
  std::vector<const GumboNode*> pending{doc->root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& element = node->v.element;
    // An <svg> or MathML <title> names a drawing, not the page.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) continue;
    if (element.tag == GUMBO_TAG_TITLE && title.isEmpty()) title = textOf(*node);
    if (element.tag == GUMBO_TAG_META) {
      QString property = attribute(element, "property");
      // Uses property first and name as the fallback; the key is lowercased, so "OG:Title" is
      // stored as "og:title".
      if (property.isEmpty()) property = attribute(element, "name");
      property = property.trimmed().toLower();
      if (property.startsWith(QLatin1String("og:"))) {
        // emplace leaves an existing key unchanged, so a repeated property keeps the value that
        // came first in the page.
        out.openGraph.emplace(property.toStdString(), attribute(element, "content").simplified());
      }
    }
    // Children are pushed in reverse, so the stack pops them in document order; this keeps "first
    // <title>" and "first og value" in the page's own order.
    for (unsigned i = element.children.length; i > 0; --i)
      pending.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
  }
  const auto og = [&](const char* key) {
    auto it = out.openGraph.find(key);
    return it == out.openGraph.end() ? QString() : it->second;
  };
  out.title = og("og:title");
  if (out.title.isEmpty()) out.title = title;
  out.description = og("og:description");
  out.siteName = og("og:site_name");
  if (const QString image = og("og:image"); !image.isEmpty()) {
    // A relative value such as "/a.png" becomes an absolute URL on the page's host; anything
    // isWebUrl rejects leaves image empty.
    const QUrl resolved = pageUrl.resolved(QUrl(image));
    if (isWebUrl(resolved)) out.image = resolved;
  }
  return out;
}

}  // namespace platform
