// The line a failed start of the window system ends with, from Qt's messages and what answers.
#include <gtest/gtest.h>

#include "StartupFailure.h"

namespace tilemoor {
namespace {

// Gives WindowSystemFailureLine the messages Qt left, the platform asked for and whether X and
// Wayland answer, and compares the one line it returns. A missing plugin is named when its
// platform was asked for or its display answers. Otherwise the line says that there is no display
// or quotes Qt's own message.
const QString kNotFound = QStringLiteral("Could not find the Qt platform plugin \"%1\" in \"\"");
const QString kNotLoaded =
    QStringLiteral("Could not load the Qt platform plugin \"%1\" in \"\" even though it was found.");
const QString kNoX = QStringLiteral("could not connect to display :9");
const QString kWaylandMissing =
    QStringLiteral("tilemoor: Qt's Wayland platform plugin is missing (it comes with the package qt6-wayland)");
const QString kXcbMissing =
    QStringLiteral("tilemoor: Qt's X11 platform plugin \"xcb\" is missing (it comes with the package libqt6gui6)");

TEST(StartupFailure, LineNamesTheCause) {
  struct Case {
    const char* what;
    // Filled in this order: Qt's messages, the platform asked for, whether X answers, whether
    // Wayland answers.
    WindowSystemFailure failure;
    QString line;
  };
  // The case of a Wayland display that does not answer has the same three messages as the one
  // where it does; the last flag alone turns the missing plugin line into NoDisplayLine(). A
  // quoted message starts in lower case and loses its full stop, and with several messages the
  // line quotes the one about the platform asked for first.
  const Case cases[] = {
      {"an unknown platform asked for",
       {{kNotFound.arg("nonsense")}, "nonsense", true, false},
       "tilemoor: cannot start the window system (Qt: could not find the Qt platform plugin \"nonsense\" in \"\")"},
      {"an unknown platform first in a list",
       {{kNotFound.arg("nonsense"), kNoX, kNotLoaded.arg("xcb")}, "nonsense;xcb", false, false},
       "tilemoor: cannot start the window system (Qt: could not find the Qt platform plugin \"nonsense\" in \"\")"},
      {"Wayland answers, its plugin missing, no X",
       {{kNotFound.arg("wayland"), kNoX, kNotLoaded.arg("xcb")}, "", false, true},
       kWaylandMissing},
      {"Wayland asked for, its plugin missing, no compositor",
       {{kNotFound.arg("wayland")}, "wayland", false, false},
       kWaylandMissing},
      {"the EGL Wayland plugin asked for and missing",
       {{kNotFound.arg("wayland-egl")}, "wayland-egl", false, false},
       kWaylandMissing},
      {"X answers, its plugin missing",
       {{kNotFound.arg("xcb")}, "", true, false},
       kXcbMissing},
      {"a Wayland display named that does not answer, no X",
       {{kNotFound.arg("wayland"), kNoX, kNotLoaded.arg("xcb")}, "", false, false},
       NoDisplayLine()},
      {"X answers but its plugin does not load; no Wayland plugin, no compositor",
       {{kNotFound.arg("wayland"), kNotLoaded.arg("xcb")}, "", true, false},
       "tilemoor: cannot start the window system (Qt: could not load the Qt platform plugin \"xcb\" in \"\" even "
       "though it was found)"},
      {"nothing said, nothing answers", {{}, "", false, false}, NoDisplayLine()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowSystemFailureLine(c.failure).toStdString(), c.line.toStdString()) << c.what;
}

}  // namespace
}  // namespace tilemoor
