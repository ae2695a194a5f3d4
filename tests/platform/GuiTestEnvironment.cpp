// Painting needs a QGuiApplication (fonts come from it); this makes one for the whole test run.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace {

class GuiTestEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // CTest sets this already; running the executable by hand should work headless too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "tilemoor_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

}  // namespace
