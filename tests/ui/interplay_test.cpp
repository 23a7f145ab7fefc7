// The interplay of the option controls in the real window, driven by mouse and
// keys on the offscreen platform: what each user action does to the AVR mode
// buttons, the prescaler boxes, the divisor-width field and divmask, and which
// handlers run, in order, nested ones included.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTestEventList>
#include <QToolButton>
#include <memory>
#include <stdexcept>

#include "veltrano/controls/check_box.hpp"
#include "veltrano/controls/combo_box.hpp"
#include "veltrano/controls/radio_button.hpp"
#include "veltrano/controls/spin_edit.hpp"
#include "veltrano/test/message_box.hpp"
#include "veltrano/ui/application.hpp"
#include "veltrano/ui/failure_display.hpp"
#include "veltrano/ui/form1.hpp"

using veltrano::test::CloseNextBox;
using veltrano::test::TBoxSeen;
using veltrano::ui::TForm1;

namespace {

QString Mark(bool checked) {
  return checked ? QStringLiteral("X") : QStringLiteral("-");
}

// The window with a failure on entry to one handler, as none of the option
// handlers has one of its own.
class TFailingForm : public TForm1 {
 public:
  QString failing;

 protected:
  void EnterHandler(const QString& handler) override {
    TForm1::EnterHandler(handler);
    if (handler == failing) throw std::runtime_error("Injected failure");
  }
};

}  // namespace

class InterplayTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TFailingForm> form_;
  std::unique_ptr<QSignalSpy> failures_;  // the texts of the failure boxes shown
  QStringList trace_;
  int beeps_ = 0;

  // "AVRn AVRd | pre64 pre16 pre8 pre4", each X (checked) or - (unchecked).
  QString States() const {
    return Mark(form_->AVRn->Checked()) + Mark(form_->AVRd->Checked()) + u'|' +
           Mark(form_->pre64->Checked()) + Mark(form_->pre16->Checked()) +
           Mark(form_->pre8->Checked()) + Mark(form_->pre4->Checked());
  }

  QWidget* Control(const QString& name) const {
    if (name == QLatin1String("up")) return form_->divspin->UpButton();
    if (name == QLatin1String("down")) return form_->divspin->DownButton();
    auto* widget = form_->findChild<QWidget*>(name);
    if (widget == nullptr) qFatal("no control %s", qPrintable(name));
    return widget;
  }

  // Selects the whole text of an edit field as a user does: a click into
  // it, then the select-all keys.
  static void SelectAllIn(QLineEdit* field) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    QTest::keySequence(field, QKeySequence::SelectAll);
  }
  static void TypeInto(QWidget* widget, const QString& text) {
    QTestEventList keys;
    keys.addKeyClicks(text);
    keys.simulate(widget);
  }
  static void PasteInto(QLineEdit* field, const QString& text) {
    SelectAllIn(field);
    QApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
  }

  // One user step: "click NAME", "space NAME", "type TEXT" (over the field's
  // whole text), "paste TEXT" (over it), "erase" (the field's whole text),
  // "key Up" / "key Down" (in the field), "tab" (from the focused control),
  // "preset TEXT" (typed over the preset box's text).
  void Do(const QString& step) {
    const qsizetype blank = step.indexOf(u' ');
    const QString verb = blank < 0 ? step : step.left(blank);
    const QString arg = blank < 0 ? QString() : step.mid(blank + 1);
    veltrano::TSpinEdit* field = form_->divspin;
    if (verb == QLatin1String("click")) {
      QTest::mouseClick(Control(arg), Qt::LeftButton);
    } else if (verb == QLatin1String("space")) {
      // The box is reached by Tab and Backtab, the keys a user has.
      QWidget* box = Control(arg);
      box->setFocus(Qt::TabFocusReason);
      QTest::keyClick(box, Qt::Key_Space);
    } else if (verb == QLatin1String("type")) {
      SelectAllIn(field);
      TypeInto(field, arg);
    } else if (verb == QLatin1String("paste")) {
      PasteInto(field, arg);
    } else if (verb == QLatin1String("erase")) {
      SelectAllIn(field);
      QTest::keyClick(field, Qt::Key_Backspace);
    } else if (verb == QLatin1String("key")) {
      if (!field->hasFocus()) QTest::mouseClick(field, Qt::LeftButton);
      QTest::keyClick(field, arg == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Down);
    } else if (verb == QLatin1String("tab")) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (verb == QLatin1String("preset")) {
      QLineEdit* edit = form_->freqcombo->lineEdit();
      SelectAllIn(edit);
      TypeInto(edit, arg);
    } else {
      qFatal("unknown step %s", qPrintable(step));
    }
  }

 private slots:
  void init() {
    form_ = std::make_unique<TFailingForm>();
    failures_ = std::make_unique<QSignalSpy>(form_.get(), &TForm1::failureShown);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    trace_.clear();
    beeps_ = 0;
    connect(form_.get(), &TForm1::handlerEntered, this,
            [this](const QString& handler) { trace_ << handler; });
    form_->divspin->SetBeep([this] { ++beeps_; });
  }
  void cleanup() {
    failures_.reset();
    form_.reset();
  }

  // Each user action from the start state or after a few set-up steps: the
  // states of the buttons and boxes, the field's text, divmask, the quartz
  // field and the handlers run, in order, nested ones included.
  void userActions_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("action");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("divmask");
    QTest::addColumn<QStringList>("handlers");
    QTest::addColumn<QString>("quartz");
    const QStringList none;
    const QStringList change{"divspinChange"};
    const QString start = QStringLiteral("1.8432");

    QTest::newRow("AVR normal from double speed")
        << QStringList{"click AVRd"} << QStringList{"click AVRn"} << "X-|-X--"
        << "12" << 4095 << QStringList{"AVRnClick"} << start;
    QTest::newRow("AVR normal from none with pre64, pre4, pre8, 13 bits")
        << QStringList{"click pre64", "click pre4", "click pre8", "click up"}
        << QStringList{"click AVRn"} << "X-|-X--"
        << "12" << 4095 << QStringList{"AVRnClick", "pre64Click", "pre4Click", "divspinChange"}
        << start;
    QTest::newRow("AVR normal with 20 typed: corrected first")
        << QStringList{"type 20"} << QStringList{"click AVRn"} << "X-|-X--"
        << "12" << 4095 << QStringList{"divspinChange", "AVRnClick", "divspinChange"} << start;
    QTest::newRow("AVR normal while checked, pre8 and no pre16 by hand")
        << QStringList{"click pre8", "click pre16"} << QStringList{"click AVRn"} << "X-|--X-"
        << "12" << 4095 << none << start;
    QTest::newRow("AVR double speed from normal")
        << QStringList{} << QStringList{"click AVRd"} << "-X|--X-"
        << "12" << 4095 << QStringList{"AVRdClick"} << start;
    QTest::newRow("AVR double speed from none with pre64, 16 bits")
        << QStringList{"click pre64", "type 16"} << QStringList{"click AVRd"} << "-X|--X-"
        << "12" << 4095 << QStringList{"AVRdClick", "pre64Click", "divspinChange"} << start;
    QTest::newRow("AVR double speed while checked, pre16 by hand")
        << QStringList{"click AVRd", "click pre16"} << QStringList{"click AVRd"} << "-X|-XX-"
        << "12" << 4095 << none << start;
    QTest::newRow("check pre64") << QStringList{} << QStringList{"click pre64"} << "--|XX--"
                                 << "12" << 4095 << QStringList{"pre64Click"} << start;
    QTest::newRow("check pre64 by Space in double speed")
        << QStringList{"click AVRd"} << QStringList{"space pre64"} << "--|X-X-"
        << "12" << 4095 << QStringList{"pre64Click"} << start;
    QTest::newRow("check pre64 with 5 typed: corrected first")
        << QStringList{"type 5"} << QStringList{"click pre64"} << "--|XX--"
        << "8" << 255 << QStringList{"divspinChange", "pre64Click"} << start;
    QTest::newRow("uncheck pre64: the mode stays none")
        << QStringList{"click pre64"} << QStringList{"click pre64"} << "--|-X--"
        << "12" << 4095 << QStringList{"pre64Click"} << start;
    QTest::newRow("check pre4") << QStringList{} << QStringList{"click pre4"} << "--|-X-X"
                                << "12" << 4095 << QStringList{"pre4Click"} << start;
    QTest::newRow("uncheck pre4 by Space")
        << QStringList{"click pre4"} << QStringList{"space pre4"} << "--|-X--"
        << "12" << 4095 << QStringList{"pre4Click"} << start;
    QTest::newRow("uncheck pre16: AVR normal stays")
        << QStringList{} << QStringList{"click pre16"} << "X-|----"
        << "12" << 4095 << none << start;
    QTest::newRow("check pre16 in double speed")
        << QStringList{"click AVRd"} << QStringList{"space pre16"} << "-X|-XX-"
        << "12" << 4095 << none << start;
    QTest::newRow("check pre8") << QStringList{} << QStringList{"click pre8"} << "X-|-XX-"
                                << "12" << 4095 << none << start;
    QTest::newRow("uncheck pre8 in double speed")
        << QStringList{"click AVRd"} << QStringList{"click pre8"} << "-X|----"
        << "12" << 4095 << none << start;
    QTest::newRow("field 13 by the up button")
        << QStringList{} << QStringList{"click up"} << "--|-X--"
        << "13" << 8191 << change << start;
    QTest::newRow("field 11 by the Down key in double speed")
        << QStringList{"click AVRd"} << QStringList{"key Down"} << "--|--X-"
        << "11" << 2047 << change << start;
    QTest::newRow("field 9 typed") << QStringList{} << QStringList{"type 9"} << "--|-X--"
                                   << "9" << 511 << change << start;
    QTest::newRow("field 16 typed, through 1")
        << QStringList{} << QStringList{"type 16"} << "--|-X--"
        << "16" << 65535 << QStringList{"divspinChange", "divspinChange"} << start;
    QTest::newRow("field emptied, then 12 typed: the mode stays none")
        << QStringList{} << QStringList{"erase", "type 12"} << "--|-X--"
        << "12" << 4095 << QStringList{"divspinChange", "divspinChange", "divspinChange"} << start;
    QTest::newRow("field 14 pasted") << QStringList{} << QStringList{"paste 14"} << "--|-X--"
                                     << "14" << 16383 << change << start;
    QTest::newRow("field back to 12 from 13 in double speed: mode stays none")
        << QStringList{"click AVRd", "click up"} << QStringList{"key Down"} << "--|--X-"
        << "12" << 4095 << change << start;
    QTest::newRow("field 12 pasted with leading blanks")
        << QStringList{} << QStringList{"paste   12"} << "X-|-X--"
        << "  12" << 4095 << change << start;
    QTest::newRow("field +12 pasted") << QStringList{} << QStringList{"paste +12"} << "X-|-X--"
                                      << "+12" << 4095 << change << start;
    QTest::newRow("field $C pasted") << QStringList{} << QStringList{"paste $C"} << "X-|-X--"
                                     << "$C" << 4095 << change << start;
    QTest::newRow("field '12 ' pasted reads 8")
        << QStringList{} << QStringList{"paste 12 "} << "--|-X--"
        << "12 " << 255 << change << start;
    QTest::newRow("field 20 typed")
        << QStringList{} << QStringList{"type 20"} << "--|-X--"
        << "20" << 4095 << QStringList{"divspinChange", "divspinChange"} << start;
    QTest::newRow("field 20 typed, left by Tab")
        << QStringList{} << QStringList{"type 20", "tab"} << "--|-X--"
        << "16" << 65535 << QStringList{"divspinChange", "divspinChange", "divspinChange"} << start;
    QTest::newRow("field 5 typed, left by a click into the quartz field")
        << QStringList{} << QStringList{"type 5", "click foscedit"} << "--|-X--"
        << "8" << 255 << QStringList{"divspinChange", "divspinChange"} << start;
    QTest::newRow("field -3 typed, left by Tab")
        << QStringList{"click up"} << QStringList{"type -3", "tab"} << "--|-X--"
        << "8" << 255 << QStringList{"divspinChange", "divspinChange", "divspinChange"} << start;
    QTest::newRow("field emptied, left by Tab")
        << QStringList{} << QStringList{"erase", "tab"} << "--|-X--"
        << "" << 255 << change << start;
    QTest::newRow("field a lone sign") << QStringList{} << QStringList{"type +", "tab"} << "--|-X--"
                                       << "+" << 255 << change << start;
    QTest::newRow("field a decimal separator")
        << QStringList{} << QStringList{"type .", "tab"} << "--|-X--"
        << "." << 255 << change << start;
    QTest::newRow("field letters pasted")
        << QStringList{} << QStringList{"paste abc", "tab"} << "--|-X--"
        << "abc" << 255 << change << start;
    QTest::newRow("Up at 16") << QStringList{"paste 16"} << QStringList{"key Up"} << "--|-X--"
                              << "16" << 65535 << none << start;
    QTest::newRow("Down at 8 by the button")
        << QStringList{"paste 8"} << QStringList{"click down"} << "--|-X--"
        << "8" << 255 << none << start;
    QTest::newRow("click SelFreq")
        << QStringList{"preset 14"} << QStringList{"click SelFreq"} << "X-|-X--"
        << "12" << 4095 << QStringList{"SelFreqClick"} << "14.7456";
  }
  void userActions() {
    QFETCH(QStringList, setup);
    QFETCH(QStringList, action);
    QFETCH(QString, states);
    QFETCH(QString, field);
    QFETCH(int, divmask);
    QFETCH(QStringList, handlers);
    QFETCH(QString, quartz);
    for (const QString& step : setup) Do(step);
    trace_.clear();
    const QString headings = form_->sg->Shown(0, 0) + form_->sg->Shown(1, 0);
    const int columns = form_->sg->ColCount();

    for (const QString& step : action) Do(step);
    QCOMPARE(trace_, handlers);
    QCOMPARE(States(), states);
    QCOMPARE(form_->divspin->text(), field);
    QCOMPARE(form_->divmask.Value(), divmask);
    QCOMPARE(form_->foscedit->text(), quartz);
    // Nothing recomputes or lays out the table but "Go".
    QCOMPARE(form_->sg->ColCount(), columns);
    QCOMPARE(form_->sg->Shown(0, 0) + form_->sg->Shown(1, 0), headings);
    QCOMPARE(form_->sg->Shown(1, 1), QString());
    QCOMPARE(failures_->count(), 0);
    QCOMPARE(beeps_, 0);
  }

  // "Go" meets the corrected field: typed "20" computes with 16 bits.
  void goAfterTyping20ComputesWith16Bits() {
    SelectAllIn(form_->foscedit);
    TypeInto(form_->foscedit, QStringLiteral("400"));
    Do(QStringLiteral("type 20"));
    QCOMPARE(form_->divmask.Value(), 4095);
    trace_.clear();
    QTest::mouseClick(form_->GoBtn, Qt::LeftButton);
    QCOMPARE(trace_, (QStringList{"divspinChange", "GoBtnClick"}));
    QCOMPARE(form_->divspin->text(), QStringLiteral("16"));
    QCOMPARE(form_->divmask.Value(), 65535);
    // 83332 does not fit 16 bits, 41665 does (and would not fit 12).
    QCOMPARE(form_->sg->Shown(1, 1), QStringLiteral("*83332*"));
    QCOMPARE(form_->sg->Shown(1, 2), QStringLiteral("41665"));
    QCOMPARE(form_->sg->Shown(1, 3), QStringLiteral("20832"));
  }

  // An emptied field reads 8 and stays empty on leaving; the up button
  // then steps from 8.
  void emptiedFieldStepsFrom8() {
    Do(QStringLiteral("erase"));
    QCOMPARE(form_->divmask.Value(), 255);
    Do(QStringLiteral("tab"));
    QCOMPARE(QApplication::focusWidget(), form_->GoBtn);
    QCOMPARE(form_->divspin->text(), QString());
    Do(QStringLiteral("click up"));
    QCOMPARE(form_->divspin->text(), QStringLiteral("9"));
    QCOMPARE(form_->divmask.Value(), 511);
    QCOMPARE(trace_, (QStringList{"divspinChange", "divspinChange"}));
  }

  // A step from a value far outside the range lands on the range's end,
  // without wrapping around at the ends of the 32-bit range.
  void stepsFromRangeEnds_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("pastedMask");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("divmask");
    // divmask after the paste: kept for a value read outside 8..16, 255 for
    // text that cannot be read.
    QTest::newRow("top of 32 bits, up") << "2147483647" << 4095 << "up"
                                        << "16" << 65535;
    QTest::newRow("top of 32 bits, down") << "2147483647" << 4095 << "down"
                                          << "16" << 65535;
    QTest::newRow("bottom of 32 bits, down") << "-2147483648" << 4095 << "down"
                                             << "8" << 255;
    QTest::newRow("bottom of 32 bits, up") << "-2147483648" << 4095 << "up"
                                           << "8" << 255;
    QTest::newRow("hex bottom, down") << "-$80000000" << 4095 << "down"
                                      << "8" << 255;
    QTest::newRow("hex all ones is -1, up") << "$FFFFFFFF" << 4095 << "up"
                                            << "8" << 255;
    QTest::newRow("beyond 32 bits reads 8, up") << "2147483648" << 255 << "up"
                                                << "9" << 511;
  }
  void stepsFromRangeEnds() {
    QFETCH(QString, pasted);
    QFETCH(int, pastedMask);
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(int, divmask);
    Do(QStringLiteral("paste ") + pasted);
    QCOMPARE(form_->divspin->text(), pasted);
    QCOMPARE(States(), QStringLiteral("--|-X--"));
    QCOMPARE(form_->divmask.Value(), pastedMask);
    Do(QStringLiteral("click ") + button);
    QCOMPARE(form_->divspin->text(), field);
    QCOMPARE(form_->divmask.Value(), divmask);
    QCOMPARE(trace_, (QStringList{"divspinChange", "divspinChange"}));
  }

  // A preset chosen while pre64 and pre4 are both checked unchecks both;
  // their handlers run with their box already unchecked and leave the new
  // AVR mode button checked.
  void presetUnchecksPre64AndPre4() {
    Do(QStringLiteral("click pre64"));
    Do(QStringLiteral("click pre4"));
    QCOMPARE(States(), QStringLiteral("--|XX-X"));
    QStringList seen;
    const QMetaObject::Connection watch =
        connect(form_.get(), &TForm1::handlerEntered, this,
                [this, &seen](const QString& handler) { seen << handler + u' ' + States(); });
    Do(QStringLiteral("click AVRd"));
    disconnect(watch);
    QCOMPARE(seen, (QStringList{"AVRdClick -X|XX-X", "pre64Click -X|-XXX", "pre4Click -X|--X-"}));
    QCOMPARE(States(), QStringLiteral("-X|--X-"));
    QCOMPARE(form_->divmask.Value(), 4095);
  }

  // Typing into the preset box completes to the first entry that begins
  // with the text; typing that begins no entry stays as typed, and the
  // button copies what the box shows.
  void presetCompletion() {
    QLineEdit* edit = form_->freqcombo->lineEdit();
    SelectAllIn(edit);
    TypeInto(edit, QStringLiteral("1"));
    QCOMPARE(form_->freqcombo->Text(), QStringLiteral("1.0"));
    QCOMPARE(edit->selectedText(), QStringLiteral(".0"));
    TypeInto(edit, QStringLiteral("2"));
    QCOMPARE(form_->freqcombo->Text(), QStringLiteral("12"));
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(form_->freqcombo->count(), 14);
    QTest::mouseClick(form_->SelFreq, Qt::LeftButton);
    QCOMPARE(form_->foscedit->text(), QStringLiteral("12"));
    QCOMPARE(form_->freqcombo->count(), 14);  // nothing added to the list
    QCOMPARE(trace_, QStringList{"SelFreqClick"});
  }

  // Enter in the field beeps and does nothing else, not even "Go".
  void enterInFieldOnlyBeeps() {
    Do(QStringLiteral("type 13"));
    trace_.clear();
    QTest::keyClick(form_->divspin, Qt::Key_Return);
    QTest::keyClick(form_->divspin, Qt::Key_Enter);
    QCOMPARE(beeps_, 2);
    QCOMPARE(trace_, QStringList());
    QCOMPARE(form_->divspin->text(), QStringLiteral("13"));
    QCOMPARE(form_->sg->Shown(1, 1), QString());
    QCOMPARE(QApplication::focusWidget(), form_->divspin);
  }

  // With the AVR mode at none Tab passes both radio buttons, either way.
  void tabSkipsRadioButtonsInModeNone() {
    Do(QStringLiteral("space pre4"));
    QCOMPARE(States(), QStringLiteral("--|-X-X"));
    QTest::keyClick(form_->pre4, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->divspin);
    QTest::keyClick(form_->divspin, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form_->pre4);
    // Checked again, the button is a tab stop.
    Do(QStringLiteral("click AVRd"));
    form_->pre4->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form_->pre4, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->AVRd);
  }

  // The preset button copies any text unchanged; only "Go" parses it.
  void presetButtonCopiesAnyText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "'' is not a valid floating point value.";
    QTest::newRow("letters") << "abc"
                             << "'abc' is not a valid floating point value.";
    QTest::newRow("markup") << "<i>8</i>"
                            << "'<i>8</i>' is not a valid floating point value.";
  }
  void presetButtonCopiesAnyText() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QLineEdit* edit = form_->freqcombo->lineEdit();
    SelectAllIn(edit);
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeInto(edit, typed);
    QCOMPARE(form_->freqcombo->Text(), typed);
    const qsizetype failures = failures_->count();
    QTest::mouseClick(form_->SelFreq, Qt::LeftButton);
    QCOMPARE(form_->foscedit->text(), typed);
    QCOMPARE(failures_->count(), failures);

    TBoxSeen box;
    CloseNextBox(box);
    QTest::mouseClick(form_->GoBtn, Qt::LeftButton);
    QVERIFY(box.seen);
    QCOMPARE(box.text, message);
    QCOMPARE(trace_, (QStringList{"SelFreqClick", "GoBtnClick"}));
  }

  // A failure in a nested handler ends the handler that started it too, at
  // that statement, and is shown once; the window goes on working.
  void nestedFailureShownOnceAndEndsOuter_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("divmask");
    // pre64Click fails inside AVRnClick's fourth step: pre8 and the field
    // stay as they were.
    QTest::newRow("check box handler") << QStringList{"click pre8", "click pre64"} << "pre64Click"
                                       << "X-|-XX-"
                                       << "12" << 4095;
    // divspinChange, run from a change of the field's text, fails inside
    // AVRdClick's last step: the text is written, divmask is not.
    QTest::newRow("field handler") << QStringList{"click up"} << "divspinChange"
                                   << "-X|--X-"
                                   << "12" << 8191;
  }
  void nestedFailureShownOnceAndEndsOuter() {
    QFETCH(QStringList, setup);
    QFETCH(QString, failing);
    QFETCH(QString, states);
    QFETCH(QString, field);
    QFETCH(int, divmask);
    for (const QString& step : setup) Do(step);
    trace_.clear();
    form_->failing = failing;
    const qsizetype failures = failures_->count();
    TBoxSeen box;
    CloseNextBox(box);
    Do(failing == QLatin1String("pre64Click") ? QStringLiteral("click AVRn")
                                              : QStringLiteral("click AVRd"));
    QVERIFY(box.seen);
    QCOMPARE(failures_->count(), failures + 1);
    QCOMPARE(box.text, QStringLiteral("Injected failure."));
    QCOMPARE(trace_.size(), 2);
    QCOMPARE(trace_.last(), failing);
    QCOMPARE(States(), states);
    QCOMPARE(form_->divspin->text(), field);
    QCOMPARE(form_->divmask.Value(), divmask);

    // The next action runs normally.
    form_->failing.clear();
    Do(QStringLiteral("click pre4"));
    QCOMPARE(form_->pre4->Checked(), true);
    QCOMPARE(failures_->count(), failures + 1);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  veltrano::ui::SetUpApplication(QStringLiteral("veltrano"));
  InterplayTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "interplay_test.moc"
