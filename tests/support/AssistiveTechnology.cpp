/*
 * Reaches the platform's accessibility object through Qt's private headers and sets its active
 * state, so a QGuiApplication must already exist.
 */
#include "AssistiveTechnology.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace tilemoor::testing {

void SetAssistiveTechnologyRunning(bool running) {
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(running);
}

}  // namespace tilemoor::testing
