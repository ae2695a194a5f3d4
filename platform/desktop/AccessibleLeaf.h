#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace tilemoor {

// An accessible object that is no Qt object and has no children of its own, shown inside a
// widget, its owner: a cell of a picture, a line of a window. What such an object has nothing of
// is said here once; a leaf gives its text, extents, role and state.
class AccessibleLeaf : public QAccessibleInterface {
 public:
  explicit AccessibleLeaf(QWidget* owner) : owner_(owner) {}

  bool isValid() const override { return owner_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QWidget* Owner() const { return owner_; }

 private:
  QPointer<QWidget> owner_;
};

// Accessible objects made by another one for its lifetime, registered with Qt (which hands out
// their ids to screen readers) and deleted with it.
class OwnedInterfaces {
 public:
  OwnedInterfaces() = default;
  OwnedInterfaces(const OwnedInterfaces&) = delete;
  OwnedInterfaces& operator=(const OwnedInterfaces&) = delete;
  ~OwnedInterfaces() {
    for (QAccessible::Id id : ids_)
      if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }

  // The object at `index`, made by `make` the first time it is asked for.
  template <class Make>
  QAccessibleInterface* At(std::size_t index, Make make) {
    if (ids_.size() <= index) ids_.resize(index + 1, 0);
    if (ids_[index] == 0) ids_[index] = QAccessible::registerAccessibleInterface(make());
    return QAccessible::accessibleInterface(ids_[index]);
  }
  // Where `object` is, or -1 when it is none of ours.
  int IndexOf(const QAccessibleInterface* object) const {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(object));
    for (std::size_t i = 0; i < ids_.size(); ++i)
      if (ids_[i] == id) return static_cast<int>(i);
    return -1;
  }

 private:
  std::vector<QAccessible::Id> ids_;  // 0 where an object was not made yet
};

// Tells screen readers of `what` about `target`; nothing when there is no target.
inline void Announce(QAccessibleInterface* target, QAccessible::Event what) {
  if (target == nullptr) return;
  QAccessibleEvent event(target, what);
  QAccessible::updateAccessibility(&event);
}

}  // namespace tilemoor
