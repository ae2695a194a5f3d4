#include "ScreenReaderWatch.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>

namespace tilemoor {
namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kConnectionName = QStringLiteral("tilemoor-accessibility-bus");

// Our connection to the accessibility bus, while we follow it; a disconnected one otherwise.
QDBusConnection AccessibilityBus() { return QDBusConnection(kConnectionName); }

// Only a session bus that exists is asked: with none, libdbus would start one of its own.
bool SessionBusExists() {
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

// The registry's answer, a list of (client, event) pairs: the events.
QStringList EventsOf(const QDBusMessage& reply) {
  QStringList events;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return events;
  const auto list = qvariant_cast<QDBusArgument>(reply.arguments().first());
  if (list.currentType() != QDBusArgument::ArrayType) return events;
  list.beginArray();
  while (!list.atEnd()) {
    QString client, event;
    list.beginStructure();
    list >> client >> event;
    list.endStructure();
    events << event;
  }
  list.endArray();
  return events;
}

}  // namespace

bool FollowsTheFocus(const QStringList& registeredEvents) {
  static const QStringList focusedState = {QStringLiteral("Object"), QStringLiteral("StateChanged"),
                                           QStringLiteral("Focused")};
  for (const QString& event : registeredEvents) {
    const QStringList parts = event.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return true;  // every event
    if (parts.first().compare(QLatin1String("Focus"), Qt::CaseInsensitive) == 0) return true;
    if (parts.size() > focusedState.size()) continue;
    bool within = true;
    for (qsizetype i = 0; i < parts.size(); ++i)
      within = within && parts[i].compare(focusedState[i], Qt::CaseInsensitive) == 0;
    if (within) return true;
  }
  return false;
}

ScreenReaderWatch& ScreenReaderWatch::Instance() {
  static auto* watch = new ScreenReaderWatch;
  return *watch;
}

ScreenReaderWatch::ScreenReaderWatch() {
  QAccessible::installActivationObserver(this);
  if (QAccessible::isActive()) accessibilityActiveChanged(true);
}

void ScreenReaderWatch::accessibilityActiveChanged(bool active) {
  if (active == busOn_) return;
  busOn_ = active;
  if (active) {
    FollowBus();
  } else {
    StopFollowingBus();
    Heard({});
  }
}

void ScreenReaderWatch::Heard(const QStringList& registeredEvents) {
  const bool running = busOn_ && FollowsTheFocus(registeredEvents);
  if (running == screenReaderRunning_) return;
  screenReaderRunning_ = running;
  emit ScreenReaderRunningChanged(running);
}

// The session bus names the accessibility bus; there the registry is asked, and listened to.
void ScreenReaderWatch::FollowBus() {
  if (!SessionBusExists()) return;
  const QDBusConnection session = QDBusConnection::sessionBus();
  if (!session.isConnected()) return;
  const QDBusMessage ask =
      QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                     QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  auto* answer = new QDBusPendingCallWatcher(session.asyncCall(ask), this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QString> address = *call;
    if (!busOn_ || address.isError() || AccessibilityBus().isConnected()) return;
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), kConnectionName);
    if (!bus.isConnected()) return;
    // The registry also drops the listeners of a client that leaves the bus, and says so.
    for (const char* change : {"EventListenerRegistered", "EventListenerDeregistered"})
      bus.connect(kRegistry, kRegistryPath, kRegistry, QLatin1String(change), this, SLOT(AskRegistry()));
    AskRegistry();
  });
}

void ScreenReaderWatch::StopFollowingBus() { QDBusConnection::disconnectFromBus(kConnectionName); }

// Answers come in the order they were asked for, so the last one is the registry's latest word.
void ScreenReaderWatch::AskRegistry() {
  const QDBusConnection bus = AccessibilityBus();
  if (!bus.isConnected()) return;
  const QDBusMessage ask =
      QDBusMessage::createMethodCall(kRegistry, kRegistryPath, kRegistry, QStringLiteral("GetRegisteredEvents"));
  auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (busOn_) Heard(EventsOf(call->reply()));
  });
}

}  // namespace tilemoor
