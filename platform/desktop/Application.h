#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include "Form.h"

class QApplication;

namespace tilemoor {

// The program's application object: starts the toolkit, creates the main window and runs the
// event loop until that window closes.
class TApplication {
 public:
  TApplication();
  ~TApplication();

  // Starts the toolkit. The arguments are ignored, Qt's own options included: the program takes
  // none. When the window system cannot start, says why in one line on stderr and ends the
  // program with status 1; so does a connection to the display lost later.
  void Initialize(int& argc, char** argv, const QString& name, const QString& version);

  // The icon the desktop shows for the program's windows, from images of several sizes.
  void SetIcon(const QStringList& imagePaths);

  // Creates the main window: `form` refers to it before its creation handler runs.
  template <class Form, class... Args>
  void CreateForm(Form*& form, Args&... args) {
    form = new Form(args...);
    mainForm_.reset(form);
    form->DoCreate();
  }

  // Shows the main window and handles events one at a time until it closes. Returns the exit code.
  int Run();

  // Runs once, as soon as the main window's first picture has gone to the screen: work that
  // must not slow the first paint starts here. A window that is not painted within
  // kFirstPaintPatience of being shown (mapped on a workspace nobody looks at) does not hold it
  // back any longer.
  std::function<void()> OnFirstPaint;
  static constexpr std::chrono::milliseconds kFirstPaintPatience{1000};

 private:
  QByteArray programName_;
  int qtArgc_ = 1;
  char* qtArgv_[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<TForm> mainForm_;
};

}  // namespace tilemoor
