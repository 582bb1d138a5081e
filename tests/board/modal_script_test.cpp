// The modal scripts the board's tests drive their dialogs with: a modal loop
// that outlives the script's last step (its input lost, or refused) is ended
// all the same and reported; one that ends by itself is left alone.
#include <gtest/gtest.h>

#include <QTimer>

#include "tests/board/modal_script.h"

namespace {

using boardtest::ModalScript;

TForm* Dialog() {
  static TForm* dialog = [] {
    Application->Initialize();
    return new TForm(Application);
  }();
  return dialog;
}

TEST(ModalScript, EndsALoopThatOutlivesItsLastStepAndSaysSo) {
  TForm* dialog = Dialog();
  bool acted = false;
  ModalScript script({dialog}, {{[&] { return dialog->isVisible(); }, [&] { acted = true; }}},
                     std::chrono::seconds(2));
  // Without the guard the test fails here instead of hanging.
  QTimer hang;
  hang.setSingleShot(true);
  QObject::connect(&hang, &QTimer::timeout, [&] { dialog->ModalResult = mrAbort; });
  hang.start(30000);
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_TRUE(acted);
  EXPECT_FALSE(script.Finished());
  EXPECT_EQ(script.Stuck(), "still modal after the last step");
}

TEST(ModalScript, ALoopThatEndsAfterTheLastStepFinishesTheScript) {
  TForm* dialog = Dialog();
  QTimer ok;
  ok.setSingleShot(true);
  QObject::connect(&ok, &QTimer::timeout, [&] { dialog->ModalResult = mrOk; });
  ModalScript script({dialog}, {{[&] { return dialog->isVisible(); }, [&] { ok.start(300); }}});
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(script.Finished()) << script.Stuck();
}

}  // namespace
