// The check box and the AVR mode radio button, driven by mouse and keyboard.
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <string>
#include <vector>

#include "veltrano/controls/check_box.hpp"
#include "veltrano/controls/radio_button.hpp"

using veltrano::TCheckBox;
using veltrano::TRadioButton;

namespace {

// A point on the indicator, where a click is a click whatever the style.
const QPoint kOnBox(8, 8);

// A window with a field, a check box, two radio buttons of one group and a
// push button, in that tab order.
struct Window {
  QWidget top;
  QLineEdit* field = new QLineEdit(&top);
  TCheckBox* box = new TCheckBox("box", &top);
  TRadioButton* first = new TRadioButton("first", &top);
  TRadioButton* second = new TRadioButton("second", &top);
  QPushButton* push = new QPushButton("push", &top);
  std::vector<std::string> log;

  Window() {
    int y = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{field, box, first, second, push}) {
      w->setGeometry(0, y, 150, 22);
      y += 24;
    }
    first->setChecked(true);
    // One log across the controls shows the order of their notifications.
    QObject::connect(box, &TCheckBox::checkClicked,
                     [this] { log.push_back(box->Checked() ? "box:X" : "box:-"); });
    QObject::connect(first, &TRadioButton::checkClicked, [this] { log.push_back(State("first")); });
    QObject::connect(second, &TRadioButton::checkClicked,
                     [this] { log.push_back(State("second")); });
    top.resize(160, 130);
    top.show();
    top.activateWindow();
  }

  std::string State(const std::string& who) const {
    return who + ":" + (first->Checked() ? "X" : "-") + (second->Checked() ? "X" : "-");
  }
};

}  // namespace

class ButtonsTest : public QObject {
  Q_OBJECT

 private slots:
  void checkBoxClickCountsOnReleaseOnly();
  void checkBoxSpaceToggles();
  void codeChangesAreSilent();
  void radioClickOnUncheckedChecksExclusivelyThenRuns();
  void radioClickOnCheckedRunsNothing();
  void radioTabStopsFollowCheckedState();
  void arrowKeysMoveFocusWithoutChecking();
  void radioAccessibility();
};

void ButtonsTest::checkBoxClickCountsOnReleaseOnly() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));

  QTest::mousePress(win.box, Qt::LeftButton, {}, kOnBox);
  QVERIFY(!win.box->Checked());
  QVERIFY(win.log.empty());
  QTest::mouseRelease(win.box, Qt::LeftButton, {}, kOnBox);
  QVERIFY(win.box->Checked());
  QCOMPARE(win.log, (std::vector<std::string>{"box:X"}));

  QTest::mouseClick(win.box, Qt::LeftButton, {}, kOnBox);
  QCOMPARE(win.log, (std::vector<std::string>{"box:X", "box:-"}));
  QCOMPARE(win.box->checkState(), Qt::Unchecked);

  // Only the left button clicks.
  QTest::mouseClick(win.box, Qt::RightButton, {}, kOnBox);
  QVERIFY(!win.box->Checked());
  QCOMPARE(win.log.size(), size_t{2});

  // A press that ends off the box is no click.
  QTest::mousePress(win.box, Qt::LeftButton, {}, kOnBox);
  QTest::mouseRelease(win.box, Qt::LeftButton, {}, QPoint(-20, -20));
  QVERIFY(!win.box->Checked());
  QCOMPARE(win.log.size(), size_t{2});
}

void ButtonsTest::checkBoxSpaceToggles() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(win.box, Qt::Key_Space);
  QTest::keyClick(win.box, Qt::Key_Space);
  QCOMPARE(win.log, (std::vector<std::string>{"box:X", "box:-"}));
}

// Code changes a box with Qt's setChecked; only a user's click notifies.
void ButtonsTest::codeChangesAreSilent() {
  Window win;
  win.box->setChecked(true);
  win.box->setChecked(false);
  win.first->setChecked(false);
  QVERIFY(!win.first->Checked());
  QVERIFY(!win.second->Checked());
  QVERIFY(win.log.empty());
}

