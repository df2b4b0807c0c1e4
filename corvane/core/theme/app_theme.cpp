/*
 * Builds the dark and light ThemeData once each and turns a theme into a QPalette. Each builder
 * fills the colour scheme, derives a TextTheme from the shared AppTextStyle table through
 * textTheme(), and then fills the component themes, mostly as copies of those styles with a colour
 * added. palette() reads the filled theme back, so it relies on the builders having coloured the
 * filled button text and the input hint.
 */
#include "corvane/core/theme/app_theme.h"

#include "corvane/core/theme/color_ext.h"

namespace corvane {

namespace {

QColor hex(const char* rgb) { return QColor(QString::fromLatin1(rgb)); }
// Black with the given alpha on Qt's 0..255 scale.
QColor blackAt(int alpha) { return QColor(0, 0, 0, alpha); }

const QColor kPrimary = hex("#615FFF");
const QColor kSecondary = hex("#7C6FFF");
const QColor kError = hex("#FF5C7A");
const QColor kErrorContainer = hex("#FFA1AC");
const QColor kWhite = hex("#FFFFFF");
const QColor kGrey221 = blackAt(221);
const QColor kGrey138 = blackAt(138);
const QColor kGrey115 = blackAt(115);
const QColor kDarkOutline = hex("#2A2B30");

QMap<int, QColor> primarySwatch() {
  return {{50, hex("#F5F3FF")},  {100, hex("#EDEBFF")}, {200, hex("#C2BEFF")},
          {300, hex("#9A8FFF")}, {400, hex("#7C6FFF")}, {500, hex("#615FFF")},
          {600, hex("#4E4CCC")}, {700, hex("#3B3999")}};
}

// Display, headline and label roles as the styles are; title and body roles
// mapped onto the body styles and coloured per theme.
TextTheme textTheme(const QColor& body, const QColor& bodyMedium, const QColor& bodySmall,
                    const std::optional<QColor>& others) {
  // With no colour given, a style keeps color empty, so the widget's own text colour applies; the
  // body roles always get their colour.
  const auto tint = [&](const TextStyle& s) { return others ? s.withColor(*others) : s; };
  TextTheme t;
  t.displayLarge = tint(AppTextStyle::displayLarge());
  t.displayMedium = tint(AppTextStyle::displayMedium());
  t.displaySmall = tint(AppTextStyle::displaySmall());
  t.headlineLarge = tint(AppTextStyle::headlineLarge());
  t.headlineMedium = tint(AppTextStyle::headlineMedium());
  t.headlineSmall = tint(AppTextStyle::headlineSmall());
  // Title roles borrow other sizes: titleLarge uses the headlineSmall style, titleMedium uses
  // bodyLarge and titleSmall uses bodyMedium.
  t.titleLarge = tint(AppTextStyle::headlineSmall());
  t.titleMedium = tint(AppTextStyle::bodyLarge());
  t.titleSmall = tint(AppTextStyle::bodyMedium());
  t.bodyLarge = AppTextStyle::bodyLarge().withColor(body);
  t.bodyMedium = AppTextStyle::bodyMedium().withColor(bodyMedium);
  t.bodySmall = AppTextStyle::bodySmall().withColor(bodySmall);
  t.labelLarge = tint(AppTextStyle::labelLarge());
  t.labelMedium = tint(AppTextStyle::labelMedium());
  t.labelSmall = tint(AppTextStyle::labelSmall());
  return t;
}

ThemeData buildDark() {
  ThemeData t;
  t.brightness = Brightness::dark;
  auto& c = t.colors;
  c.primary = kPrimary;
  c.onPrimary = kWhite;
  c.secondary = kSecondary;
  c.onSecondary = kWhite;
  c.tertiary = hex("#151620");
  c.onTertiary = hex("#B4B5C4");
  c.error = kError;
  c.onError = kWhite;
  c.errorContainer = kErrorContainer;
  c.surface = hex("#101118");
  c.onSurface = kWhite;
  c.outline = kDarkOutline;
  c.outlineVariant = hex("#9CA3AF");
  c.windowBackground = hex("#050509");
  c.divider = withOpacity(kDarkOutline, 0.6);
  c.icon = hex("#B4B5C4");
  t.primarySwatch = primarySwatch();
  // The dark theme leaves display, headline and label colours to the widget's
  // text colour (white on surface).
  t.text = textTheme(kWhite, hex("#B4B5C4"), hex("#9CA3AF"), std::nullopt);

  // The brace lists fill the theme structs by field order, so reordering fields in app_theme.h
  // silently shifts these values; card is colour then radius, and filledButton is background,
  // text, radius, paddingH, paddingV.
  t.card = {hex("#101118"), 14};
  // In the dark theme, the dialog's title and content styles carry no colour.
  t.dialog = {hex("#101118"), 16, AppTextStyle::headlineMedium(), AppTextStyle::bodyMedium(),
              withOpacity(hex("#050509"), 0.6)};
  t.input.fill = hex("#151620");
  t.input.focusBorder = kPrimary;
  t.input.hint = AppTextStyle::bodySmall().withColor(hex("#9CA3AF"));
  t.filledButton = {hex("#151620"), AppTextStyle::labelSmall().withColor(kWhite), 999, 14, 10};
  t.textButton = {Qt::transparent, AppTextStyle::bodySmall().withColor(hex("#B4B5C4")), 8, 8, 4};
  t.chip = {withOpacity(kPrimary, 0.13), AppTextStyle::labelSmall().withColor(kPrimary), 10, 4};
  // Menu backgrounds are the tertiary colour with its HSL lightness raised by 10 and 5 points, so
  // they follow any change to c.tertiary above.
  t.popupMenu = {lighten(c.tertiary, 10), 14, 8};
  t.dropdownMenu = {lighten(c.tertiary, 5), 12, 8};
  t.topBar = {hex("#050509"), c.icon};
  auto& s = t.snackBar;
  s.background = lighten(c.tertiary, 4);
  // The dark snack bar text is bodyMedium resized to 13 px; the light one uses bodySmall with a
  // 1.25 line height instead.
  s.text = AppTextStyle::bodyMedium().withColor(kWhite).withSize(13);
  s.elevation = 4;
  s.radius = 12;
  s.border = withOpacity(kDarkOutline, 0.5);
  s.showCloseIcon = true;
  s.closeIcon = kWhite;
  s.actionText = kWhite;
  s.actionBackground = withOpacity(kPrimary, 0.8);
  return t;
}

ThemeData buildLight() {
  ThemeData t;
  t.brightness = Brightness::light;
  auto& c = t.colors;
  c.primary = kPrimary;
  c.onPrimary = kWhite;
  c.secondary = kSecondary;
  c.onSecondary = kGrey221;
  c.tertiary = hex("#F5F5F5");
  c.onTertiary = kGrey138;
  c.error = kError;
  c.onError = kWhite;
  c.errorContainer = kErrorContainer;
  c.surface = kWhite;
  c.onSurface = kGrey221;
  c.outline = hex("#E0E0E0");
  c.outlineVariant = hex("#BDBDBD");
  c.windowBackground = hex("#FAFAFA");
  c.divider = withOpacity(hex("#E0E0E0"), 0.6);
  c.icon = kGrey138;
  t.primarySwatch = primarySwatch();
  // Unlike the dark theme, every text role gets a colour here.
  t.text = textTheme(kGrey221, kGrey138, kGrey115, kGrey221);

  t.card = {kWhite, 14};
  t.dialog = {kWhite, 16, AppTextStyle::headlineMedium().withColor(kGrey221),
              AppTextStyle::bodyMedium().withColor(kGrey221), blackAt(102)};
  t.input.fill = hex("#F5F5F5");
  t.input.focusBorder = kPrimary;
  t.input.hint = AppTextStyle::bodySmall().withColor(kGrey115);
  t.filledButton = {hex("#F5F5F5"), AppTextStyle::labelSmall().withColor(kGrey221), 999, 14, 10};
  t.textButton = {Qt::transparent, AppTextStyle::bodySmall().withColor(kGrey138), 8, 8, 4};
  t.chip = {withOpacity(kPrimary, 0.13), AppTextStyle::labelSmall().withColor(kPrimary), 10, 4};
  t.popupMenu = {kWhite, 14, 8};
  t.dropdownMenu = {kWhite, 12, 8};
  t.topBar = {hex("#FAFAFA"), kGrey138};
  auto& s = t.snackBar;
  // The light snack bar uses the primary colour at 0.92 opacity, with no close icon and margins of
  // 16 by 12.
  s.background = withOpacity(kPrimary, 0.92);
  s.text = AppTextStyle::bodySmall().withColor(kWhite).withHeight(1.25);
  s.elevation = 6;
  s.radius = 14;
  s.border = withOpacity(kDarkOutline, 0.35);
  s.marginH = 16;
  s.marginV = 12;
  s.showCloseIcon = false;
  s.closeIcon = kWhite;
  s.actionText = kWhite;
  // Darkened by 10 lightness points first, then given 0.85 opacity, which replaces the alpha
  // rather than scaling it.
  s.actionBackground = withOpacity(darken(kPrimary, 10), 0.85);
  return t;
}

}  // namespace

// Built on the first call; the returned reference stays valid for the program's life, which
// matters because applyTheme keeps a pointer to the theme it is given.
const ThemeData& AppTheme::dark() {
  static const ThemeData theme = buildDark();
  return theme;
}

const ThemeData& AppTheme::light() {
  static const ThemeData theme = buildLight();
  return theme;
}

QPalette ThemeData::palette() const {
  const auto& c = colors;
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Disabled text keeps 38% of its alpha: the light theme's onSurface has alpha 221, which
    // becomes about 84, and white becomes about 97. Only the roles passed through text() are
    // dimmed.
    const double dim = group == QPalette::Disabled ? 0.38 : 1.0;
    const auto text = [&](const QColor& col) { return withOpacity(col, col.alphaF() * dim); };
    p.setColor(group, QPalette::Window, c.windowBackground);
    p.setColor(group, QPalette::WindowText, text(c.onSurface));
    p.setColor(group, QPalette::Base, c.tertiary);
    p.setColor(group, QPalette::AlternateBase, c.surface);
    p.setColor(group, QPalette::Text, text(c.onSurface));
    p.setColor(group, QPalette::Button, filledButton.background);
    // This dereferences the optional colour of the filled button text, and the line for
    // PlaceholderText dereferences that of the input hint; both builders set these colours.
    p.setColor(group, QPalette::ButtonText, text(*filledButton.text.color));
    p.setColor(group, QPalette::BrightText, c.onError);
    p.setColor(group, QPalette::Highlight, c.primary);
    p.setColor(group, QPalette::HighlightedText, c.onPrimary);
    p.setColor(group, QPalette::Link, c.primary);
    p.setColor(group, QPalette::LinkVisited, c.secondary);
    p.setColor(group, QPalette::ToolTipBase, popupMenu.background);
    p.setColor(group, QPalette::ToolTipText, c.onSurface);
    p.setColor(group, QPalette::PlaceholderText, *input.hint.color);
    p.setColor(group, QPalette::Light, c.surface);
    p.setColor(group, QPalette::Midlight, c.tertiary);
    p.setColor(group, QPalette::Mid, c.outline);
    p.setColor(group, QPalette::Dark, c.outline);
    p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 120));
  }
  return p;
}

}  // namespace corvane
