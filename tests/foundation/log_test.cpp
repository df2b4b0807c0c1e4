#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <cstdlib>

#include "foundation/log/log.h"
#include "foundation/log/qt_messages.h"
#include "tests/fakes/capturing_log_sink.h"

using foundation::Log;
using foundation::LogLevel;
using foundation::LogRules;

namespace {

// Puts the environment's rules back when a test has set its own.
struct RulesRestored {
  ~RulesRestored() {
    const char* text = std::getenv("TARVOLT_LOG_RULES");
    foundation::setLogRules(LogRules(text ? text : ""));
  }
};

Q_LOGGING_CATEGORY(testCategory, "tarvolt.test")

}  // namespace

TEST(LogRules, TheLastMatchingRuleDecidesFromFineOffByDefault) {
  struct Case {
    const char* rules;
    LogLevel level;
    const char* area;
    const char* name;
    bool written;
  };
  const Case cases[] = {
      {"", LogLevel::fine, "clipboard", "FlutterClipboardManager", false},
      {"", LogLevel::info, "clipboard", "FlutterClipboardManager", true},
      {"", LogLevel::severe, "", "", true},
      {"", LogLevel::fine, "", "", false},
      {"clipboard.fine=true", LogLevel::fine, "clipboard", "ClipboardTargets", true},
      {"clipboard.fine=true", LogLevel::fine, "window", "WindowController", false},
      // A pattern names an area or a logger; "*" stands for any run of characters.
      {"FlutterClipboardManager*.fine=true", LogLevel::fine, "clipboard",
       "FlutterClipboardManager.watchClipboard", true},
      {"*Manager.fine=true", LogLevel::fine, "", "HotkeyManager", true},
      {"*Manager.fine=true", LogLevel::fine, "", "HotkeyManagerService", false},
      // Without a level the rule covers every level, also for a dotted logger name.
      {"Share.shareText=false", LogLevel::severe, "share", "Share.shareText", false},
      {"Share.shareText=false", LogLevel::severe, "share", "Share.shareUrl", true},
      {"share=false", LogLevel::info, "share", "Share.shareUrl", false},
      {"*=false;*.severe=true", LogLevel::warning, "window", "WindowController", false},
      {"*=false;*.severe=true", LogLevel::severe, "window", "WindowController", true},
      {"clipboard.fine=true;*.fine=false", LogLevel::fine, "clipboard", "ClipboardTargets", false},
      {"*.fine=true", LogLevel::fine, "", "", true},
      {" clipboard.fine = true \n window.info=false ", LogLevel::fine, "clipboard", "X", true},
      {" clipboard.fine = true \n window.info=false ", LogLevel::info, "window", "X", false},
      // An unnamed logger is still found by its area.
      {"settings=false", LogLevel::info, "settings", "", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rejected;
    const LogRules rules(c.rules, &rejected);
    EXPECT_TRUE(rejected.empty()) << c.rules;
    EXPECT_EQ(rules.allows(c.level, c.area, c.name), c.written)
        << '"' << c.rules << "\" " << c.area << " " << c.name << " " << int(c.level);
  }
}

TEST(LogRules, EntriesThatAreNotRulesAreSkipped) {
  std::vector<std::string> rejected;
  const LogRules rules("clipboard.fine;=true;.fine=false;clipboard.fine=yes;;window.fine=true",
                       &rejected);
  EXPECT_EQ(rejected, (std::vector<std::string>{"clipboard.fine", "=true", ".fine=false",
                                                "clipboard.fine=yes"}));
  EXPECT_FALSE(rules.allows(LogLevel::fine, "clipboard", "X"));
  EXPECT_TRUE(rules.allows(LogLevel::fine, "window", "X"));
}

TEST(LogRules, ARecordTheRulesTurnOffReachesNoSink) {
  RulesRestored restored;
  foundation::setLogRules(LogRules());
  foundation::CapturingLogSink log;
  const Log window("window", "WindowController");
  const Log tray("TrayManagerService");
  window.fine("fine, off by default");
  window.info("shown");
  foundation::setLogRules(LogRules("window=false;TrayManagerService.fine=true"));
  window.error("turned off");
  tray.fine("turned on");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "shown");
  EXPECT_EQ(records[0].area, "window");
  EXPECT_EQ(records[1].message, "turned on");
  EXPECT_EQ(records[1].level, LogLevel::fine);
}

TEST(QtMessages, ReachTheLogsSinksUnderTheAreaQt) {
  RulesRestored restored;
  foundation::setLogRules(LogRules());
  foundation::CapturingLogSink log;
  const QtMessageHandler previous = foundation::routeQtMessages();
  qWarning("a warning of %s", "Qt");
  qCCritical(testCategory) << "a critical message";
  qDebug("a debug line, fine and so off by default");
  foundation::setLogRules(LogRules("qt.fine=true"));
  qDebug("a debug line let through");
  qInstallMessageHandler(previous);

  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, LogLevel::warning);
  EXPECT_EQ(records[0].name, "qt");
  EXPECT_EQ(records[0].area, "qt");
  EXPECT_EQ(records[0].message, "a warning of Qt");
  EXPECT_EQ(records[1].level, LogLevel::severe);
  EXPECT_EQ(records[1].name, "tarvolt.test");
  EXPECT_EQ(records[1].message, "a critical message");
  EXPECT_EQ(records[2].level, LogLevel::fine);
  EXPECT_EQ(records[2].message, "a debug line let through");
}
