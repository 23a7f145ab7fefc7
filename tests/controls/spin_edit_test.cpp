// The divisor-width spin edit: reading and writing its value, typing, pasting,
// stepping, auto-repeat and the correction when the focus leaves it.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltrano/controls/check_box.hpp"
#include "veltrano/controls/radio_button.hpp"
#include "veltrano/controls/spin_edit.hpp"

using veltrano::TCheckBox;
using veltrano::TRadioButton;
using veltrano::TSpinEdit;

namespace {

// A window with, in tab order: an edit, the spin edit under test (reading
// "12"), a push button, a check box, an unchecked radio button (no tab stop)
// and a second spin edit. Every handler appends to one log.
struct Window {
  QWidget top;
  QLineEdit* before = new QLineEdit(&top);
  TSpinEdit* spin = new TSpinEdit(&top);
  QPushButton* push = new QPushButton("push", &top);
  TCheckBox* box = new TCheckBox("box", &top);
  TRadioButton* radio = new TRadioButton("radio", &top);
  TSpinEdit* other = new TSpinEdit(&top);
  QStringList changes;  // the spin's text at each change
  std::vector<std::string> log;
  int beeps = 0;

  Window() {
    before->setGeometry(0, 0, 57, 22);
    spin->setGeometry(0, 30, 57, 22);
    push->setGeometry(0, 60, 57, 25);
    box->setGeometry(0, 90, 80, 17);
    radio->setGeometry(0, 110, 80, 17);
    other->setGeometry(100, 30, 57, 22);
    spin->SetRange(8, 16);
    other->SetRange(8, 16);
    spin->SetValue(12);
    // One log across the controls shows the order of their notifications.
    QObject::connect(spin, &QLineEdit::textChanged, [this](const QString& text) {
      changes << text;
      log.push_back("spin:" + text.toStdString());
    });
    spin->SetBeep([this] { ++beeps; });
    QObject::connect(other, &QLineEdit::textChanged,
                     [this](const QString& text) { log.push_back("other:" + text.toStdString()); });
    QObject::connect(push, &QPushButton::clicked,
                     [this] { log.push_back("push sees " + spin->text().toStdString()); });
    QObject::connect(box, &TCheckBox::checkClicked,
                     [this] { log.push_back("box sees " + spin->text().toStdString()); });
    QObject::connect(radio, &TRadioButton::checkClicked,
                     [this] { log.push_back("radio sees " + spin->text().toStdString()); });
    top.resize(200, 140);
    top.show();
    top.activateWindow();
  }

  // Focus in the field with its whole text selected, as after Tab.
  void EnterByKeyboard() {
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
  }

  void Paste(const QString& text) {
    spin->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
  }

  // Puts text into the field without notifying anyone.
  void Preset(const QString& text) {
    const QSignalBlocker quiet(spin);
    spin->setText(text);
  }
};

// Typing, character by character, into the focused widget.
// Counts the events of the given types that reach `watched`.
struct TEventCounter : QObject {
  TEventCounter(QObject* watched, std::initializer_list<QEvent::Type> types) : types_(types) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (types_.contains(event->type())) ++count;
    return false;
  }
  int count = 0;

 private:
  QList<QEvent::Type> types_;
};

void Type(QWidget* widget, const QString& keys) {
  for (const QChar c : keys) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, static_cast<char>(c.unicode()));
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

QPoint Centre(QWidget* w) {
  return w->rect().center();
}

// Waits until a button with the auto-repeat timing of `like`, held down from
// now on, has repeated `repeats` times: the time in which `like` would have
// stepped as often, on a slow machine as on a fast one.
bool WaitForRepeats(const QToolButton* like, int repeats) {
  QToolButton clock;
  clock.setAutoRepeat(true);
  clock.setAutoRepeatDelay(like->autoRepeatDelay());
  clock.setAutoRepeatInterval(like->autoRepeatInterval());
  QSignalSpy clicks(&clock, &QAbstractButton::clicked);
  clock.setDown(true);
  return QTest::qWaitFor([&clicks, repeats] { return clicks.size() >= repeats; }, 10000);
}

}  // namespace