void ButtonsTest::radioClickOnUncheckedChecksExclusivelyThenRuns() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.field->setFocus();

  QTest::mouseClick(win.second, Qt::LeftButton, {}, kOnBox);
  // Inside its handler the clicked button is checked and the other unchecked.
  QCOMPARE(win.log, (std::vector<std::string>{"second:-X"}));
  QVERIFY(!win.first->Checked());
  // The click moved the focus onto the button, although it was no tab stop.
  QCOMPARE(QApplication::focusWidget(), win.second);

  win.first->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(win.first, Qt::Key_Space);
  QCOMPARE(win.log, (std::vector<std::string>{"second:-X", "first:X-"}));
}

void ButtonsTest::radioClickOnCheckedRunsNothing() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  QTest::mouseClick(win.first, Qt::LeftButton, {}, kOnBox);
  QTest::keyClick(win.first, Qt::Key_Space);
  QVERIFY(win.first->Checked());
  QVERIFY(!win.second->Checked());
  QVERIFY(win.log.empty());
}

void ButtonsTest::radioTabStopsFollowCheckedState() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  auto tab_from_box = [&win] {
    win.box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(win.box, Qt::Key_Tab);
    return QApplication::focusWidget();
  };

  QCOMPARE(tab_from_box(), win.first);
  win.first->setChecked(false);
  QCOMPARE(tab_from_box(), win.push);  // neither checked: both skipped
  QTest::mouseClick(win.second, Qt::LeftButton, {}, kOnBox);
  QCOMPARE(tab_from_box(), win.second);

  win.push->setFocus(Qt::TabFocusReason);
  QTest::keyClick(win.push, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), win.second);
}

void ButtonsTest::arrowKeysMoveFocusWithoutChecking() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.first->setFocus(Qt::TabFocusReason);

  QTest::keyClick(win.first, Qt::Key_Down);
  QCOMPARE(QApplication::focusWidget(), win.second);  // reached, though no tab stop
  QVERIFY(win.first->Checked());
  QVERIFY(!win.second->Checked());
  QTest::keyClick(win.second, Qt::Key_Down);
  QCOMPARE(QApplication::focusWidget(), win.push);

  win.first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(win.first, Qt::Key_Up);
  QCOMPARE(QApplication::focusWidget(), win.box);
  QTest::keyClick(win.box, Qt::Key_Right);
  QCOMPARE(QApplication::focusWidget(), win.first);
  QVERIFY(win.log.empty());
  QVERIFY(!win.box->Checked());
}

// Assistive technology hears radio buttons, not check boxes, with their
// state; its press action is a user's click.
void ButtonsTest::radioAccessibility() {
  Window win;
  win.second->setText("&second");
  QAccessibleInterface* first = QAccessible::queryAccessibleInterface(win.first);
  QAccessibleInterface* second = QAccessible::queryAccessibleInterface(win.second);
  QVERIFY(first != nullptr && second != nullptr);
  QCOMPARE(first->role(), QAccessible::RadioButton);
  QCOMPARE(second->text(QAccessible::Name), QString("second"));
  QVERIFY(first->state().checkable);
  QVERIFY(first->state().checked);
  QVERIFY(!second->state().checked);

  QAccessibleActionInterface* action = second->actionInterface();
  QVERIFY(action != nullptr);
  QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
  action->doAction(QAccessibleActionInterface::pressAction());
  QVERIFY(second->state().checked);
  QVERIFY(!first->state().checked);
  QCOMPARE(win.log, (std::vector<std::string>{"second:-X"}));
  action->doAction(QAccessibleActionInterface::pressAction());  // already checked
  QCOMPARE(win.log.size(), size_t{1});
}

QTEST_MAIN(ButtonsTest)
#include "buttons_test.moc"
