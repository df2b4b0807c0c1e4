/*
 * Builds a user and a system data folder of .desktop files under applications/ and checks which
 * entry DesktopEntries finds for each window class. The table covers a StartupWMClass match in any
 * case, a match on the id, nested files whose ids are joined with dashes, entries marked Hidden or
 * not of Type=Application, unknown and empty classes, and a user file sharing the id of a system
 * one.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "tarvolt/os/desktop_entries.h"
#include "tests/support/temp_dir.h"

using tarvolt::DesktopEntries;

namespace {

// Creates the parent folders first, as some entries sit in nested folders such as vendor/ and
// sub/.
void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text);
}

}  // namespace

TEST(DesktopEntries, FindsTheEntryOfAWindowClass) {
  test_support::TempDir home, system;
  const QString user = QString::fromStdString(home.path());
  const QString shared = QString::fromStdString(system.path());
  write(shared + "/applications/org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nIcon=editor\n"
        "StartupWMClass=ExampleEditor\n[Desktop Action new]\nName=New Window\n");
  write(shared + "/applications/vendor/term.desktop",
        "[Desktop Entry]\nType=Application\nName=Terminal\n");
  write(shared + "/applications/sub/thing.desktop",
        "[Desktop Entry]\nType=Application\nName=Thing\n");
  write(shared + "/applications/hidden.desktop",
        "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n");
  write(shared + "/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
  // The user's copy of an entry hides the system one.
  write(user + "/applications/vendor-term.desktop",
        "[Desktop Entry]\nType=Application\nName=My Terminal\n");
  // The user folder comes first: its vendor-term.desktop and the system vendor/term.desktop share
  // the id vendor-term, and the expected name is My Terminal.
  DesktopEntries entries({user, shared});

  struct Case {
    const char* wmClass;
    const char* id;  // empty: no entry
    const char* name;
  };
  const Case cases[] = {
      {"ExampleEditor", "org.example.Editor", "Editor"},
      {"exampleeditor", "org.example.Editor", "Editor"},
      {"org.example.editor", "org.example.Editor", "Editor"},
      {"Thing", "sub-thing", "Thing"},
      {"Vendor-term", "vendor-term", "My Terminal"},
      {"Hidden", "", ""},
      {"Link", "", ""},
      {"Unknown", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    auto entry = entries.findByWmClass(c.wmClass);
    // An id of zero length marks a case that must find no entry.
    if (!*c.id) {
      EXPECT_FALSE(entry) << c.wmClass;
      continue;
    }
    ASSERT_TRUE(entry) << c.wmClass;
    EXPECT_EQ(entry->id, c.id) << c.wmClass;
    EXPECT_EQ(entry->name, c.name) << c.wmClass;
  }
  EXPECT_EQ(entries.findByWmClass("ExampleEditor")->icon, "editor");
}