class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  void readSpinInteger_data();
  void readSpinInteger();
  void pastedTextIsReadAsValue_data();
  void pastedTextIsReadAsValue();
  void typing_data();
  void typing();
  void enterOnlyBeeps();
  void cutCopyPasteUndoPass();
  void setValue_data();
  void setValue();
  void steps_data();
  void steps();
  void stepButtonsTakeFocusAndUseLeftButtonOnly();
  void autoRepeat();
  void correctionOnLeaving_data();
  void correctionOnLeaving();
  void receivingControlMeetsCorrectedField_data();
  void receivingControlMeetsCorrectedField();
  void noCorrectionWhenWindowDeactivates();
  void entrySelection();
  void accessibility();
};

// The text-reading rule itself, straight from a table: no window needed.
void SpinEditTest::readSpinInteger_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("readable");
  QTest::addColumn<int>("value");
  QTest::newRow("plain") << "13" << true << 13;
  QTest::newRow("leading zeros") << "0009" << true << 9;
  QTest::newRow("leading blanks") << "   12" << true << 12;
  QTest::newRow("plus sign") << "+12" << true << 12;
  QTest::newRow("blanks and plus") << "  +12" << true << 12;
  QTest::newRow("minus") << "-12" << true << -12;
  QTest::newRow("minus zero") << "-0" << true << 0;
  QTest::newRow("trailing blank") << "12 " << false << 0;
  QTest::newRow("inner blank") << "1 2" << false << 0;
  QTest::newRow("blank after sign") << "+ 12" << false << 0;
  QTest::newRow("tab before") << "\t12" << false << 0;
  QTest::newRow("two signs") << "+-1" << false << 0;
  QTest::newRow("empty") << "" << false << 0;
  QTest::newRow("lone minus") << "-" << false << 0;
  QTest::newRow("lone plus") << "+" << false << 0;
  QTest::newRow("lone comma") << "," << false << 0;
  QTest::newRow("decimal fraction") << "12.0" << false << 0;
  QTest::newRow("letters") << "abc" << false << 0;
  QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << false << 0;
  QTest::newRow("fullwidth digits") << QString::fromUtf8("\uFF11\uFF12") << false << 0;
  QTest::newRow("dollar hex") << "$1F" << true << 31;
  QTest::newRow("dollar hex lower") << "$1f" << true << 31;
  QTest::newRow("x hex") << "x10" << true << 16;
  QTest::newRow("X hex") << "X10" << true << 16;
  QTest::newRow("0x hex") << "0xA" << true << 10;
  QTest::newRow("0X hex") << "0XaB" << true << 171;
  QTest::newRow("hex leading zeros") << "$000000010" << true << 16;
  QTest::newRow("hex max positive") << "0x7FFFFFFF" << true << INT_MAX;
  QTest::newRow("hex all ones") << "$FFFFFFFF" << true << -1;
  QTest::newRow("hex top bit") << "$80000000" << true << INT_MIN;
  QTest::newRow("minus hex") << "-$1" << true << -1;
  QTest::newRow("minus hex all ones") << "-$FFFFFFFF" << true << 1;
  QTest::newRow("minus hex top bit") << "-$80000000" << true << INT_MIN;
  QTest::newRow("blanks minus hex") << "  -x10" << true << -16;
  QTest::newRow("hex too wide") << "$100000000" << false << 0;
  QTest::newRow("dollar alone") << "$" << false << 0;
  QTest::newRow("0x alone") << "0x" << false << 0;
  QTest::newRow("hex bad digit") << "$1G" << false << 0;
  QTest::newRow("hex sign inside") << "0x-1" << false << 0;
  QTest::newRow("hex blank inside") << "$ 1" << false << 0;
  QTest::newRow("int max") << "2147483647" << true << INT_MAX;
  QTest::newRow("above int max") << "2147483648" << false << 0;
  QTest::newRow("int min") << "-2147483648" << true << INT_MIN;
  QTest::newRow("below int min") << "-2147483649" << false << 0;
  QTest::newRow("twenty digits") << "99999999999999999999" << false << 0;
  QTest::newRow("huge paste") << QString(100000, u'9') << false << 0;
}

