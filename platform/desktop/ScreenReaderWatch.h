#pragma once

#include <QAccessible>
#include <QObject>
#include <QStringList>

namespace tilemoor {

// Whether a screen reader runs, as the desktop's accessibility bus shows it.
//
// Qt counts assistive technology as active whenever the bus is switched on, and desktops switch
// it on for many reasons that are not a screen reader (another program asked for it, a settings
// panel, a test tool). What sets a screen reader apart is what it listens for: it follows the
// focus. Each client of the bus tells the bus's registry which events it wants, and the registry
// answers anyone who asks (GetRegisteredEvents) and says when the list changes. A screen reader
// runs, for us, while the bus is on and some client listens for focus changes.
//
// Made once, on the first use, and never destroyed. It starts following the bus when Qt first
// says the bus is on (after the application object exists), asks the registry then and again
// whenever the registry says a listener came or went (a client that leaves the bus takes its
// listeners along), and never waits for an answer: the event loop goes on meanwhile.
class ScreenReaderWatch : public QObject, public QAccessible::ActivationObserver {
  Q_OBJECT

 public:
  static ScreenReaderWatch& Instance();

  // The accessibility bus is on: Qt sends our accessibility events to it.
  bool BusOn() const { return busOn_; }
  // The bus is on and one of its clients follows the focus.
  bool ScreenReaderRunning() const { return screenReaderRunning_; }

  // The registry's answer: the events its clients listen for, as it names them
  // ("Object:StateChanged:Focused", "Focus:", ...). Called with each answer; window tests call
  // it with the list a desktop would give.
  void Heard(const QStringList& registeredEvents);

  void accessibilityActiveChanged(bool active) override;

 signals:
  void ScreenReaderRunningChanged(bool running);

 private slots:
  void AskRegistry();

 private:
  ScreenReaderWatch();
  void FollowBus();
  void StopFollowingBus();

  bool busOn_ = false;
  bool screenReaderRunning_ = false;
};

// Whether a client listening for `registeredEvents` (the registry's names) follows the focus:
// focus events themselves, a focused state's changes, or everything of which they are a part.
bool FollowsTheFocus(const QStringList& registeredEvents);

}  // namespace tilemoor
