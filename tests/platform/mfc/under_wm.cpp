// Linked into a window test program: with QUARVEL_TEST_WM naming a window
// manager (openbox, xfwm4, metacity or icewm), every test of the program
// runs under it, started before the first test; without, on the bare server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "tests/platform/x_test.h"

namespace {

class UnderWindowManager : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* name = getenv("QUARVEL_TEST_WM");
    if (!name || !*name) return;
    if (!qApp) {
      static int argc = 1;
      static char program[] = "wnd_test";
      static char* argv[] = {program, nullptr};
      new QApplication(argc, argv);
    }
    wm_ = std::make_unique<test::WindowManager>(
        [] {
          QWidget probe;
          probe.show();
          return test::WaitFor([&] { return probe.windowHandle() && probe.windowHandle()->isExposed(); }, 1000);
        },
        name);
    ASSERT_TRUE(wm_->Running()) << name << " is not installed (scripts/install-deps)";
  }
  void TearDown() override { wm_.reset(); }

 private:
  std::unique_ptr<test::WindowManager> wm_;
};

::testing::Environment* const kUnderWindowManager = ::testing::AddGlobalTestEnvironment(new UnderWindowManager);

}  // namespace
