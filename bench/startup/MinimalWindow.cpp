// The floor of our stack, for the start-up benchmark: a frameless Qt Widgets window of the
// game's size showing a painted 400 x 400 picture under two buttons, and nothing else.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

class Picture : public QWidget {
 public:
  explicit Picture(QWidget* parent) : QWidget(parent), image_(400, 400, QImage::Format_RGB32) {
    setGeometry(0, 0, 400, 400);
    QPainter p(&image_);
    p.fillRect(image_.rect(), QColor(0x55, 0x55, 0x55));
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) p.fillRect(c * 100, r * 100, 96, 96, Qt::black);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setWindowTitle("Minimal");
  window.setFixedSize(396, 421);
  new Picture(&window);
  (new QPushButton("Start", &window))->setGeometry(0, 396, 76, 25);
  (new QPushButton("End", &window))->setGeometry(320, 396, 76, 25);
  window.show();
  return QApplication::exec();
}
