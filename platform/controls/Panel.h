#pragma once

#include <QFrame>
#include <QString>

namespace tilemoor {

// A raised bevelled panel with one line of text centred in it. It never takes the focus.
class TPanel : public QFrame {
  Q_OBJECT

 public:
  TPanel(QWidget* parent, const QString& caption, int left, int top, int width, int height);

  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace tilemoor
