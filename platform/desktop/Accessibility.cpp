/*
 * Connects the program's controls to Qt's accessibility layer and passes descriptions and news on
 * to their views. The factory must be installed before Qt makes a control's first view; the calls
 * that take a control then find that view through Of and do nothing when it is of another kind.
 * What was last announced is kept in the view, so no state lives here.
 */
#include "Accessibility.h"

#include <QAccessible>
#include <vector>

#include "AccessibleGridTable.h"
#include "AccessibleWindow.h"
#include "Form.h"
#include "Image.h"
#include "Panel.h"
#include "ScreenReaderWatch.h"

namespace tilemoor {
namespace {

// Our controls' views for screen readers; Qt's own for everything else.
QAccessibleInterface* ControlInterface(const QString&, QObject* object) {
  if (auto* image = qobject_cast<TImage*>(object)) return new AccessibleGridTable(image);
  if (auto* panel = qobject_cast<TPanel*>(object)) return new AccessiblePanel(panel);
  if (auto* form = qobject_cast<TForm*>(object)) return new AccessibleWindow(form);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  QAccessible::installFactory(ControlInterface);
  ScreenReaderWatch::Instance();
}

bool AssistiveTechnologyRunning() { return ScreenReaderWatch::Instance().BusOn(); }

bool ScreenReaderRunning() { return ScreenReaderWatch::Instance().ScreenReaderRunning(); }

void DescribeAsAccessibleGrid(TImage* control, AccessibleGrid grid) {
  if (AccessibleGridTable* table = AccessibleGridTable::Of(control)) table->Describe(std::move(grid));
}

void AnnounceAccessibleGridChanges(TImage* control) {
  AccessibleGridTable* table = AccessibleGridTable::Of(control);
  DescribedGrid* described = table ? table->Grid() : nullptr;
  if (!described) return;
  // The callbacks are read once up front, so the values compared are exactly those remembered
  // below.
  std::vector<QString> names;
  for (int i = 0; i < described->Count(); ++i) names.push_back(described->Name(i));
  QString description = described->Description();

  const bool known = !described->announcedNames.empty();
  if (known && AssistiveTechnologyRunning()) {
    // A name's place in the list is also its cell's child index in the table.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] != described->announcedNames[i])
        Announce(table->child(static_cast<int>(i)), QAccessible::NameChanged);
    if (description != described->announcedDescription) Announce(table, QAccessible::DescriptionChanged);
  }
  // Stored with the bus off too, so that changes made meanwhile are not announced late when it
  // comes on.
  described->announcedNames = std::move(names);
  described->announcedDescription = std::move(description);
}

void DescribeAccessibleStatus(TForm* window, std::function<QString()> status) {
  if (AccessibleWindow* accessible = AccessibleWindow::Of(window)) accessible->DescribeStatus(std::move(status));
}

void AnnounceToScreenReaders(TForm* window, const QString& news) {
  if (AccessibleWindow* accessible = AccessibleWindow::Of(window)) accessible->Announce(news);
}

}  // namespace tilemoor
