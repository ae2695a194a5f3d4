// The line a failed start of the window system ends with, from Qt's messages, what was asked for
// and named, and what answers.
#include <gtest/gtest.h>

#include "StartupFailure.h"

namespace tilemoor {
namespace {

// Compares the whole line WindowSystemFailureLine makes of a failed start with the expected text.
// Each case bundles Qt's messages, the platform asked for, the two display names and whether each
// display answers. From these the line has to tell an unknown platform, a missing plugin and a
// silent display apart, and to suggest a remedy that fits what still answers. When none of these
// explains the failure, it passes on Qt's own words.
const QString kNotFound = QStringLiteral("Could not find the Qt platform plugin \"%1\" in \"\"");
// This says that the plugin exists but did not start, so it must not be taken for a missing
// package. Next to kNoX it merely follows from the dead display; with an X display that answers it
// is the one clue left, and the line quotes it with a small first letter and no full stop.
const QString kNotLoaded =
    QStringLiteral("Could not load the Qt platform plugin \"%1\" in \"\" even though it was found.");
const QString kNoX = QStringLiteral("could not connect to display :9");
// The same message serves a case with a named Wayland display and one without, so "does not
// answer" or "is not set" has to come from the name, not from Qt's text.
const QString kNoWlDisplay = QStringLiteral("Failed to create wl_display (No such file or directory)");
const char* const kFromADesktop = "start the game from a desktop session, which provides one";

// Takes each display's name next to its answer, so that a case reads in pairs.
WindowSystemFailure Failure(QStringList messages, const char* platforms, const char* x11, bool x11Answers,
                            const char* wayland, bool waylandAnswers) {
  // The values are filled in by position, and here both names come before both answers. Swapping
  // the two answers would still compile and quietly turn the cases around.
  return {std::move(messages), platforms, x11, wayland, x11Answers, waylandAnswers};
}

TEST(StartupFailure, LineNamesWhatWasTriedAndWhatToDo) {
  struct Case {
    const char* what;
    WindowSystemFailure failure;
    std::string line;
  };
  // A std::string, because two plain character pointers or literals cannot be joined with +.
  const std::string fromADesktop = kFromADesktop;
  // A Wayland plugin that was not found is blamed only if Wayland was asked for or its display
  // answers; otherwise the line leaves it out, as where both displays are named and neither
  // answers. In the list "nonsense;xcb" only the first entry is called unknown, since xcb was
  // found and failed to load.
  const Case cases[] = {
      {"nothing named, nothing said", Failure({}, "", "", false, "", false),
       "tilemoor: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set; " + fromADesktop + ")"},
      {"an X display named that does not answer", Failure({kNoX}, "", ":9", false, "", false),
       "tilemoor: no display to open a window on (DISPLAY=:9 does not answer; " + fromADesktop + ")"},
      {"both named, neither answers",
       Failure({kNotFound.arg("wayland"), kNoX, kNotLoaded.arg("xcb")}, "", ":9", false, "wayland-nobody", false),
       "tilemoor: no display to open a window on (WAYLAND_DISPLAY=wayland-nobody and DISPLAY=:9 do not answer; " +
           fromADesktop + ")"},
      {"an unknown platform asked for", Failure({kNotFound.arg("nonsense")}, "nonsense", ":0", true, "", false),
       "tilemoor: QT_QPA_PLATFORM=nonsense names a window system Qt does not know (set it to xcb for X11 or "
       "wayland, or unset it)"},
      {"an unknown platform first in a list",
       Failure({kNotFound.arg("nonsense"), kNoX, kNotLoaded.arg("xcb")}, "nonsense;xcb", ":9", false, "", false),
       "tilemoor: QT_QPA_PLATFORM=nonsense;xcb names \"nonsense\", a window system Qt does not know (set it to xcb "
       "for X11 or wayland, or unset it)"},
      {"Wayland forced, its display dead, X answers",
       Failure({kNoWlDisplay}, "wayland", ":0", true, "wayland-nobody", false),
       "tilemoor: QT_QPA_PLATFORM=wayland asks for Wayland, but WAYLAND_DISPLAY=wayland-nobody does not answer "
       "(unset QT_QPA_PLATFORM to use DISPLAY=:0)"},
      {"Wayland forced, none named, nothing answers", Failure({kNoWlDisplay}, "wayland", "", false, "", false),
       "tilemoor: QT_QPA_PLATFORM=wayland asks for Wayland, but WAYLAND_DISPLAY is not set (unset QT_QPA_PLATFORM, "
       "and " +
           fromADesktop + ")"},
      {"X11 forced, its display dead, Wayland answers", Failure({kNoX}, "xcb", ":9", false, "wayland-0", true),
       "tilemoor: QT_QPA_PLATFORM=xcb asks for X11, but DISPLAY=:9 does not answer (unset QT_QPA_PLATFORM to use "
       "WAYLAND_DISPLAY=wayland-0)"},
      {"both kinds in the list, neither answers", Failure({kNoX}, "wayland;xcb", ":9", false, "", false),
       "tilemoor: no display to open a window on (DISPLAY=:9 does not answer; " + fromADesktop + ")"},
      {"Wayland answers, its plugin missing, no X",
       Failure({kNotFound.arg("wayland"), kNoX, kNotLoaded.arg("xcb")}, "", "", false, "wayland-0", true),
       "tilemoor: WAYLAND_DISPLAY=wayland-0 answers, but Qt's Wayland platform plugin is missing (install the "
       "package qt6-wayland)"},
      {"Wayland asked for, its plugin missing, no compositor",
       Failure({kNotFound.arg("wayland")}, "wayland", "", false, "", false),
       "tilemoor: QT_QPA_PLATFORM=wayland asks for Wayland, but Qt's Wayland platform plugin is missing (install "
       "the package qt6-wayland)"},
      {"the EGL Wayland plugin asked for and missing",
       Failure({kNotFound.arg("wayland-egl")}, "wayland-egl", "", false, "", false),
       "tilemoor: QT_QPA_PLATFORM=wayland-egl asks for Wayland, but Qt's Wayland platform plugin is missing "
       "(install the package qt6-wayland)"},
      {"X answers, its plugin missing", Failure({kNotFound.arg("xcb")}, "", ":0", true, "", false),
       "tilemoor: DISPLAY=:0 answers, but Qt's X11 platform plugin \"xcb\" is missing (install the package "
       "libqt6gui6)"},
      {"X answers but its plugin does not load; no Wayland plugin, no compositor",
       Failure({kNotFound.arg("wayland"), kNotLoaded.arg("xcb")}, "", ":0", true, "wayland-0", false),
       "tilemoor: cannot start the window system (Qt: could not load the Qt platform plugin \"xcb\" in \"\" even "
       "though it was found)"},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowSystemFailureLine(c.failure).toStdString(), c.line) << c.what;
}

}  // namespace
}  // namespace tilemoor
