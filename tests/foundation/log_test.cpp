/*
 * Tests the log's rule syntax, how records reach sinks, Qt message routing, and how control
 * characters are escaped in written lines. Rules and sink state are process-wide. Tests that
 * change rules hold a RulesRestored, which puts back the rules from TARVOLT_LOG_RULES at scope
 * end. stderrOf redirects file descriptor 2 to a temporary file so a test can inspect the text
 * lines the log writes.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "foundation/log/qt_messages.h"
#include "foundation/text/escaped_controls.h"
#include "tests/fakes/capturing_log_sink.h"

using foundation::Log;
using foundation::LogLevel;
using foundation::LogRules;

namespace {

// Puts the environment's rules back when a test has set its own.
struct RulesRestored {
  ~RulesRestored() {
    const char* text = std::getenv("TARVOLT_LOG_RULES");
    // An unset variable gives the empty rule text, which has the same effect as default rules.
    foundation::setLogRules(LogRules(text ? text : ""));
  }
};

Q_LOGGING_CATEGORY(testCategory, "tarvolt.test")

}  // namespace

// Each case gives a rule text, a record's level, area and logger name, and whether it is written.
// With no rules, info and above are written and fine is not. Entries are separated by ';' or
// newlines, and when several match, the last one decides.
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
    // Entries that do not parse are collected in rejected. Every rule text here is well formed.
    const LogRules rules(c.rules, &rejected);
    EXPECT_TRUE(rejected.empty()) << c.rules;
    EXPECT_EQ(rules.allows(c.level, c.area, c.name), c.written)
        << '"' << c.rules << "\" " << c.area << " " << c.name << " " << int(c.level);
  }
}

TEST(LogRules, EntriesThatAreNotRulesAreSkipped) {
  std::vector<std::string> rejected;
  // The first four entries lack a value, a pattern, a name before the level, or a true/false
  // value, so they are rejected. The empty entry between ';;' is skipped without being reported.
  const LogRules rules("clipboard.fine;=true;.fine=false;clipboard.fine=yes;;window.fine=true",
                       &rejected);
  EXPECT_EQ(rejected, (std::vector<std::string>{"clipboard.fine", "=true", ".fine=false",
                                                "clipboard.fine=yes"}));
  EXPECT_FALSE(rules.allows(LogLevel::fine, "clipboard", "X"));
  EXPECT_TRUE(rules.allows(LogLevel::fine, "window", "X"));
}

TEST(LogRules, ARecordTheRulesTurnOffReachesNoSink) {
  RulesRestored restored;
  // Starts from default rules so that leftovers from earlier tests do not decide the outcome.
  foundation::setLogRules(LogRules());
  foundation::CapturingLogSink log;
  const Log window("window", "WindowController");
  const Log tray("TrayManagerService");
  // Dropped: fine is off by default.
  window.fine("fine, off by default");
  window.info("shown");
  foundation::setLogRules(LogRules("window=false;TrayManagerService.fine=true"));
  // "window=false" has no level, so it also turns off the error.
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
  // routeQtMessages returns the handler it replaced. It is reinstalled at the end so later tests'
  // Qt messages are not routed.
  const QtMessageHandler previous = foundation::routeQtMessages();
  qWarning("a warning of %s", "Qt");
  qCCritical(testCategory) << "a critical message";
  // qDebug maps to fine, which default rules drop.
  qDebug("a debug line, fine and so off by default");
  foundation::setLogRules(LogRules("qt.fine=true"));
  qDebug("a debug line let through");
  qInstallMessageHandler(previous);

  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, LogLevel::warning);
  EXPECT_EQ(records[0].name, "qt");
  // Records from Qt's default category get both name and area "qt".
  EXPECT_EQ(records[0].area, "qt");
  EXPECT_EQ(records[0].message, "a warning of Qt");
  EXPECT_EQ(records[1].level, LogLevel::severe);
  // Records from a named category carry that category's name as the logger name.
  EXPECT_EQ(records[1].name, "tarvolt.test");
  EXPECT_EQ(records[1].message, "a critical message");
  EXPECT_EQ(records[2].level, LogLevel::fine);
  EXPECT_EQ(records[2].message, "a debug line let through");
}

TEST(EscapedControls, ControlCharactersAndStrayBytesBecomeVisibleEscapes) {
  struct Case {
    std::string text;
    bool keepLineBreaks;
    std::string shown;
  };
  const Case cases[] = {
      {"tarvolt://x\x1b]2;retitled\x07/y", false, "tarvolt://x\\x1b]2;retitled\\x07/y"},
      {"a\x1b[31mred\x7f", false, "a\\x1b[31mred\\x7f"},
      {"csi \xc2\x9b"
       "31m",
       false, "csi \\u009b31m"},                       // C1, as UTF-8
      {"stray \x9b byte", false, "stray \\x9b byte"},  // no UTF-8 at all
      {"two\nlines\tand\r", false, "two\\x0alines\\x09and\\x0d"},
      {"two\nlines\tand\r", true, "two\nlines\tand\\x0d"},
      {"caf\xc3\xa9 \xe2\x86\x92 \\x1b", false, "caf\xc3\xa9 \xe2\x86\x92 \\x1b"},  // left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(foundation::escapedControls(c.text, c.keepLineBreaks), c.shown);
  }
}

namespace {

// What the log writes to standard error while fn runs.
std::string stderrOf(const std::function<void()>& fn) {
  // Flushes first so output buffered before the redirect does not end up in the captured file.
  std::fflush(stderr);
  char path[] = "/tmp/log-test-stderr-XXXXXX";
  const int file = mkstemp(path);
  const int saved = dup(2);
  dup2(file, 2);
  foundation::setStderrLogging(true);
  fn();
  // Stderr logging goes back on only when TARVOLT_TEST_LOG is set.
  foundation::setStderrLogging(qEnvironmentVariableIsEmpty("TARVOLT_TEST_LOG") ? false : true);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  char buffer[4096];
  // The log's writes moved the shared file offset to the end, so it is rewound before reading
  // back.
  lseek(file, 0, SEEK_SET);
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(file);
  unlink(path);
  return text;
}

}  // namespace

// Log lines quote outside text: on the terminal its control characters are shown, not obeyed.
TEST(LogLines, ShowTheControlCharactersOfMessagesAndErrorsEscaped) {
  RulesRestored restored;
  foundation::setLogRules(LogRules());
  const Log log("DeepLinks");
  const std::string written = stderrOf([&] {
    log.info("Stream deep link: tarvolt://x\x1b]2;retitled\x07");
    log.error("Failed", std::make_exception_ptr(foundation::Exception("bad \x1b[2J name")));
  });
  // No raw escape byte reached the terminal stream, from either the message or the error text.
  EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
  EXPECT_NE(written.find("[INFO] [DeepLinks] Stream deep link: tarvolt://x\\x1b]2;retitled\\x07\n"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("\n  error: bad \\x1b[2J name"), std::string::npos) << written;
}

// A failure the user is told about keeps its stack frames out of its error line: they follow
// in a fine line, which is off unless asked for.
TEST(LogLines, AFailureLeavesItsFramesToAFineLine) {
  RulesRestored restored;
  foundation::setLogRules(LogRules());
  const Log log("startup", "Startup");
  const auto error = std::make_exception_ptr(foundation::Exception("locked"));
  // Two frames, so a captured record can be compared to exactly what was passed in.
  const foundation::StackTrace frames({{"outer", "", 0, 0x10}, {"inner", "", 0, 0x20}});
  const std::string shown = stderrOf([&] { log.failure("Start-up step failed", error, frames); });
  EXPECT_NE(shown.find("[SEVERE] [Startup] Start-up step failed\n  error: locked"),
            std::string::npos)
      << shown;
  // With default rules the fine line carrying the frames is off, so no numbered frame appears in
  // the output.
  EXPECT_EQ(shown.find("#0 "), std::string::npos) << shown;

  // Turning on fine for the area lets the second record, which carries the stack trace, reach the
  // sink.
  foundation::setLogRules(LogRules("startup.fine=true"));
  foundation::CapturingLogSink captured;
  log.failure("Start-up step failed", error, frames);
  const auto records = captured.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, LogLevel::severe);
  EXPECT_TRUE(!records[0].stackTrace || records[0].stackTrace->empty());
  EXPECT_EQ(records[1].level, LogLevel::fine);
  EXPECT_EQ(records[1].message, "Stack trace of: Start-up step failed");
  EXPECT_EQ(records[1].stackTrace, frames);
}