void SpinEditTest::readSpinInteger() {
  QFETCH(QString, text);
  QFETCH(bool, readable);
  QFETCH(int, value);
  const std::optional<std::int32_t> read = veltrano::ReadSpinInteger(text);
  QCOMPARE(read.has_value(), readable);
  if (readable) QCOMPARE(*read, value);
}

// Pasted text of any form stands as it is and is read by that rule; text
// that reads as nothing reads as the minimum.
void SpinEditTest::pastedTextIsReadAsValue_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("plain") << "13" << 13;
  QTest::newRow("hex") << "$1F" << 31;
  QTest::newRow("letters") << "abc" << 8;
  QTest::newRow("huge paste") << QString(100000, u'9') << 8;
}

void SpinEditTest::pastedTextIsReadAsValue() {
  QFETCH(QString, text);
  QFETCH(int, value);
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));

  win.Paste(text);
  const QString shown = text.left(win.spin->maxLength());
  QCOMPARE(win.spin->text(), shown);  // any pasted text stands as it is
  QCOMPARE(win.changes, QStringList{shown});
  QCOMPARE(win.spin->Value(), value);
  QCOMPARE(win.beeps, 0);
}

void SpinEditTest::typing_data() {
  QTest::addColumn<char>("separator");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QStringList>("changes");
  QTest::addColumn<int>("beeps");
  QTest::newRow("digits replace selection") << '.' << "20" << QStringList{"2", "20"} << 0;
  QTest::newRow("signs") << '.' << "-+" << QStringList{"-", "-+"} << 0;
  QTest::newRow("letter dropped") << '.' << "1a2" << QStringList{"1", "12"} << 1;
  QTest::newRow("blank dropped") << '.' << "1 2" << QStringList{"1", "12"} << 1;
  QTest::newRow("punctuation dropped") << '.' << "$x#/" << QStringList{} << 4;
  QTest::newRow("non-ASCII dropped")
      << '.' << QString::fromUtf8("\u00E9\u0663") << QStringList{} << 2;
  QTest::newRow("full stop separator") << '.' << "1.5" << QStringList{"1", "1.", "1.5"} << 0;
  QTest::newRow("comma separator") << ',' << "1,5" << QStringList{"1", "1,", "1,5"} << 0;
  QTest::newRow("full stop under comma") << ',' << "1.5" << QStringList{"1", "15"} << 1;
  QTest::newRow("backspace") << '.' << "9\b" << QStringList{"9", ""} << 0;
  QTest::newRow("escape passes silently") << '.' << "\x1b" << QStringList{} << 0;
  QTest::newRow("enter") << '.' << "\r" << QStringList{} << 1;
}

void SpinEditTest::typing() {
  QFETCH(char, separator);
  QFETCH(QString, keys);
  QFETCH(QStringList, changes);
  QFETCH(int, beeps);
  Window win;
  win.spin->SetDecimalSeparator(QChar::fromLatin1(separator));
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.EnterByKeyboard();
  QCOMPARE(win.spin->selectedText(), QString("12"));

  Type(win.spin, keys);
  QCOMPARE(win.changes, changes);
  QCOMPARE(win.spin->text(), changes.isEmpty() ? QString("12") : changes.back());
  QCOMPARE(win.beeps, beeps);
}

