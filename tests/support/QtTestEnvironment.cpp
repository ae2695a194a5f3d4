// Painting needs a Qt application (fonts come from it), and the window tests one for widgets,
// focus and cursors: this makes a QApplication for the whole test run, offscreen by default.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class QtTestEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests say what the accessibility bus shows (AssistiveTechnology.h); the desktop's own
    // session bus, and a screen reader the developer may run on it, stay out of them.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tilemoor-tests-have-no-session-bus");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "tilemoor_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

}  // namespace
