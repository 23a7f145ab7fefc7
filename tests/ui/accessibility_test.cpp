// The window as a screen reader meets it, through Qt's accessibility
// interfaces and events with accessibility switched on: the text fields answer
// every offset and boundary kind without hanging and report one attribute run
// over their text; the divisor-width field is a spin box with a text that
// reports its changes; the window, the spin buttons and the size grip have
// their roles and names; the grid reports its current cell when it takes the
// focus.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>

// Switching accessibility on without a screen reader is done through the
// platform's accessibility object, as Qt's own accessibility tests do.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "veltrano/controls/combo_box.hpp"
#include "veltrano/controls/spin_edit.hpp"
#include "veltrano/ui/application.hpp"
#include "veltrano/ui/form1.hpp"
#include "veltrano/ui/string_grid.hpp"

using veltrano::ui::TForm1;

namespace {

// What the update handler saw of one event.
struct TSeen {
  QAccessible::Event type;
  QObject* object;
  int child;
  QVariant value;  // of a value change
};

QList<TSeen>& Seen() {
  static QList<TSeen> seen;
  return seen;
}

void RecordEvent(QAccessibleEvent* event) {
  QVariant value;
  if (event->type() == QAccessible::ValueChanged) {
    value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
  }
  Seen().append({event->type(), event->object(), event->child(), value});
}

bool IsTextEvent(QAccessible::Event type) {
  return type == QAccessible::TextInserted || type == QAccessible::TextRemoved ||
         type == QAccessible::TextUpdated;
}

const QAccessible::TextBoundaryType kAllKinds[] = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

bool CutsText(QAccessible::TextBoundaryType kind) {
  return kind == QAccessible::CharBoundary || kind == QAccessible::WordBoundary ||
         kind == QAccessible::SentenceBoundary;
}

// One answer of textBeforeOffset, textAtOffset or textAfterOffset.
struct TAnswer {
  QString text;
  int start;
  int end;
  bool operator==(const TAnswer&) const = default;
};

char* toString(const TAnswer& a) {
  return QTest::toString(QStringLiteral("\"%1\" [%2, %3]").arg(a.text).arg(a.start).arg(a.end));
}

enum EWhich { kBefore, kAt, kAfter };

TAnswer Ask(QAccessibleTextInterface* text, EWhich which, int offset,
            QAccessible::TextBoundaryType kind) {
  TAnswer a{{}, -7, -7};
  switch (which) {
    case kBefore:
      a.text = text->textBeforeOffset(offset, kind, &a.start, &a.end);
      break;
    case kAt:
      a.text = text->textAtOffset(offset, kind, &a.start, &a.end);
      break;
    case kAfter:
      a.text = text->textAfterOffset(offset, kind, &a.start, &a.end);
      break;
  }
  return a;
}

}  // namespace

Q_DECLARE_METATYPE(TAnswer)

class AccessibilityTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;

  QLineEdit* Field(const QString& name) const {
    if (name == QLatin1String("foscedit")) return form_->foscedit;
    if (name == QLatin1String("freqcombo")) return form_->freqcombo->lineEdit();
    return form_->divspin;
  }
  static QAccessibleTextInterface* TextOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->textInterface() : nullptr;
  }

 private slots:
  void initTestCase() {
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility* accessibility = platform ? platform->accessibility() : nullptr;
    QVERIFY(accessibility != nullptr);
    QAccessible::installUpdateHandler(RecordEvent);
    accessibility->setActive(true);
    QVERIFY(QAccessible::isActive());
  }
  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    Seen().clear();
  }
  void cleanup() { form_.reset(); }

  // Every offset from the cursor (-2) and the end (-1) past the length, and
  // every boundary kind, in each of the three text fields: the answer is a
  // piece of the text at its place, the piece at an offset inside the text
  // holds it, and the pieces before and after adjoin it. Qt 6.4's own answer
  // for a word or sentence never returns at the end of the text; a hang fails
  // by the test's time-out.
  void textAnswersEveryOffset_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (const char* field : {"foscedit", "freqcombo", "divspin"}) {
      for (const char* text : {"4.0", "1.8432", "", "12 ab. Cd e", "x"}) {
        QTest::addRow("%s %s", field, text) << field << text;
      }
    }
  }
  void textAnswersEveryOffset() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QLineEdit* edit = Field(field);
    edit->setText(text);
    QAccessibleTextInterface* iface = TextOf(edit);
    QVERIFY(iface != nullptr);
    const int length = static_cast<int>(text.size());
    QCOMPARE(iface->characterCount(), length);
    for (const QAccessible::TextBoundaryType kind : kAllKinds) {
      for (int offset = -2; offset <= length + 1; ++offset) {
        const QByteArray where = QStringLiteral("kind %1, offset %2").arg(kind).arg(offset).toUtf8();
        const TAnswer at = Ask(iface, kAt, offset, kind);
        const TAnswer before = Ask(iface, kBefore, offset, kind);
        const TAnswer after = Ask(iface, kAfter, offset, kind);
        if (offset > length) {
          for (const TAnswer& a : {at, before, after}) QCOMPARE(a, (TAnswer{{}, -1, -1}));
          continue;
        }
        for (const TAnswer& a : {at, before, after}) {
          QVERIFY2(0 <= a.start && a.start <= a.end && a.end <= length, where);
          QCOMPARE(a.text, text.mid(a.start, a.end - a.start));
        }
        const int place = offset == -2 ? edit->cursorPosition() : offset == -1 ? length : offset;
        if (!CutsText(kind)) {
          QCOMPARE(at, (TAnswer{text, 0, length}));
        } else if (place < length) {
          QVERIFY2(at.start <= place && place < at.end, where);
        } else {
          QCOMPARE(at.end, length);
        }
        // Neighbours adjoin the piece, and are empty only at the ends.
        QCOMPARE(before.end == at.start || before.end == 0, true);
        QCOMPARE(before.start == before.end, at.start == 0);
        QCOMPARE(after.start == at.end || after.start == length, true);
        QCOMPARE(after.start == after.end, at.end == length);
      }
    }
  }

  // The answers a screen reader asks for at the end of a number and inside
  // one; one character is one piece.
  void textAnswersAtTheEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("offset");
    QTest::addColumn<TAnswer>("answer");
    QTest::newRow("word at the end") << "4.0" << int(kAt) << int(QAccessible::WordBoundary) << 3
                                     << TAnswer{"4.0", 0, 3};
    QTest::newRow("character at the end")
        << "4.0" << int(kAt) << int(QAccessible::CharBoundary) << 3 << TAnswer{"", 3, 3};
    QTest::newRow("character before the end")
        << "4.0" << int(kBefore) << int(QAccessible::CharBoundary) << 3 << TAnswer{"0", 2, 3};
    QTest::newRow("sentence at the end") << "4.0" << int(kAt) << int(QAccessible::SentenceBoundary)
                                         << 3 << TAnswer{"4.0", 0, 3};
    QTest::newRow("word after the end")
        << "4.0" << int(kAfter) << int(QAccessible::WordBoundary) << 3 << TAnswer{"", 3, 3};
    QTest::newRow("number is one word")
        << "1.8432" << int(kAt) << int(QAccessible::WordBoundary) << 2 << TAnswer{"1.8432", 0, 6};
    QTest::newRow("one character") << "1.8432" << int(kAt) << int(QAccessible::CharBoundary) << 2
                                   << TAnswer{"8", 2, 3};
    QTest::newRow("word in words")
        << "12 ab" << int(kAt) << int(QAccessible::WordBoundary) << 4 << TAnswer{"ab", 3, 5};
    QTest::newRow("blank before a word")
        << "12 ab" << int(kBefore) << int(QAccessible::WordBoundary) << 4 << TAnswer{" ", 2, 3};
    QTest::newRow("last word from the end")
        << "12 ab" << int(kAt) << int(QAccessible::WordBoundary) << 5 << TAnswer{"ab", 3, 5};
    QTest::newRow("first word after")
        << "12 ab" << int(kAfter) << int(QAccessible::WordBoundary) << 0 << TAnswer{" ", 2, 3};
    QTest::newRow("line from the end")
        << "12 ab" << int(kAt) << int(QAccessible::LineBoundary) << 5 << TAnswer{"12 ab", 0, 5};
  }
  void textAnswersAtTheEnd() {
    QFETCH(QString, text);
    QFETCH(int, which);
    QFETCH(int, kind);
    QFETCH(int, offset);
    QFETCH(TAnswer, answer);
    form_->foscedit->setText(text);
    QAccessibleTextInterface* iface = TextOf(form_->foscedit);
    QVERIFY(iface != nullptr);
    QCOMPARE(Ask(iface, EWhich(which), offset, QAccessible::TextBoundaryType(kind)), answer);
  }

  // One attribute run covers the whole text from any offset, so a screen
  // reader that reads the field run by run reads the whole number.
  void attributesCoverTheText() {
    for (const char* name : {"foscedit", "freqcombo", "divspin"}) {
      QLineEdit* edit = Field(QString::fromLatin1(name));
      edit->setText(QStringLiteral("1.8432"));
      QAccessibleTextInterface* iface = TextOf(edit);
      QVERIFY2(iface != nullptr, name);
      for (int offset = 0; offset <= 6; ++offset) {
        int start = -7;
        int end = -7;
        iface->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 6);
      }
    }
  }

  // Each character's place on screen lies across the field (the line's
  // height may pass a low field's edge by a pixel), left to right, and the
  // point a quarter into it is the offset before it.
  void characterPlaces() {
    for (const char* name : {"foscedit", "freqcombo", "divspin"}) {
      QLineEdit* edit = Field(QString::fromLatin1(name));
      edit->setText(QStringLiteral("1.8432"));
      edit->setCursorPosition(3);
      QAccessibleTextInterface* iface = TextOf(edit);
      const QRect field(edit->mapToGlobal(QPoint(0, 0)), edit->size());
      int right = field.left();
      for (int offset = 0; offset < 6; ++offset) {
        const QRect place = iface->characterRect(offset);
        QVERIFY2(place.left() >= field.left() && place.right() <= field.right(), name);
        QVERIFY2(field.contains(place.center()), name);
        QVERIFY2(place.left() >= right && place.width() > 0, name);
        right = place.right();
        const QPoint quarter(place.left() + place.width() / 4, place.center().y());
        QCOMPARE(iface->offsetAtPoint(quarter), offset);
      }
      QCOMPARE(iface->characterRect(6), QRect());
    }
  }

  // The width field is a spin box with a text: stepping and typing reach the
  // update handler as value and text changes of the field, whose interface
  // has the text a screen reader reads back.
  void spinFieldReportsChanges() {
    veltrano::TSpinEdit* spin = form_->divspin;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(spin);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    QVERIFY(iface->textInterface() != nullptr);
    QVERIFY(iface->valueInterface() != nullptr);
    QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
             QStringLiteral("12"));

    const auto changes = [spin](QAccessible::Event type) {
      QList<TSeen> found;
      for (const TSeen& s : Seen()) {
        if (s.object == spin && (s.type == type || (type == QAccessible::TextUpdated &&
                                                    IsTextEvent(s.type)))) {
          found << s;
        }
      }
      return found;
    };
    spin->setFocus(Qt::TabFocusReason);
    Seen().clear();
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->text(), QStringLiteral("13"));
    QCOMPARE(changes(QAccessible::ValueChanged).size(), 1);
    QCOMPARE(changes(QAccessible::ValueChanged).at(0).value.toInt(), 13);
    QVERIFY(!changes(QAccessible::TextUpdated).isEmpty());

    Seen().clear();
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    QCOMPARE(spin->text(), QStringLiteral("12"));
    QCOMPARE(changes(QAccessible::ValueChanged).size(), 1);
    QCOMPARE(changes(QAccessible::ValueChanged).at(0).value.toInt(), 12);
    QVERIFY(!changes(QAccessible::TextUpdated).isEmpty());

    // Typing: each keystroke changes the text; the value is reported when
    // the value read changes.
    Seen().clear();
    QTest::keySequence(spin, QKeySequence::SelectAll);
    QTest::keyClicks(spin, QStringLiteral("9"));
    QCOMPARE(spin->text(), QStringLiteral("9"));
    QVERIFY(!changes(QAccessible::TextUpdated).isEmpty());
    QCOMPARE(changes(QAccessible::ValueChanged).size(), 1);
    QCOMPARE(changes(QAccessible::ValueChanged).at(0).value.toInt(), 9);
    Seen().clear();
    QTest::keyClicks(spin, QStringLiteral("-"));
    QCOMPARE(spin->text(), QStringLiteral("9-"));  // unreadable: the minimum, 8
    QCOMPARE(changes(QAccessible::ValueChanged).size(), 1);
    QCOMPARE(changes(QAccessible::ValueChanged).at(0).value.toInt(), 8);
    Seen().clear();
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, QStringLiteral("0"));  // "90": readable, out of range
    QCOMPARE(changes(QAccessible::ValueChanged).size(), 2);
    QCOMPARE(changes(QAccessible::ValueChanged).at(1).value.toInt(), 90);

    // A preset writes 12 from code: the screen reader hears that change too.
    QTest::keySequence(spin, QKeySequence::SelectAll);
    QTest::keyClicks(spin, QStringLiteral("13"));
    Seen().clear();
    QTest::mouseClick(form_->AVRd, Qt::LeftButton);
    QCOMPARE(spin->text(), QStringLiteral("12"));
    QCOMPARE(changes(QAccessible::ValueChanged).size(), 1);
    QCOMPARE(changes(QAccessible::ValueChanged).at(0).value.toInt(), 12);
  }

  // The roles and names that were missing: the window is a frame, the spin
  // buttons say what they do, the size grip is named.
  void rolesAndNames() {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Veltrano V1.0"));

    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(form_->divspin);
    QStringList buttons;
    for (int i = 0; i < spin->childCount(); ++i) {
      QAccessibleInterface* child = spin->child(i);
      if (child->role() == QAccessible::PushButton || child->role() == QAccessible::Button) {
        buttons << child->text(QAccessible::Name);
      }
    }
    QCOMPARE(buttons, (QStringList{"Increase", "Decrease"}));

    auto* grip = form_->StatusBar1->findChild<QSizeGrip*>();
    QVERIFY(grip != nullptr);
    QAccessibleInterface* grip_iface = QAccessible::queryAccessibleInterface(grip);
    QCOMPARE(grip_iface->role(), QAccessible::Separator);
    QCOMPARE(grip_iface->text(QAccessible::Name), QStringLiteral("Size grip"));
  }

  // Tabbing into the grid: Qt reports the grid focused, then the grid reports
  // its current cell focused, last, so a screen reader reads the cell.
  void gridReportsCurrentCellOnFocus() {
    auto* grid = form_->sg;
    form_->foscedit->setFocus(Qt::TabFocusReason);
    Seen().clear();
    QTest::keyClick(form_->foscedit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid);
    const int cell = grid->CurrentRow() * grid->ColCount() + grid->CurrentCol();
    const auto last_focus = [] {
      TSeen last{QAccessible::Event(0), nullptr, -2, {}};
      for (const TSeen& s : Seen()) {
        if (s.type == QAccessible::Focus) last = s;
      }
      return last;
    };
    QTRY_COMPARE(last_focus().child, cell);
    QCOMPARE(last_focus().object, grid);
    QAccessibleInterface* focused =
        QAccessible::queryAccessibleInterface(grid)->child(last_focus().child);
    QCOMPARE(focused->text(QAccessible::Name), grid->Shown(1, 1));
    QVERIFY(focused->state().focused);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  veltrano::ui::SetUpApplication(QStringLiteral("veltrano"));
  AccessibilityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "accessibility_test.moc"