void SpinEditTest::enterOnlyBeeps() {
  // In a dialog, Enter that reaches the dialog presses its default button.
  QDialog dialog;
  auto* spin = new TSpinEdit(&dialog);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setDefault(true);
  ok->move(0, 30);
  int beeps = 0;
  int presses = 0;
  spin->SetBeep([&beeps] { ++beeps; });
  QObject::connect(ok, &QPushButton::clicked, [&presses] { ++presses; });
  dialog.show();
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  spin->setFocus(Qt::TabFocusReason);

  QTest::keyClick(spin, Qt::Key_Return);
  QTest::keyClick(spin, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(beeps, 2);
  QCOMPARE(presses, 0);
  QVERIFY(dialog.isVisible());
  QCOMPARE(spin->text(), QString("0"));
}

void SpinEditTest::cutCopyPasteUndoPass() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.EnterByKeyboard();

  QTest::keyClick(win.spin, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("12"));
  QTest::keyClick(win.spin, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(win.spin->text(), QString());
  QTest::keyClick(win.spin, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(win.spin->text(), QString("12"));
  QTest::keyClick(win.spin, Qt::Key_End);
  QTest::keyClick(win.spin, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(win.changes, (QStringList{"", "12", "1212"}));
  QCOMPARE(win.beeps, 0);
}

void SpinEditTest::setValue_data() {
  QTest::addColumn<QString>("initial");
  QTest::addColumn<int>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("same text") << "12" << 12 << "12";
  QTest::newRow("in range") << "12" << 13 << "13";
  QTest::newRow("above range") << "12" << 20 << "16";
  QTest::newRow("above range at max") << "16" << 100 << "16";
  QTest::newRow("below range") << "12" << -5 << "8";
  QTest::newRow("int max") << "12" << INT_MAX << "16";
  QTest::newRow("int min") << "12" << INT_MIN << "8";
  QTest::newRow("empty field") << "" << 8 << "8";
  QTest::newRow("blank and sign rewritten") << " +12" << 12 << "12";
  QTest::newRow("hex rewritten") << "$C" << 12 << "12";
}

void SpinEditTest::setValue() {
  QFETCH(QString, initial);
  QFETCH(int, value);
  QFETCH(QString, text);
  Window win;
  win.Preset(initial);

  win.spin->SetValue(value);
  QCOMPARE(win.spin->text(), text);
  QCOMPARE(win.changes, text == initial ? QStringList{} : QStringList{text});
}

void SpinEditTest::steps_data() {
  QTest::addColumn<QString>("initial");
  QTest::addColumn<int>("direction");
  QTest::addColumn<QString>("text");
  QTest::newRow("up") << "12" << +1 << "13";
  QTest::newRow("down") << "12" << -1 << "11";
  QTest::newRow("up at max") << "16" << +1 << "16";
  QTest::newRow("down at min") << "8" << -1 << "8";
  QTest::newRow("up from empty") << "" << +1 << "9";
  QTest::newRow("down from empty") << "" << -1 << "8";
  QTest::newRow("down from letters") << "abc" << -1 << "8";
  QTest::newRow("up from int max") << "2147483647" << +1 << "16";
  QTest::newRow("down from int max") << "2147483647" << -1 << "16";
  QTest::newRow("up from hex int max") << "$7FFFFFFF" << +1 << "16";
  QTest::newRow("down from int min") << "-2147483648" << -1 << "8";
  QTest::newRow("up from int min") << "-2147483648" << +1 << "8";
  QTest::newRow("down from above range") << "20" << -1 << "16";
  QTest::newRow("up from below range") << "5" << +1 << "8";
  QTest::newRow("up from blanks and sign") << " +12" << +1 << "13";
}

void SpinEditTest::steps() {
  QFETCH(QString, initial);
  QFETCH(int, direction);
  QFETCH(QString, text);
  const QStringList expected = text == initial ? QStringList{} : QStringList{text};

  for (const char* way : {"key", "button"}) {
    Window win;
    QVERIFY(QTest::qWaitForWindowActive(&win.top));
    win.spin->setFocus(Qt::MouseFocusReason);
    win.Preset(initial);
    if (way == std::string("key")) {
      QTest::keyClick(win.spin, direction > 0 ? Qt::Key_Up : Qt::Key_Down);
    } else {
      QToolButton* button = direction > 0 ? win.spin->UpButton() : win.spin->DownButton();
      QTest::mouseClick(button, Qt::LeftButton, {}, Centre(button));
    }
    QVERIFY2(win.spin->text() == text, way);
    QVERIFY2(win.changes == expected, way);
  }
}

void SpinEditTest::stepButtonsTakeFocusAndUseLeftButtonOnly() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.other->setFocus(Qt::MouseFocusReason);
  Type(win.other,
       "\b\b"
       "20");
  win.log.clear();

  // The press moves the focus into the field: the other field is left and
  // corrected before this one steps.
  QToolButton* up = win.spin->UpButton();
  QTest::mousePress(up, Qt::LeftButton, {}, Centre(up));
  QCOMPARE(QApplication::focusWidget(), win.spin);
  QVERIFY(!win.spin->hasSelectedText());
  QCOMPARE(win.log, (std::vector<std::string>{"other:16"}));
  QTest::mouseRelease(up, Qt::LeftButton, {}, Centre(up));
  QCOMPARE(win.log, (std::vector<std::string>{"other:16", "spin:13"}));

  // The other buttons do nothing on the arrows, and their presses never
  // reach the field beneath (a middle click would paste the selection there,
  // a right click open its text menu).
  TEventCounter field_heard(win.spin, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                       QEvent::MouseButtonDblClick, QEvent::ContextMenu});
  for (QToolButton* arrow : {up, win.spin->DownButton()}) {
    QTest::mouseClick(arrow, Qt::RightButton, {}, Centre(arrow));
    QTest::mouseClick(arrow, Qt::MiddleButton, {}, Centre(arrow));
    QTest::mouseDClick(arrow, Qt::MiddleButton, {}, Centre(arrow));
  }
  QCOMPARE(field_heard.count, 0);
  QCOMPARE(QApplication::activePopupWidget(), nullptr);
  QCOMPARE(win.spin->text(), QString("13"));

  // Released off the button: no step.
  QTest::mousePress(up, Qt::LeftButton, {}, Centre(up));
  QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-30, -30));
  QCOMPARE(win.spin->text(), QString("13"));
}

