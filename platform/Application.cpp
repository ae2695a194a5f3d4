#include "Application.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "Form.h"

namespace tilemoor {
namespace {

constexpr const char* kNoDisplay = "tilemoor: no display to open a window on (neither X11 nor Wayland is reachable)\n";

bool DisplayNamed() {
  return std::getenv("QT_QPA_PLATFORM") != nullptr || std::getenv("DISPLAY") != nullptr ||
         std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// While the toolkit starts, its complaints about a display it cannot reach are replaced by our
// one line, and its fatal error by a plain exit instead of an abort with a core dump.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplay, stderr);
    _exit(1);
  }
  if (message.contains(QLatin1String("display"), Qt::CaseInsensitive) ||
      message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive))
    return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() {
  mainForm_.reset();
  app_.reset();
}

void TApplication::Initialize(int& argc, char** argv, const QString& name, const QString& version) {
  if (!DisplayNamed()) {
    std::fputs(kNoDisplay, stderr);
    std::exit(1);
  }
  QCoreApplication::setApplicationName(name);
  QCoreApplication::setApplicationVersion(version);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tilemoor.Tilemoor"));
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
  app_ = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
}

void TApplication::SetIcon(const QStringList& imagePaths) {
  QIcon icon;
  for (const QString& path : imagePaths) icon.addFile(path);
  QApplication::setWindowIcon(icon);
}

int TApplication::Run() {
  if (mainForm_) mainForm_->show();
  return QApplication::exec();
}

}  // namespace tilemoor
