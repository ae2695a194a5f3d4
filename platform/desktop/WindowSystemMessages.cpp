#include "WindowSystemMessages.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>

#include "StartupFailure.h"

namespace tilemoor {
namespace {

bool DisplayNamed() {
  return std::getenv("QT_QPA_PLATFORM") != nullptr || std::getenv("DISPLAY") != nullptr ||
         std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// One line of ours, or one message of Qt's, on stderr.
void PrintLine(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }

[[noreturn]] void FailWith(const QString& line) {
  PrintLine(line);
  std::fflush(stderr);
  _exit(1);
}

// Qt calls a message handler as a plain function: what the two handlers below keep is here.
struct {
  QMutex lock;
  QStringList held;                 // Qt's messages about its window system while it starts
  QtMessageHandler next = nullptr;  // the handler before ours, once the window system runs
} watch;

bool AboutTheWindowSystem(const QMessageLogContext& context, const QString& message) {
  const QLatin1String category(context.category != nullptr ? context.category : "");
  return category.startsWith(QLatin1String("qt.qpa")) ||
         message.contains(QLatin1String("display"), Qt::CaseInsensitive) ||
         message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive);
}

QStringList TakeHeldMessages() {
  QMutexLocker lock(&watch.lock);
  return std::exchange(watch.held, {});
}

void StartingMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) FailWith(WindowSystemFailureLine(TakeHeldMessages()));
  if (AboutTheWindowSystem(context, message)) {
    QMutexLocker lock(&watch.lock);
    watch.held.append(message);
    return;
  }
  PrintLine(message);
}

void RunningMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // X11: "The X11 connection broke ..."; Wayland: "The Wayland connection broke ..." or "... experienced
  // a fatal error".
  if (message.contains(QLatin1String("connection broke"), Qt::CaseInsensitive) ||
      message.contains(QLatin1String("connection experienced a fatal error"), Qt::CaseInsensitive))
    FailWith(QStringLiteral("tilemoor: the connection to the display was lost"));
  if (watch.next != nullptr) watch.next(type, context, message);
}

}  // namespace

void StartWindowSystem(const std::function<void()>& start) {
  if (!DisplayNamed()) FailWith(WindowSystemFailureLine(QStringList{}));
  const QtMessageHandler previous = qInstallMessageHandler(StartingMessages);
  start();
  watch.next = previous;
  qInstallMessageHandler(RunningMessages);
  for (const QString& message : TakeHeldMessages()) PrintLine(message);
}

}  // namespace tilemoor
