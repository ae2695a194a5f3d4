#pragma once

#include <QString>
#include <QStringList>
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

  // Starts the toolkit. Without a display to show a window on, says so in one line on stderr and
  // ends the program with status 1.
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

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<TForm> mainForm_;
};

}  // namespace tilemoor
