// The main window driven through its real widgets on the offscreen platform:
// start state, tab order, "Go" with the worked tables, the width rules, the
// failure display and the loss of the heading column.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

#include <malloc.h>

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

enum Box { k64 = 1, k16 = 2, k8 = 4, k4 = 8 };

QStringList Row(const veltrano::ui::TStringGrid& grid, int row) {
  QStringList cells;
  for (int col = 0; col < grid.ColCount(); ++col) cells << grid.Shown(col, row);
  return cells;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QSignalSpy> failures_;  // the texts of the failure boxes shown

  void SetBoxes(int boxes) {
    const std::pair<veltrano::TCheckBox*, int> all[] = {
        {form_->pre64, k64}, {form_->pre16, k16}, {form_->pre8, k8}, {form_->pre4, k4}};
    for (auto [box, bit] : all) {
      if (box->isChecked() != ((boxes & bit) != 0)) QTest::mouseClick(box, Qt::LeftButton);
    }
  }
  // Types a frequency over the field's text; a long one, or one with
  // control characters, is pasted.
  void TypeFrequency(const QString& text) {
    QTest::mouseClick(form_->foscedit, Qt::LeftButton);
    QTest::keySequence(form_->foscedit, QKeySequence::SelectAll);
    const bool control = std::any_of(text.begin(), text.end(), [](QChar c) { return c < u' '; });
    if (text.size() > 100 || control) {
      QApplication::clipboard()->setText(text);
      QTest::keySequence(form_->foscedit, QKeySequence::Paste);
    } else {
      QTest::keyClicks(form_->foscedit, text);
    }
  }
  void Go() { QTest::mouseClick(form_->GoBtn, Qt::LeftButton); }
  // The user drags the window's border to an outer size: the new size comes
  // from the platform.
  void UserResize(int width, int height) {
    const QSize frame = form_->frameGeometry().size() - form_->size();
    form_->windowHandle()->resize(QSize(width, height) - frame);
    QTRY_COMPARE(form_->size(), form_->windowHandle()->size());
  }
  void CheckGridFits() {
    const QRect grid = form_->sg->geometry();
    QCOMPARE(grid.topLeft(), QPoint(0, 80));  // the form's place
    QCOMPARE(grid.size(), QSize(form_->width() - TForm1::kGridRightGap,
                                std::max(0, form_->height() - TForm1::kGridBottomRoom)));
    QCOMPARE(form_->StatusBar1->geometry(),
             QRect(0, form_->height() - TForm1::kStatusBarHeight, form_->width(),
                   TForm1::kStatusBarHeight));
  }

 private slots:
  void init() {
    form_ = std::make_unique<TForm1>();
    failures_ = std::make_unique<QSignalSpy>(form_.get(), &TForm1::failureShown);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() {
    failures_.reset();
    form_.reset();
  }

  void startState() {
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Veltrano V1.0"));
    QCOMPARE(form_->pos(), QPoint(236, 144));
    QCOMPARE(form_->OuterWidth(), 440);
    QCOMPARE(form_->frameGeometry().size(), QSize(440, 509));
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));

    const auto& sg = *form_->sg;
    QCOMPARE(sg.RowCount(), 14);
    QCOMPARE(sg.ColCount(), 3);
    QCOMPARE(sg.FixedCols(), 1);
    QCOMPARE(Row(sg, 0), (QStringList{"baud", "div16_bdiv", "div16_error%"}));
    QCOMPARE(Row(sg, 1), (QStringList{"300", "", ""}));
    QCOMPARE(Row(sg, 13), (QStringList{"1000000", "", ""}));
    QCOMPARE(sg.CurrentCol(), 1);
    QCOMPARE(sg.CurrentRow(), 1);
    QCOMPARE(sg.Selection(), QRect(1, 1, 1, 1));
    CheckGridFits();


    QVERIFY(form_->AVRn->isChecked());
    QVERIFY(!form_->AVRd->isChecked());
    QVERIFY(!form_->pre64->isChecked());
    QVERIFY(form_->pre16->isChecked());
    QVERIFY(!form_->pre8->isChecked());
    QVERIFY(!form_->pre4->isChecked());
    QCOMPARE(form_->divspin->text(), QStringLiteral("12"));
    QCOMPARE(form_->divspin->MinValue(), 8);
    QCOMPARE(form_->divspin->MaxValue(), 16);
    QCOMPARE(form_->divspin->Increment(), 1);
    QCOMPARE(form_->freqcombo->currentIndex(), 1);
    QCOMPARE(form_->freqcombo->currentText(), QStringLiteral("1.8432"));
    // The list is the calculation's preset frequencies, in their order.
    QCOMPARE(form_->freqcombo->count(), qsizetype(veltrano::kPresetFrequencies.size()));
    for (int i = 0; i < form_->freqcombo->count(); ++i) {
      QCOMPARE(form_->freqcombo->itemText(i).toStdString(), veltrano::kPresetFrequencies[size_t(i)]);
    }
    QCOMPARE(form_->foscedit->text(), QStringLiteral("1.8432"));
    QCOMPARE(form_->divmask.Value(), 4095);
    QCOMPARE(form_->precount, 1);
    QCOMPARE(form_->fosc, 0);

    QCOMPARE(QApplication::focusWidget(), form_->foscedit);
    QCOMPARE(form_->foscedit->selectedText(), QStringLiteral("1.8432"));
  }

  // Every control of the form is the window's own, with its caption, above
  // the grid and inside the narrowest window; a caption is never cut. The
  // places themselves are the form's (form1.ui).
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("foscedit") << "foscedit"
                              << "";
    QTest::newRow("pre64") << "pre64"
                           << "pre=64";
    QTest::newRow("pre16") << "pre16"
                           << "pre=16";
    QTest::newRow("pre8") << "pre8"
                          << "pre=8";
    QTest::newRow("pre4") << "pre4"
                          << "pre=4";
    QTest::newRow("AVRn") << "AVRn"
                          << "AVR normal";
    QTest::newRow("AVRd") << "AVRd"
                          << "AVR double speed";
    QTest::newRow("divspin") << "divspin"
                             << "";
    QTest::newRow("GoBtn") << "GoBtn"
                           << "Go";
    QTest::newRow("freqcombo") << "freqcombo"
                               << "";
    QTest::newRow("SelFreq") << "SelFreq"
                             << "";
    QTest::newRow("Label1") << "Label1"
                            << "Quartz";
    QTest::newRow("Label2") << "Label2"
                            << "MHz";
    QTest::newRow("Label3") << "Label3"
                            << "baud = fosc/(pre*(bdiv+1))";
    QTest::newRow("Label4") << "Label4"
                            << "divisor";
    QTest::newRow("Label5") << "Label5"
                            << "bits";
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    auto* widget = form_->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget(), form_.get());
    QVERIFY(widget->isVisible());
    QVERIFY(widget->geometry().bottom() < form_->sg->geometry().top());
    QVERIFY(widget->geometry().right() < 440 - (form_->frameGeometry().width() - form_->width()));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), text);
      QCOMPARE(label->textFormat(), Qt::PlainText);
      const QFontMetrics metrics(label->font());
      QVERIFY(label->width() >= metrics.horizontalAdvance(text));
      QVERIFY(label->height() >= metrics.height());
      return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      QCOMPARE(button->text(), text);
      // A check box's or radio button's caption fits beside its mark.
      if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(text));
      }
    }
  }

  // What assistive technology hears for each control.
  void accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("heard");
    QTest::newRow("foscedit") << "foscedit" << int(QAccessible::EditableText)
                              << "Quartz frequency in MHz";
    QTest::newRow("divspin") << "divspin" << int(QAccessible::SpinBox) << "Divisor width in bits";
    QTest::newRow("freqcombo") << "freqcombo" << int(QAccessible::ComboBox)
                               << "Preset quartz frequencies in MHz";
    QTest::newRow("SelFreq") << "SelFreq" << int(QAccessible::Button)
                             << "Copy preset frequency to quartz frequency";
    QTest::newRow("GoBtn") << "GoBtn" << int(QAccessible::Button) << "Go";
    QTest::newRow("pre64") << "pre64" << int(QAccessible::CheckBox) << "pre=64";
    QTest::newRow("pre4") << "pre4" << int(QAccessible::CheckBox) << "pre=4";
    QTest::newRow("AVRn") << "AVRn" << int(QAccessible::RadioButton) << "AVR normal";
    QTest::newRow("AVRd") << "AVRd" << int(QAccessible::RadioButton) << "AVR double speed";
    QTest::newRow("sg") << "sg" << int(QAccessible::Table) << "Divisor table";
  }
  void accessibleNames() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, heard);
    QAccessibleInterface* iface =
        QAccessible::queryAccessibleInterface(form_->findChild<QWidget*>(name));
    QVERIFY(iface != nullptr);
    QCOMPARE(int(iface->role()), role);
    // An editable box is named by its text; its description says what it is.
    const QAccessible::Text text =
        name == QLatin1String("freqcombo") ? QAccessible::Description : QAccessible::Name;
    QCOMPARE(iface->text(text), heard);
  }

  void fonts() {
    QCOMPARE(form_->font().pixelSize(), 11);
    QCOMPARE(form_->sg->font().pixelSize(), 11);
    QCOMPARE(form_->Label3->font().pixelSize(), 13);
    // The fonts the installed packages provide, not a fallback.
    QVERIFY(QFontInfo(form_->font()).family().startsWith(QStringLiteral("Nimbus Sans Narrow")));
    QVERIFY(
        QFontInfo(form_->Label3->font()).family().startsWith(QStringLiteral("Liberation Serif")));
    // The widest heading fits its cell, 2 pixels in from the left.
    const QFontMetrics metrics(form_->sg->font());
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("div64_error%")) <= 64 - 2);
  }

  // Tab visits the controls in their tab order; of the radio buttons only
  // the checked one.
  void tabOrder() {
    QWidget* const expected[] = {form_->sg,        form_->pre64,   form_->pre16,   form_->pre8,
                                 form_->pre4,      form_->AVRn,    form_->divspin, form_->GoBtn,
                                 form_->freqcombo, form_->SelFreq, form_->foscedit};
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      // An editable box or spin field has its line edit as the focus widget.
      while (focus != nullptr && focus->parentWidget() != form_.get())
        focus = focus->parentWidget();
      QCOMPARE(focus, next);
    }
    // Tabbing back into the frequency field selects its whole text.
    QCOMPARE(form_->foscedit->selectedText(), QStringLiteral("1.8432"));

    // After a click on the other button, Tab stops at the newly checked one.
    QTest::mouseClick(form_->AVRd, Qt::LeftButton);
    form_->pre4->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form_->pre4, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->AVRd);
    QTest::keyClick(form_->AVRd, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->divspin);
  }

  // Keyboard alone chooses either AVR mode: the arrows reach an unchecked AVR
  // button (no tab stop), which Space then checks; moving the focus checks
  // nothing. With the AVR mode cleared neither button is a tab stop, yet
  // both stay reachable.
  void arrowKeysReachBothAvrButtons() {
    QTest::keyClick(form_->pre64, Qt::Key_Space);  // clears the AVR mode
    QVERIFY(form_->pre64->isChecked());
    QVERIFY(!form_->AVRn->isChecked() && !form_->AVRd->isChecked());
    QTest::keyClick(form_->pre64, Qt::Key_Space);

    QTestEventList down = [] {
      QTestEventList keys;
      keys.addKeyClick(Qt::Key_Down);
      return keys;
    }();
    form_->pre4->setFocus(Qt::TabFocusReason);
    down.simulate(form_->pre4);
    QCOMPARE(QApplication::focusWidget(), form_->AVRn);
    down.simulate(form_->AVRn);
    QCOMPARE(QApplication::focusWidget(), form_->AVRd);
    QVERIFY(!form_->AVRn->isChecked() && !form_->AVRd->isChecked());

    QTest::keyClick(form_->AVRd, Qt::Key_Space);
    QVERIFY(form_->AVRd->isChecked());
    QVERIFY(form_->pre8->isChecked() && !form_->pre16->isChecked());
    QCOMPARE(form_->divmask.Value(), 4095);

    QTest::keyClick(form_->AVRd, Qt::Key_Up);  // back to the unchecked "AVR normal"
    QCOMPARE(QApplication::focusWidget(), form_->AVRn);
    QTest::keyClick(form_->AVRn, Qt::Key_Space);
    QVERIFY(form_->AVRn->isChecked() && !form_->AVRd->isChecked());
    QVERIFY(form_->pre16->isChecked() && !form_->pre8->isChecked());
    QTest::keyClick(form_->AVRn, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), form_->AVRd);
    QTest::keyClick(form_->AVRd, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), form_->divspin);
  }

  // A click released anywhere over a button's designed rectangle counts,
  // right of its caption too.
  void clickAnywhereOverButton_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"pre64", "pre8", "AVRn", "AVRd"}) QTest::newRow(name) << name;
  }
  void clickAnywhereOverButton() {
    QFETCH(QString, name);
    QTest::mouseClick(form_->AVRd, Qt::LeftButton);  // AVRn unchecked, so it can take a click
    auto* button = form_->findChild<QAbstractButton*>(name);
    const bool was = button->isChecked();
    const QPoint far_right(button->width() - 1, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, far_right);
    QCOMPARE(button->isChecked(), name == QLatin1String("AVRd") ? was : !was);
    if (name == QLatin1String("AVRn")) QVERIFY(!form_->AVRd->isChecked());
  }

  // "Go" lays the table out for the boxes, widens the window for them and
  // shows every text the calculation computes for the typed frequency; the
  // texts themselves are the calculation's own tests'.
  void go_data() {
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("width");
    QTest::newRow("start inputs, pre16") << "1.8432" << int(k16) << 440;
    QTest::newRow("8 MHz, all four prescalers") << "8.0" << int(k64 | k16 | k8 | k4) << 610;
    QTest::newRow("three prescalers") << "20.0" << int(k16 | k8 | k4) << 485;
  }
  void go() {
    QFETCH(QString, frequency);
    QFETCH(int, boxes);
    QFETCH(int, width);
    SetBoxes(boxes);
    TypeFrequency(frequency);
    Go();
    QCOMPARE(failures_->count(), 0);
    QCOMPARE(form_->OuterWidth(), width);
    CheckGridFits();

    veltrano::TTextGrid computed;
    const veltrano::TComputed result =
        veltrano::Compute(computed, form_->Prescalers(), veltrano::kBaudRates,
                          frequency.toStdString(), form_->divmask, form_->NumberFormat());
    QCOMPARE(form_->fosc, result.fosc);
    QCOMPARE(form_->precount, result.layout.precount);
    QCOMPARE(form_->pretab, result.layout.pretab);
    QCOMPARE(form_->sg->RowCount(), computed.RowCount());
    QCOMPARE(form_->sg->ColCount(), computed.ColCount());
    for (int r = 0; r < computed.RowCount(); ++r) {
      for (int c = 0; c < computed.ColCount(); ++c) {
        QCOMPARE(form_->sg->Shown(c, r), QString::fromStdString(std::string(computed.Shown(c, r))));
      }
    }
  }

  // Enter presses "Go" only while the button has the focus.
  void enterOnGo() {
    SetBoxes(k16);
    TypeFrequency(QStringLiteral("8.0"));
    QTest::keyClick(form_->foscedit, Qt::Key_Return);
    QCOMPARE(form_->sg->Shown(1, 1), QString());
    form_->GoBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form_->GoBtn, Qt::Key_Return);
    QCOMPARE(form_->sg->Shown(1, 1), QStringLiteral("1665"));
  }

  void userResizeLimits_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("expected");
    QTest::newRow("too narrow") << 300 << 600 << 440;
    QTest::newRow("too wide") << 900 << 300 << 700;
    QTest::newRow("within") << 560 << 509 << 560;
  }
  void userResizeLimits() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, expected);
    UserResize(width, height);
    QCOMPARE(form_->OuterWidth(), expected);
    QCOMPARE(form_->frameGeometry().height(), height);
    CheckGridFits();
  }

  void goRestoresLayoutWidth() {
    UserResize(650, 509);
    Go();
    QCOMPARE(form_->OuterWidth(), 440);
    SetBoxes(k64 | k16 | k8 | k4);
    Go();
    QCOMPARE(form_->OuterWidth(), 610);
    UserResize(440, 700);
    QCOMPARE(form_->OuterWidth(), 440);
    Go();
    QCOMPARE(form_->OuterWidth(), 610);
    QCOMPARE(form_->frameGeometry().height(), 700);  // no layout touches the height
    CheckGridFits();
  }

  void lowWindowHidesGrid() {
    UserResize(440, 100);
    QCOMPARE(form_->sg->height(), 0);
    QVERIFY(form_->sg->visibleRegion().isEmpty());
    UserResize(440, 400);
    QVERIFY(form_->sg->height() > 250);
    CheckGridFits();
  }

  // With no prescaler the grid keeps a single column, and the rates become
  // data cells that a user selects, for the rest of the run.
  void headingColumnLost() {
    auto& sg = *form_->sg;
    SetBoxes(0);
    Go();
    QCOMPARE(sg.ColCount(), 1);
    QCOMPARE(form_->OuterWidth(), 440);
    QCOMPARE(sg.CurrentCol(), 0);
    QCOMPARE(sg.CurrentRow(), 1);
    QCOMPARE(sg.Selection(), QRect(0, 1, 1, 1));
    // The rates are data cells now: a click selects one.
    const QRect cell = sg.CellRect(0, 3);
    QVERIFY(cell.isValid());
    QTest::mouseClick(sg.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(sg.Selection(), QRect(0, 3, 1, 1));
    QCOMPARE(sg.model()->data(sg.model()->index(2, 0)).toString(), QStringLiteral("1200"));

    SetBoxes(k16);
    Go();
    QCOMPARE(sg.ColCount(), 3);
    QVERIFY(sg.CellRect(0, 1).isValid());
    QCOMPARE(Row(sg, 0), (QStringList{"baud", "div16_bdiv", "div16_error%"}));
    QCOMPARE(Row(sg, 1), (QStringList{"300", "383", " 0.0"}));
  }

  // A failed "Go" keeps its new layout and width (what stays in the cells
  // is the calculation's and the grid's own tests'), and the failure box
  // shows the message.
  void failedGoKeepsLayout() {
    auto& sg = *form_->sg;
    TypeFrequency(QStringLiteral("8.0"));
    Go();
    const int32_t fosc = form_->fosc;
    SetBoxes(k64 | k16 | k8);
    TypeFrequency(QStringLiteral("abc"));
    TBoxSeen box;
    CloseNextBox(box);
    Go();
    QVERIFY(box.seen);
    QCOMPARE(sg.ColCount(), 7);
    QCOMPARE(form_->precount, 3);
    QCOMPARE(form_->OuterWidth(), 485);
    QCOMPARE(form_->fosc, fosc);

    QCOMPARE(box.caption, QCoreApplication::applicationName());
    QCOMPARE(box.text, QStringLiteral("'abc' is not a valid floating point value."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    // After OK the focus is back on the button the click had focused.
    QTRY_COMPARE(QApplication::focusWidget(), form_->GoBtn);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The window takes input again: the next "Go" is computed normally.
    TypeFrequency(QStringLiteral("1.8432"));
    Go();
    QCOMPARE(Row(sg, 1), (QStringList{"300", "95", " 0.0", "383", " 0.0", "767", " 0.0"}));
  }

  void failureMessages_data() {
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("text");
    QTest::newRow("Hz beyond 32 bits") << "3000"
                                       << "Range check error.";
    QTest::newRow("markup stays text") << "<b>1</b>"
                                       << "'<b>1</b>' is not a valid floating point value.";
    // Pasted, cut to the field's 32767 characters: no number of that size.
    QTest::newRow("longest text the field takes")
        << QString(32767, u'9') + u'x'
        << u'\'' + QString(32767, u'9') + QStringLiteral("' is not a valid floating point value.");
    // The whole message, also after a NUL, which shows as the symbol for null.
    QTest::newRow("NUL first") << QChar(u'\0') + QStringLiteral("abc")
                               << QString::fromUtf8(
                                      "'\u2400abc' is not a valid floating point value.");
    QTest::newRow("NUL inside") << QStringLiteral("8") + QChar(u'\0') + QStringLiteral("0")
                                << QString::fromUtf8(
                                       "'8\u24000' is not a valid floating point value.");
    QTest::newRow("non-ASCII text")
        << QString::fromUtf8("1,5\u00b5")
        << QString::fromUtf8("'1,5\u00b5' is not a valid floating point value.");
  }
  void failureMessages() {
    QFETCH(QString, frequency);
    QFETCH(QString, text);
    TypeFrequency(frequency);
    form_->GoBtn->setFocus(Qt::TabFocusReason);
    TBoxSeen box;
    CloseNextBox(box);
    QTest::keyClick(form_->GoBtn, Qt::Key_Space);
    QVERIFY(box.seen);
    QCOMPARE(box.text, text);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(failures_->count(), 1);
    QCOMPARE(failures_->last().at(0).toString(), text);
    QTRY_COMPARE(QApplication::focusWidget(), form_->GoBtn);
    // The layout stands and no data cell was written.
    QCOMPARE(form_->sg->Shown(1, 1), QString());
  }

  // A long session of failures keeps the heap flat: heap in use after a
  // few thousand failure boxes, against the figure after a warm-up. Each box
  // that kept even 100 bytes would pass the bound. This is Qt's heap on the
  // offscreen platform, whose theme puts no icons on a dialog's buttons, for
  // boxes closed before they are drawn: the icons drawn under X11, which Qt's
  // pixmap cache keeps, only ui_failure_memory sees, in the real program.
  void failureBoxesKeepMemoryFlat() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator is not the one mallinfo2 reports on");
#else
    int closed = 0;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, [&closed] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box->accept();
        ++closed;
      }
    });
    closer.start();
    const auto show = [](int boxes) {
      for (int i = 0; i < boxes; ++i)
        veltrano::ui::ShowFailure(QStringLiteral("'abc' is not a valid floating point value."));
    };
    show(200);
    const size_t before = mallinfo2().uordblks;
    constexpr int kBoxes = 3000;
    show(kBoxes);
    const size_t after = mallinfo2().uordblks;
    QCOMPARE(closed, 200 + kBoxes);
    const double per_box = (double(after) - double(before)) / kBoxes;
    qInfo("heap in use %zu -> %zu bytes over %d boxes (%.1f bytes a box)", before, after, kBoxes,
          per_box);
    QVERIFY2(per_box < 100.0, qPrintable(QString::number(per_box)));
