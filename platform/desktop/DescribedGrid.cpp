/*
 * Plays a mouse click on a grid cell by sending its control a move, a press and a release in turn,
 * each handled before the next is sent.
 */
#include "DescribedGrid.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

#include "Image.h"

namespace tilemoor {

void PressCell(TImage* control, const DescribedGrid& described, int index) {
  const QRect cell = described.Rect(index);
  const QPointer<TImage> target(control);
  const QPointF local(cell.topLeft() + QPoint(cell.width() / 2, cell.height() / 2));
  const QPointF global(control->mapToGlobal(local));
  QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &move);
  // The handler of each event may delete the control.
  if (!target) return;
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &press);
  if (!target) return;
  // The held buttons are those after the event, hence none on release.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &release);
}

}  // namespace tilemoor
