#include "Application.h"

#include <QApplication>
#include <QMetaObject>
#include <QEvent>
#include <QIcon>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <chrono>
#include <cerrno>
#include <utility>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "Accessibility.h"
#include "FontFaces.h"
#include "Form.h"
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

// Qt's messages about its window system while it starts: held back, and on a fatal error turned
// into our one line; when the start succeeds, printed as they came. Everything else Qt says goes
// to stderr at once.
QMutex startupLock;
QStringList startupMessages;

bool AboutTheWindowSystem(const QMessageLogContext& context, const QString& message) {
  const QLatin1String category(context.category != nullptr ? context.category : "");
  return category.startsWith(QLatin1String("qt.qpa")) ||
         message.contains(QLatin1String("display"), Qt::CaseInsensitive) ||
         message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive);
}

QStringList TakeStartupMessages() {
  QMutexLocker lock(&startupLock);
  return std::exchange(startupMessages, {});
}

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) FailWith(WindowSystemFailureLine(TakeStartupMessages()));
  if (AboutTheWindowSystem(context, message)) {
    QMutexLocker lock(&startupLock);
    startupMessages.append(message);
    return;
  }
  PrintLine(message);
}

// Once the window system runs: a lost connection to the display ends the program with our own
// line instead of Qt's question about the server; every other message passes unchanged.
QtMessageHandler qtHandler = nullptr;

void RunningMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // X11: "The X11 connection broke ..."; Wayland: "The Wayland connection broke ..." or "... experienced
  // a fatal error".
  if (message.contains(QLatin1String("connection broke"), Qt::CaseInsensitive) ||
      message.contains(QLatin1String("connection experienced a fatal error"), Qt::CaseInsensitive))
    FailWith(QStringLiteral("tilemoor: the connection to the display was lost"));
  if (qtHandler != nullptr) qtHandler(type, context, message);
}

// The window is drawn into shared memory on every platform; nothing of ours draws with GL. Qt's
// Wayland platform would still load its GL buffer integration (Mesa's EGL, its driver and LLVM,
// some 50 MB resident) as the window is first shown, only to ask whether that integration draws
// window decorations, which a frameless window never has. Saying there are none skips the
// question, so the window's buffers stay shared memory as on X11. A player's own setting wins.
void DrawWithoutGLOnWayland() {
  if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

}  // namespace

void TApplication::OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) return;
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

TApplication::TApplication() = default;

TApplication::~TApplication() {
  mainForm_.reset();
  app_.reset();
}

void TApplication::Initialize(int& /*argc*/, char** argv, const QString& name, const QString& version) {
  if (!DisplayNamed()) FailWith(WindowSystemFailureLine(QStringList{}));
  QCoreApplication::setApplicationName(name);
  QCoreApplication::setApplicationVersion(version);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tilemoor.Tilemoor"));
  // The program takes no arguments: Qt sees only the program's name, so none of its own options
  // (-platform, -geometry, -qwindowtitle, ...) apply either.
  programName_ = QByteArray(argv != nullptr && argv[0] != nullptr ? argv[0] : "tilemoor");
  qtArgv_[0] = programName_.data();
  qtArgv_[1] = nullptr;
  qtArgc_ = 1;
  InstallAccessibility();
  DrawWithoutGLOnWayland();
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
  app_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
  qtHandler = previous;
  qInstallMessageHandler(RunningMessages);
  for (const QString& message : TakeStartupMessages()) PrintLine(message);
  if (const QString line = MissingFaceLine(); !line.isEmpty()) PrintLine(line);
}

void TApplication::SetIcon(const QStringList& imagePaths) {
  QIcon icon;
  for (const QString& path : imagePaths) icon.addFile(path);
  QApplication::setWindowIcon(icon);
}

namespace {

// Calls `done` once, from the event loop, after the first paint of a widget in `window` (the
// painting and the flush to the screen that follows it in the same pass have finished by then),
// or `atMost` after the window was shown when no paint has come by then: a window mapped on a
// workspace nobody looks at is not painted until someone does.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* window, std::chrono::milliseconds atMost, std::function<void()> done)
      : window_(window), atMost_(atMost), done_(std::move(done)) {}

  // The window has just been shown.
  void Shown() { QTimer::singleShot(atMost_, this, [this] { Done(); }); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && done_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
      QMetaObject::invokeMethod(this, [this] { Done(); }, Qt::QueuedConnection);
      QCoreApplication::instance()->removeEventFilter(this);
    }
    return false;
  }

 private:
  void Done() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (done_) std::exchange(done_, {})();
  }

  QWidget* window_;
  std::chrono::milliseconds atMost_;
  std::function<void()> done_;
};

}  // namespace

int TApplication::Run() {
  std::optional<FirstPaintWatch> watch;
  if (mainForm_ && OnFirstPaint) {
    watch.emplace(mainForm_.get(), kFirstPaintPatience, OnFirstPaint);
    QCoreApplication::instance()->installEventFilter(&*watch);
  }
  if (mainForm_) mainForm_->show();
  if (watch) watch->Shown();
  return QApplication::exec();
}

}  // namespace tilemoor