#endif
  }

  void captionIsApplicationTitle() {
    veltrano::ui::SetUpApplication(QStringLiteral("/opt/tools/MYCALC.EXE"));
    TypeFrequency(QStringLiteral("x"));
    TBoxSeen box;
    CloseNextBox(box);
    Go();
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("Mycalc"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("Mycalc"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Veltrano V1.0"));
    QCOMPARE(form_->windowHandle()->title(), QStringLiteral("Veltrano V1.0"));
    veltrano::ui::SetUpApplication(QStringLiteral("veltrano"));
  }

  void selFreqCopiesPreset() {
    form_->freqcombo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form_->freqcombo, Qt::Key_Down);
    QCOMPARE(form_->freqcombo->currentText(), QStringLiteral("2.0"));
    QTest::mouseClick(form_->SelFreq, Qt::LeftButton);
    QCOMPARE(form_->foscedit->text(), QStringLiteral("2.0"));
  }

  // Last: closing the window quits the application, which no later test
  // could survive. Its handler is entered as every other one is, by name.
  void closeEndsProgram() {
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QSignalSpy entered(form_.get(), &TForm1::handlerEntered);
    QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
    // Should the loop not end, end it with a code the test rejects.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(3); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form_->isVisible());
    QCOMPARE(entered.size(), 1);
    QCOMPARE(entered[0][0].toString(), QStringLiteral("FormClose"));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  veltrano::ui::SetUpApplication(QStringLiteral("veltrano"));
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
