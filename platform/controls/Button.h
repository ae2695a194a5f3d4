#pragma once

#include <QPushButton>
#include <functional>

namespace tilemoor {

// A push button with a caption. It takes the keyboard focus from Tab and is pressed with Space
// (Qt's own) or Enter.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(QWidget* parent, const QString& caption, int left, int top, int width, int height);

  std::function<void()> OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tilemoor