void SpinEditTest::autoRepeat() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  QToolButton* up = win.spin->UpButton();
  QVERIFY(up->autoRepeat());
  QCOMPARE(up->autoRepeatDelay(), 400);
  QCOMPARE(up->autoRepeatInterval(), 100);
  QVERIFY(win.spin->DownButton()->autoRepeat());
  QCOMPARE(win.spin->DownButton()->autoRepeatDelay(), 400);
  QCOMPARE(win.spin->DownButton()->autoRepeatInterval(), 100);

  // Room for many steps, so that no limit hides one.
  win.spin->SetRange(0, 1000000);
  win.spin->SetValue(0);
  win.changes.clear();
  auto steps = [&win] { return win.changes.size(); };

  QTest::mousePress(up, Qt::LeftButton, {}, Centre(up));
  QTRY_VERIFY_WITH_TIMEOUT(steps() >= 3, 10000);

  // Off the button the repeat pauses.
  QTest::mouseMove(up, QPoint(-30, -30));
  const auto paused_at = steps();
  QVERIFY(WaitForRepeats(up, 4));
  QCOMPARE(steps(), paused_at);

  // Back over it, it resumes; the release over it steps once more.
  QTest::mouseMove(up, Centre(up));
  QTRY_VERIFY_WITH_TIMEOUT(steps() > paused_at, 10000);
  const auto before_release = steps();
  QTest::mouseRelease(up, Qt::LeftButton, {}, Centre(up));
  QCOMPARE(steps(), before_release + 1);
  QVERIFY(WaitForRepeats(up, 2));
  QCOMPARE(steps(), before_release + 1);

  // Every step went up by one.
  for (qsizetype i = 0; i < win.changes.size(); ++i) {
    QCOMPARE(win.changes[i], QString::number(i + 1));
  }
}

void SpinEditTest::correctionOnLeaving_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("after");
  QTest::newRow("above range") << "20"
                               << "16";
  QTest::newRow("below range") << "5"
                               << "8";
  QTest::newRow("negative") << "-3"
                            << "8";
  QTest::newRow("in range") << "9"
                            << "9";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("lone sign") << "-"
                             << "-";
  QTest::newRow("above 32 bits reads 8") << "99999999999"
                                         << "99999999999";
}

void SpinEditTest::correctionOnLeaving() {
  QFETCH(QString, typed);
  QFETCH(QString, after);
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.EnterByKeyboard();
  Type(win.spin, "\b" + typed);
  QCOMPARE(win.spin->text(), typed);
  win.changes.clear();

  QTest::keyClick(win.spin, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), win.push);
  QCOMPARE(win.spin->text(), after);
  QCOMPARE(win.changes, after == typed ? QStringList{} : QStringList{after});
}

