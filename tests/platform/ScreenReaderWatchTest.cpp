// Which listeners on the accessibility bus make a screen reader: the registry's lists as
// desktops gave them.
#include <QStringList>

#include "ScreenReaderWatch.h"

namespace tilemoor {
namespace {

// Feeds lists of event names to FollowsTheFocus and checks its yes or no. One entry is enough:
// either a focus event itself or a wider name that takes it in, as "Object:StateChanged:" takes in
// "Object:StateChanged:Focused". A sibling such as "Object:StateChanged:Showing" does not count,
// nor does a list without entries.
TEST(ScreenReaderWatch, AClientFollowingTheFocusIsAScreenReader) {
  struct Case {
    const char* who;
    QStringList events;
    bool followsFocus;
  };
  // In the last case "focus:" alone decides, since a showing event was already refused above; it
  // shows that letter case does not matter.
  const Case cases[] = {
      {"nobody (the bus merely switched on)", {}, false},
      {"a program reading names",
       {"Object:PropertyChange:AccessibleName", "Object:PropertyChange:AccessibleDescription"},
       false},
      {"a program watching what shows",
       {"Object:StateChanged:Showing", "Object:ChildrenChanged:Add", "Window:Activate:"},
       false},
      {"Orca 43",
       {"Focus::", "Document:Reload:", "Mouse:Button:", "Object:PropertyChange:AccessibleName",
        "Object:TextCaretMoved:", "Object:StateChanged:Active", "Object:StateChanged:Focused", "Window:Activate:"},
       true},
      {"focus events alone", {"Focus:"}, true},
      {"a focused state's changes alone", {"Object:StateChanged:Focused"}, true},
      {"every state change", {"Object:StateChanged:"}, true},
      {"every object event", {"Object::"}, true},
      {"every event", {""}, true},
      {"names in another case", {"object:state-changed:showing", "focus:"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(FollowsTheFocus(c.events), c.followsFocus) << c.who;
}

}  // namespace
}  // namespace tilemoor
