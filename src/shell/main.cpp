#include "cursor_visibility.h"
#include "debug_log.h"
#include "display_check.h"
#include "executable_path.h"
#include "memory_policy.h"
#include "native_window.h"
#include "qt_message_trace.h"
#include "run_mode.h"
#include "show_cursor_counter.h"
#include "system_clock.h"
#include "termination_signal.h"
#include "tss_window.h"
#include "url_opener.h"

#include <QApplication>
#include <QCursor>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
  platform::ReturnLargeBlocksToSystem();
  platform::sendQtMessagesToTrace();
  // The screen-saver switches are read before Qt takes its own options out
  // of the command line.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (shell::asksForVersion(arguments)) {
    std::printf("saver %s\n", SAVERKIT_VERSION);
    return 0;
  }
  if (const QString reason = platform::missingDisplayReason(); !reason.isEmpty()) {
    std::fprintf(stderr, "saver: %s\n", reason.toLocal8Bit().constData());
    return 1;
  }

  QApplication app(argc, argv);

  shell::ShowCursorCounter cursorCounter([](bool visible) {
    if (visible) {
      QGuiApplication::restoreOverrideCursor();
    } else {
      QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
  });
  platform::cursorVisibility().setSwitch(&cursorCounter);

  const QString executablePath = platform::ownExecutablePath();
  const shell::RunModeChoice choice =
      shell::chooseRunMode(executablePath, arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
  if (choice.hosted && (choice.hostWindow == 0 || !platform::nativeWindowExists(choice.hostWindow))) {
    std::fprintf(stderr, "saver: there is no window with the id given by the screen-saver host\n");
    return 1;
  }
  int exitCode = 0;
  QString keptExitLink;
  {
    shell::TSSWindow window(choice, executablePath, cursorCounter, platform::systemClock());
    // The host ends a hosted show with SIGTERM: the window closes as after
    // any other end, so its temporary files go. exit() also leaves a dialog's
    // loop, so a box that is up never keeps the process alive.
    bool terminated = false;
    platform::TerminationSignal termination([&window, &terminated] {
      platform::DebugLog(QStringLiteral("Termination requested"));
      terminated = true;
      window.close();
      QCoreApplication::exit(window.exitCode());
    });
    // A request during the start-up ends the program as soon as it is over.
    if (window.FormCreate() && !terminated) {
      exitCode = app.exec();
    } else {
      exitCode = window.exitCode();
    }
    keptExitLink = window.keptExitLink();
  }
  // Program end: the exit link kept by the closing window opens in the web
  // browser now (http, https and mailto only).
  if (!keptExitLink.isEmpty()) platform::OpenUrl(keptExitLink);
  platform::cursorVisibility().setSwitch(nullptr);
  return exitCode;
}
