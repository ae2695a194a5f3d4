/*
 * Starts Qt, shows the main window and runs the event loop. Initialize must come before the window
 * is created, and Run after it. Work in OnFirstPaint waits for the first picture or a time limit,
 * whichever comes first.
 */
#include "Application.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <optional>

#include "Accessibility.h"
#include "FirstPaintWatch.h"
#include "FontFaces.h"
#include "Form.h"
#include "WaylandWindow.h"
#include "WindowSystemMessages.h"

namespace tilemoor {

TApplication::TApplication() = default;

TApplication::~TApplication() {
  // Widgets must be gone before the QApplication they depend on.
  mainForm_.reset();
  app_.reset();
}

void TApplication::Initialize(int& /*argc*/, char** argv, const QString& name, const QString& version) {
  QCoreApplication::setApplicationName(name);
  QCoreApplication::setApplicationVersion(version);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tilemoor.Tilemoor"));
  // The program takes no arguments: Qt sees only the program's name, so none of its own options
  // (-platform, -geometry, -qwindowtitle, ...) apply either.
  programName_ = QByteArray(argv != nullptr && argv[0] != nullptr ? argv[0] : "tilemoor");
  // Qt keeps references to the count and the array, so they are members that live as long as app_.
  qtArgv_[0] = programName_.data();
  qtArgv_[1] = nullptr;
  qtArgc_ = 1;
  InstallAccessibility();
  DrawWithoutGLOnWayland();
  StartWindowSystem([this] { app_ = std::make_unique<QApplication>(qtArgc_, qtArgv_); });
  if (const QString line = MissingFaceLine(); !line.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(line));
}

void TApplication::SetIcon(const QStringList& imagePaths) {
  QIcon icon;
  for (const QString& path : imagePaths) icon.addFile(path);
  QApplication::setWindowIcon(icon);
}

int TApplication::Run() {
  std::optional<FirstPaintWatch> watch;
  if (mainForm_ && OnFirstPaint) {
    watch.emplace(mainForm_.get(), kFirstPaintPatience, OnFirstPaint);
    // Installed before the window is shown, so that its first paint is not missed.
    QCoreApplication::instance()->installEventFilter(&*watch);
  }
  if (mainForm_) mainForm_->show();
  if (watch) watch->Shown();
  return QApplication::exec();
}

}  // namespace tilemoor
