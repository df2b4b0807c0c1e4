#pragma once

#include <QChar>
#include <QFont>
#include <QString>

namespace corvane::material_icons {

// Code points of the Material icon font (fonts-material-design-icons-iconfont), named after
// the font's icon names; every view takes its glyphs from here, and each must be in the
// installed font (a missing one shows as a box).
inline constexpr char16_t kError = 0xe000;            // error
inline constexpr char16_t kPause = 0xe034;            // pause
inline constexpr char16_t kPlayArrow = 0xe037;        // play_arrow
inline constexpr char16_t kClearAll = 0xe0b8;         // clear_all
inline constexpr char16_t kLocationOff = 0xe0c7;      // location_off
inline constexpr char16_t kEmail = 0xe0be;            // email
inline constexpr char16_t kBlock = 0xe14b;            // block
inline constexpr char16_t kContentCopy = 0xe14d;      // content_copy
inline constexpr char16_t kContentPaste = 0xe14f;     // content_paste
inline constexpr char16_t kLink = 0xe157;             // link
inline constexpr char16_t kSave = 0xe161;             // save
inline constexpr char16_t kStorage = 0xe1db;          // storage
inline constexpr char16_t kInsertDriveFile = 0xe24d;  // insert_drive_file
inline constexpr char16_t kTextFields = 0xe262;       // text_fields
inline constexpr char16_t kNotes = 0xe26c;            // notes
inline constexpr char16_t kFolder = 0xe2c7;           // folder
inline constexpr char16_t kComputer = 0xe30a;         // computer
inline constexpr char16_t kKeyboard = 0xe312;         // keyboard
inline constexpr char16_t kSecurity = 0xe32a;         // security
inline constexpr char16_t kBrokenImage = 0xe3ad;      // broken_image
inline constexpr char16_t kEdit = 0xe3c9;             // edit
inline constexpr char16_t kImage = 0xe3f4;            // image
inline constexpr char16_t kPalette = 0xe40a;          // palette
inline constexpr char16_t kLightMode = 0xe518;        // light_mode
inline constexpr char16_t kDarkMode = 0xe51c;         // dark_mode
inline constexpr char16_t kApps = 0xe5c3;             // apps
inline constexpr char16_t kArrowBack = 0xe5c4;        // arrow_back
inline constexpr char16_t kChevronLeft = 0xe5cb;      // chevron_left
inline constexpr char16_t kChevronRight = 0xe5cc;     // chevron_right
inline constexpr char16_t kClose = 0xe5cd;            // close
inline constexpr char16_t kExpandMore = 0xe5cf;       // expand_more
inline constexpr char16_t kRefresh = 0xe5d5;          // refresh
inline constexpr char16_t kSync = 0xe627;             // sync
inline constexpr char16_t kShare = 0xe80d;            // share
inline constexpr char16_t kAccountCircle = 0xe853;    // account_circle
inline constexpr char16_t kCheckCircle = 0xe86c;      // check_circle
inline constexpr char16_t kCode = 0xe86f;             // code
inline constexpr char16_t kDelete = 0xe872;           // delete
inline constexpr char16_t kHistory = 0xe889;          // history
inline constexpr char16_t kInfo = 0xe88e;             // info
inline constexpr char16_t kOpenInNew = 0xe89e;        // open_in_new
inline constexpr char16_t kSchedule = 0xe8b5;         // schedule
inline constexpr char16_t kSearch = 0xe8b6;           // search
inline constexpr char16_t kSettings = 0xe8b8;         // settings
inline constexpr char16_t kHelpOutline = 0xe8fd;      // help_outline
inline constexpr char16_t kLogout = 0xe9ba;           // logout
inline constexpr char16_t kFilterAlt = 0xef4f;        // filter_alt
inline constexpr char16_t kPushPin = 0xf10d;          // push_pin

inline QString glyph(char16_t codePoint) { return QString(QChar(codePoint)); }

// The icon font at a pixel size.
inline QFont font(int pixelSize) {
  QFont f(QStringLiteral("Material Icons"));
  f.setPixelSize(pixelSize);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

}  // namespace corvane::material_icons
