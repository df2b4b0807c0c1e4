/*
 * Turns a URL path into a route tree and fills in default child routes. matchPath strips the
 * query, matches segments level by level through matchLevel, following redirects up to a limit,
 * then puts the query items on the deepest route. withDefaultChildren adds the first tab or the
 * empty-path child to routes given without children.
 */
#include "corvane/core/routing/route_match.h"

#include <QString>
#include <QStringList>
#include <QUrlQuery>

namespace corvane {

namespace {

using Segments = std::vector<std::string>;

// Empty segments are dropped, so "/a//b/" and "a/b" both give {"a", "b"}.
Segments split(const std::string& path) {
  Segments out;
  for (const QString& s :
       QString::fromStdString(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    out.push_back(s.toStdString());
  }
  return out;
}

std::string join(const Segments& s, std::size_t from, std::size_t to) {
  std::string out;
  // For example, join of {"a", "b", "c"} from 1 to 3 gives "b/c".
  for (std::size_t i = from; i < to; ++i) out += (i > from ? "/" : "") + s[i];
  return out;
}

constexpr int kMaxRedirects = 8;

std::optional<PageRouteInfo> matchLevel(const std::vector<RouteConfig>& routes, Segments segs,
                                        std::size_t pos, int redirects) {
  for (const RouteConfig& config : routes) {
    const Segments own = split(config.path);
    // A config matches when its segments equal the next ones; an empty path matches without
    // consuming any.
    if (segs.size() - pos < own.size()) continue;
    if (!std::equal(own.begin(), own.end(), segs.begin() + static_cast<std::ptrdiff_t>(pos))) {
      continue;
    }
    const std::size_t rest = pos + own.size();
    if (config.redirectTo) {
      // A redirect applies only to a full match and is skipped after kMaxRedirects nested
      // redirects, which ends redirect loops.
      if (rest != segs.size() || redirects >= kMaxRedirects) continue;
      // The target replaces the matched segments and is matched again against the same siblings.
      Segments target(segs.begin(), segs.begin() + static_cast<std::ptrdiff_t>(pos));
      for (auto& s : split(*config.redirectTo)) target.push_back(s);
      if (auto m = matchLevel(routes, target, pos, redirects + 1)) return m;
      continue;
    }
    PageRouteInfo info;
    info.name = config.name;
    info.path = join(segs, pos, rest);
    if (!config.children.empty()) {
      // A parent matches only if a child consumes the rest; a tabs parent may also match alone at
      // the path's end.
      if (auto child = matchLevel(config.children, segs, rest, redirects)) {
        info.children.push_back(std::move(*child));
        return info;
      }
      if (rest == segs.size() && config.childRouter == ChildRouter::tabs) return info;
      continue;
    }
    // A leaf matches only when it consumes every remaining segment.
    if (rest == segs.size()) return info;
  }
  return std::nullopt;
}

PageRouteInfo& deepest(PageRouteInfo& info) {
  return info.children.empty() ? info : deepest(info.children.front());
}

}  // namespace

std::optional<PageRouteInfo> matchPath(const std::vector<RouteConfig>& routes,
                                       const std::string& path) {
  const QString full = QString::fromStdString(path);
  const int q = full.indexOf(QLatin1Char('?'));
  const std::string bare = (q < 0 ? full : full.left(q)).toStdString();
  auto match = matchLevel(routes, split(bare), 0, 0);
  if (!match) return std::nullopt;
  if (q >= 0) {
    const QUrlQuery query(full.mid(q + 1));
    auto& target = deepest(*match);
    // For example, "settings?section=a%20b" sets "section" to "a b" on the innermost route; a
    // repeated key keeps its last value.
    for (const auto& [k, v] : query.queryItems(QUrl::FullyDecoded)) {
      target.queryParams[k.toStdString()] = v.toStdString();
    }
  }
  return match;
}

const RouteConfig* findConfig(const std::vector<RouteConfig>& routes, const std::string& name) {
  for (const auto& c : routes) {
    // Redirect entries are skipped, so only named routes are found.
    if (!c.redirectTo && c.name == name) return &c;
  }
  return nullptr;
}

PageRouteInfo withDefaultChildren(const std::vector<RouteConfig>& routes, PageRouteInfo route) {
  const RouteConfig* config = findConfig(routes, route.name);
  if (!config) return route;
  if (route.children.empty()) {
    if (config->childRouter == ChildRouter::tabs && !config->tabs.empty()) {
      route.children.push_back(config->tabs.front());
    } else if (config->childRouter == ChildRouter::stack) {
      // Matching an empty segment list picks the first child reached by an empty path, redirects
      // included.
      if (auto m = matchLevel(config->children, {}, 0, 0)) route.children.push_back(*m);
    }
  }
  // Each child is looked up among this config's children, one level at a time.
  for (auto& child : route.children) child = withDefaultChildren(config->children, child);
  return route;
}

}  // namespace corvane
