#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

class QAbstractNativeEventFilter;

namespace tilemoor {

// A borderless top-level window that the player cannot move or resize. The game sets its client
// size once; it is centred on the desktop when first shown. Its font is what its buttons and
// panel inherit. A window that another program destroys counts as closed.
class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(const QString& caption);
  ~TForm() override;

  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  void SetClientWidth(int w);
  void SetClientHeight(int h);

  // Closes the window; closing the main window ends the program.
  void Close() { close(); }

  // The font the window's controls take: a face name and a height in the usual sense (negative:
  // the characters' em height in pixels).
  void SetFont(const QString& face, int height);

  // The order in which Tab visits `controls`, also those that take the focus only at times (Qt
  // links only the controls that take it when asked).
  void SetTabOrder(std::initializer_list<QWidget*> controls);

  // Runs once the window and its controls exist.
  std::function<void()> OnCreate;
  void DoCreate() {
    if (OnCreate) OnCreate();
  }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CentreOnDesktop();
  void FocusFirstControl();

  bool centred_ = false;
  QPoint placed_;
  bool returning_ = false;
  std::unique_ptr<QAbstractNativeEventFilter> destructionWatch_;
};

}  // namespace tilemoor
