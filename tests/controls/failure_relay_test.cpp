// A handler's failure travels back into the code that changed the control:
// the control's changing call throws it once the notification is delivered.
// A change the user made has no statement to fail, so the control refuses
// the failure and keeps nothing for a later call.
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <stdexcept>

#include "veltrano/controls/check_box.hpp"
#include "veltrano/controls/radio_button.hpp"
#include "veltrano/controls/spin_edit.hpp"

using veltrano::TCheckBox;
using veltrano::TRadioButton;
using veltrano::TSpinEdit;

namespace {

// `by_code` and `by_user` each change the control once more, so that it
// notifies every time.
template <typename Control, typename Signal>
void CheckRelay(Control* control, Signal notification, const std::function<void()>& by_code,
                const std::function<void()>& by_user) {
  bool fail = true;
  bool held = false;
  int notified = 0;
  QObject::connect(control, notification, control, [&] {
    ++notified;
    held = fail && control->HoldHandlerFailure(
                       std::make_exception_ptr(std::runtime_error("handler failed")));
  });

  QVERIFY_THROWS_EXCEPTION(std::runtime_error, by_code());
  QCOMPARE(notified, 1);
  QVERIFY(held);
  fail = false;
  by_code();  // nothing of the first failure is left to throw
  QCOMPARE(notified, 2);

  fail = true;
  by_user();
  QCOMPARE(notified, 3);
  QVERIFY(!held);
  fail = false;
  by_code();  // the refused failure was not kept either
  QCOMPARE(notified, 4);
}

}  // namespace

class FailureRelayTest : public QObject {
  Q_OBJECT

 private slots:
  void checkBox() {
    QWidget top;
    auto* box = new TCheckBox(QStringLiteral("box"), &top);
    box->resize(80, 17);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    CheckRelay(
        box, &TCheckBox::checkClicked, [box] { box->SetCheckedAsClick(!box->Checked()); },
        [box] { QTest::mouseClick(box, Qt::LeftButton); });
  }

  void radioButton() {
    QWidget top;
    auto* first = new TRadioButton(QStringLiteral("first"), &top);
    auto* second = new TRadioButton(QStringLiteral("second"), &top);
    first->setGeometry(0, 0, 80, 17);
    second->setGeometry(0, 20, 80, 17);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    // Only checking notifies: each change unchecks `first` first.
    CheckRelay(
        first, &TRadioButton::checkClicked,
        [first, second] {
          second->setChecked(true);
          first->setChecked(false);
          first->SetCheckedAsClick(true);
        },
        [first] {
          first->setChecked(false);
          QTest::mouseClick(first, Qt::LeftButton);
        });
  }

  void spinEdit() {
    QWidget top;
    auto* spin = new TSpinEdit(&top);
    spin->SetRange(8, 16);
    spin->setGeometry(0, 0, 57, 22);
    top.show();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    spin->setFocus();
    CheckRelay(
        spin, &QLineEdit::textChanged, [spin] { spin->SetValue(spin->Value() == 8 ? 9 : 8); },
        [spin] { QTest::keyClick(spin, spin->Value() == 8 ? Qt::Key_Up : Qt::Key_Down); });
  }
};

QTEST_MAIN(FailureRelayTest)
#include "failure_relay_test.moc"