void SpinEditTest::receivingControlMeetsCorrectedField_data() {
  QTest::addColumn<QString>("receiver");
  QTest::addColumn<std::string>("handler");
  QTest::newRow("push button") << "push" << std::string("push sees 16");
  QTest::newRow("check box") << "box" << std::string("box sees 16");
  QTest::newRow("radio button") << "radio" << std::string("radio sees 16");
}

void SpinEditTest::receivingControlMeetsCorrectedField() {
  QFETCH(QString, receiver);
  QFETCH(std::string, handler);
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.EnterByKeyboard();
  Type(win.spin, "20");
  win.log.clear();

  QWidget* target = receiver == "push"  ? static_cast<QWidget*>(win.push)
                    : receiver == "box" ? static_cast<QWidget*>(win.box)
                                        : static_cast<QWidget*>(win.radio);

  // The field is corrected when the press moves the focus, before the click.
  QTest::mousePress(target, Qt::LeftButton, {}, QPoint(8, 8));
  QCOMPARE(win.spin->text(), QString("16"));
  QCOMPARE(win.log, (std::vector<std::string>{"spin:16"}));
  QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(8, 8));
  QCOMPARE(win.log, (std::vector<std::string>{"spin:16", handler}));
}

void SpinEditTest::noCorrectionWhenWindowDeactivates() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.EnterByKeyboard();
  Type(win.spin, "20");

  QWidget elsewhere;
  elsewhere.resize(100, 50);
  elsewhere.move(400, 0);
  elsewhere.show();
  elsewhere.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
  QVERIFY(!win.spin->hasFocus());
  QCOMPARE(win.spin->text(), QString("20"));

  win.top.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  QCOMPARE(QApplication::focusWidget(), win.spin);
  QCOMPARE(win.spin->text(), QString("20"));
  QTest::keyClick(win.spin, Qt::Key_Tab);
  QCOMPARE(win.spin->text(), QString("16"));
}

void SpinEditTest::entrySelection() {
  Window win;
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.Preset("1234");

  win.EnterByKeyboard();
  QCOMPARE(win.spin->selectedText(), QString("1234"));
  QTest::keyClick(win.spin, Qt::Key_Tab);
  QCOMPARE(win.spin->text(), QString("16"));  // left above range: corrected

  win.Preset("1234");
  win.push->setFocus(Qt::TabFocusReason);
  QTest::keyClick(win.push, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), win.spin);
  QCOMPARE(win.spin->selectedText(), QString("1234"));

  win.before->setFocus(Qt::MouseFocusReason);
  QCOMPARE(win.spin->text(), QString("16"));
  win.Preset("1234");
  QCOMPARE(win.spin->cursorPosition(), 4);
  const QPoint inside(3, win.spin->height() / 2);
  QTest::mouseClick(win.spin, Qt::LeftButton, {}, inside);
  QCOMPARE(QApplication::focusWidget(), win.spin);
  QVERIFY(!win.spin->hasSelectedText());
  QVERIFY(win.spin->cursorPosition() < 4);
}

// Assistive technology hears a spin box with the field's text, value and
// range, and a value it writes goes through the field's writing rule.
void SpinEditTest::accessibility() {
  Window win;
  win.spin->setAccessibleName("width");
  win.Preset("  +$0D");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(win.spin);
  QVERIFY(iface != nullptr);
  QCOMPARE(iface->role(), QAccessible::SpinBox);
  QCOMPARE(iface->text(QAccessible::Name), QString("width"));
  QCOMPARE(iface->text(QAccessible::Value), QString("  +$0D"));
  QVERIFY(iface->state().editable);
  QAccessibleValueInterface* value = iface->valueInterface();
  QVERIFY(value != nullptr);
  QCOMPARE(value->currentValue().toInt(), 13);
  QCOMPARE(value->minimumValue().toInt(), 8);
  QCOMPARE(value->maximumValue().toInt(), 16);
  QCOMPARE(value->minimumStepSize().toInt(), 1);
  value->setCurrentValue(40);
  QCOMPARE(win.spin->text(), QString("16"));
  QCOMPARE(win.log, (std::vector<std::string>{"spin:16"}));
}

QTEST_MAIN(SpinEditTest)
#include "spin_edit_test.moc"
