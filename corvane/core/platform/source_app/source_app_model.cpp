/*
 * Implements SourceApp's checks and SourceAppModel's conversions to the entity and to JSON, with
 * or without the icon. Every JSON reader throws foundation::Exception for a non-object, a missing
 * or non-string field, or an icon that is not valid Base64.
 */
#include "corvane/core/platform/source_app/source_app_model.h"

#include "foundation/errors/exception.h"
#include "foundation/text/utf8.h"

namespace corvane {

namespace {

// The object check runs on each call, so fromJson fails on a non-object before looking up either
// key.
std::string requiredText(const foundation::Json& json, const char* key) {
  if (!json.is_object()) throw foundation::Exception("SourceAppModel JSON is not a map");
  auto it = json.find(key);
  if (it == json.end() || !it->is_string())
    throw foundation::Exception(std::string("SourceAppModel: \"") + key +
                                "\" is missing or not a text");
  return it->get<std::string>();
}

}  // namespace

// Blank as the content hasher trims: Unicode white space and U+FEFF.
bool SourceApp::isValid() const { return !foundation::utf8::isBlank(bundleId); }

std::string SourceApp::toString() const {
  return "SourceApp(bundleId: " + bundleId + ", name: " + name +
         ", icon: " + (icon ? "Yes" : "No") + ")";
}

SourceAppModel SourceAppModel::fromEntity(const SourceApp& app) {
  return SourceAppModel{app.bundleId, app.name, app.icon};
}

SourceApp SourceAppModel::toEntity() const { return SourceApp{bundleId, name, icon}; }

SourceAppModel SourceAppModel::copyWith(std::optional<foundation::Bytes> newIcon) const {
  SourceAppModel out = *this;
  // An empty optional cannot clear the icon; copyWith has no way to drop one.
  if (newIcon) out.icon = std::move(newIcon);
  return out;
}

foundation::Json SourceAppModel::toJson() const {
  // A model round-tripped through toJson and fromJson loses its icon.
  return foundation::Json{{"bundle_id", bundleId}, {"name", name}};
}

SourceAppModel SourceAppModel::fromJson(const foundation::Json& json) {
  return SourceAppModel{requiredText(json, "bundle_id"), requiredText(json, "name"), std::nullopt};
}

foundation::Json SourceAppModel::toJsonWithIcon() const {
  foundation::Json j = toJson();
  if (icon) j["icon"] = foundation::base64Encode(*icon);
  return j;
}

SourceAppModel SourceAppModel::fromJsonWithIcon(const foundation::Json& json) {
  SourceAppModel m = fromJson(json);
  auto it = json.find("icon");
  // A missing key and an explicit null both read as no icon.
  if (it != json.end() && !it->is_null()) {
    if (!it->is_string()) throw foundation::Exception("SourceAppModel: \"icon\" is not a text");
    auto bytes = foundation::base64Decode(it->get<std::string>());
    if (!bytes) throw foundation::Exception("SourceAppModel: \"icon\" is not valid Base64");
    m.icon = std::move(*bytes);
  }
  return m;
}

}  // namespace corvane
