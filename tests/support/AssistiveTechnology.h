#pragma once

#include <QStringList>

namespace tilemoor::testing {

// Has Qt believe that the desktop's accessibility bus is switched on (or off), as its
// accessibility bridge does when the bus says so: QAccessible::isActive() follows, and
// accessibility events reach the update handler a test installs. A bus that is merely on is no
// screen reader yet.
void SetAssistiveTechnologyRunning(bool running);

// Has the game hear from the bus's registry that its clients listen for `registeredEvents`, as
// the registry names them; the events Orca 43 listens for make a screen reader. Counts only
// while the bus is on.
void SetRegisteredEvents(const QStringList& registeredEvents);

// What the registry listed with Orca 43 running (a part of it, focus events included), and with
// only a program that reads names (a test tool, an inspector) on the bus.
extern const QStringList kOrcaEvents;
extern const QStringList kNameReaderEvents;

// The bus on and Orca on it, or neither.
void SetScreenReaderRunning(bool running);

}  // namespace tilemoor::testing
