/*
 * Puts Qt and the game's screen reader watch into the state a test wants, by switching the
 * platform's accessibility on or off and handing the watch a list of events directly, with no real
 * bus involved.
 */
#include "AssistiveTechnology.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "ScreenReaderWatch.h"

namespace tilemoor::testing {

const QStringList kOrcaEvents = {"Focus::",
                                 "Mouse:Button:",
                                 "Object:PropertyChange:AccessibleName",
                                 "Object:TextCaretMoved:",
                                 "Object:ActiveDescendantChanged:",
                                 "Object:StateChanged:Active",
                                 "Object:StateChanged:Focused",
                                 "Object:StateChanged:Showing",
                                 "Window:Activate:",
                                 "Window:Deactivate:"};
const QStringList kNameReaderEvents = {"Object:PropertyChange:AccessibleName",
                                       "Object:PropertyChange:AccessibleDescription"};

void SetAssistiveTechnologyRunning(bool running) {
  // The platform integration exists only while there is a QGuiApplication, so one must be running
  // before this call.
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(running);
}

void SetRegisteredEvents(const QStringList& registeredEvents) { ScreenReaderWatch::Instance().Heard(registeredEvents); }

void SetScreenReaderRunning(bool running) {
  // The bus goes first, since a list counts only while it is on; switching off also hands over an
  // empty list in place of Orca's.
  SetAssistiveTechnologyRunning(running);
  SetRegisteredEvents(running ? kOrcaEvents : QStringList());
}

}  // namespace tilemoor::testing
