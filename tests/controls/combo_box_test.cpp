// The preset box: inline completion from its entries, never adding to them.
#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

#include "veltrano/controls/combo_box.hpp"

using veltrano::TComboBox;

namespace {

const QStringList kPresets = {"1.0", "1.8432", "2.0",     "3.6864",  "4.0",  "6.0",    "7.3728",
                              "8.0", "10.0",   "11.0592", "14.7456", "16.0", "18.432", "20.0"};

struct Window {
  QWidget top;
  TComboBox* combo = new TComboBox(&top);

  explicit Window(const QStringList& items) {
    combo->addItems(items);
    combo->setCurrentIndex(items.size() > 1 ? 1 : 0);
    combo->setGeometry(0, 0, 120, 22);
    top.resize(150, 40);
    top.show();
    top.activateWindow();
  }

  // Focus in the box with its whole text selected, then typing.
  void TypeOverAll(const QString& keys) {
    combo->setFocus(Qt::TabFocusReason);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, keys);
  }
};

// The rows of the drop-down list whose items report the focus to assistive
// technology.
QList<int> FocusedItems(TComboBox* combo) {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo)->child(0);
  QList<int> rows;
  if (list == nullptr || list->role() != QAccessible::List) return {-1};
  for (int i = 0; i < list->childCount(); ++i) {
    if (list->child(i)->state().focused) rows << i;
  }
  return rows;
}

}  // namespace

class ComboBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void completion_data();
  void completion();
  void completionIgnoresCaseAndTakesFirstEntry();
  void typedTextIsNeverAddedToList();
  void itemHeight();
  void listItemsFocusedOnlyWhileOpen_data();
  void listItemsFocusedOnlyWhileOpen();
};

void ComboBoxTest::completion_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("selected");
  QTest::newRow("1 completes to first entry") << "1"
                                              << "1.0"
                                              << ".0";
  QTest::newRow("next char replaces remainder") << "12"
                                                << "12"
                                                << "";
  QTest::newRow("longer prefix") << "1.8"
                                 << "1.8432"
                                 << "432";
  QTest::newRow("two-digit entry") << "14"
                                   << "14.7456"
                                   << ".7456";
  QTest::newRow("later entry") << "7"
                               << "7.3728"
                               << ".3728";
  QTest::newRow("whole entry typed") << "2.0"
                                     << "2.0"
                                     << "";
  QTest::newRow("no entry begins with it") << "9"
                                           << "9"
                                           << "";
  QTest::newRow("letters") << "abc"
                           << "abc"
                           << "";
  QTest::newRow("backspace removes remainder") << "1\b"
                                               << "1"
                                               << "";
  QTest::newRow("backspace then char before caret") << "1\b\b"
                                                    << ""
                                                    << "";
  QTest::newRow("typing after backspace completes again") << "1\b8"
                                                          << "18.432"
                                                          << ".432";
}

void ComboBoxTest::completion() {
  QFETCH(QString, keys);
  QFETCH(QString, text);
  QFETCH(QString, selected);
  Window win(kPresets);
  QVERIFY(QTest::qWaitForWindowActive(&win.top));

  win.TypeOverAll(keys);
  QCOMPARE(win.combo->Text(), text);
  QCOMPARE(win.combo->lineEdit()->selectedText(), selected);
  if (!selected.isEmpty()) {
    QCOMPARE(win.combo->lineEdit()->selectionStart(), text.size() - selected.size());
  }
}

void ComboBoxTest::completionIgnoresCaseAndTakesFirstEntry() {
  Window win({"Alpha", "alpine", "Beta"});
  QVERIFY(QTest::qWaitForWindowActive(&win.top));

  win.TypeOverAll("ALP");
  QCOMPARE(win.combo->Text().toLower(), QString("alpha"));
  QCOMPARE(win.combo->lineEdit()->selectedText(), QString("ha"));

  win.TypeOverAll("b");
  QCOMPARE(win.combo->Text().toLower(), QString("beta"));
  QCOMPARE(win.combo->lineEdit()->selectedText(), QString("eta"));
}

void ComboBoxTest::typedTextIsNeverAddedToList() {
  Window win(kPresets);
  QVERIFY(QTest::qWaitForWindowActive(&win.top));

  win.TypeOverAll("12");
  QTest::keyClick(win.combo, Qt::Key_Return);
  QVERIFY(win.combo->lineEdit()->hasFocus());
  win.combo->clearFocus();
  QCOMPARE(win.combo->Text(), QString("12"));
  QCOMPARE(win.combo->count(), kPresets.size());
  for (int i = 0; i < win.combo->count(); ++i) QCOMPARE(win.combo->itemText(i), kPresets[i]);

  // Choosing an entry from the keyboard still puts its text in the box.
  win.combo->setFocus(Qt::TabFocusReason);
  win.combo->setCurrentIndex(1);
  QTest::keyClick(win.combo, Qt::Key_Down);
  QCOMPARE(win.combo->Text(), QString("2.0"));
}

// Every entry of the drop-down list, also one added later, is as high as
// set: 8 entries of 13 pixels make a list 104 pixels high.
void ComboBoxTest::itemHeight() {
  Window win(kPresets);
  win.combo->setMaxVisibleItems(8);
  win.combo->SetItemHeight(13);
  win.combo->addItem("24.0");
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.combo->showPopup();
  QAbstractItemView* list = win.combo->view();
  QTRY_VERIFY(list->isVisible());
  for (int row : {0, 7, 14}) QCOMPARE(list->sizeHintForRow(row), 13);
  QCOMPARE(list->visualRect(list->model()->index(1, 0)).top(), 13);
  QCOMPARE(list->viewport()->height(), 8 * 13);
  win.combo->hidePopup();
}

void ComboBoxTest::listItemsFocusedOnlyWhileOpen_data() {
  QTest::addColumn<QString>("close");  // how the list closes, "" for never opened
  QTest::addColumn<QString>("text");   // the box's text then
  QTest::newRow("escape") << "escape"
                          << "1.8432";
  QTest::newRow("return chooses") << "return"
                                  << "3.6864";
  QTest::newRow("click chooses") << "click"
                                 << "3.6864";
  QTest::newRow("never opened, arrow key chooses") << ""
                                                   << "2.0";
}

// While the list is open its current entry has the focus; closed, however
// it closed, no entry reports the focus, and the box keeps its behaviour.
void ComboBoxTest::listItemsFocusedOnlyWhileOpen() {
  QFETCH(QString, close);
  QFETCH(QString, text);
  Window win(kPresets);
  auto* other = new QLineEdit(&win.top);
  other->setGeometry(0, 24, 120, 16);
  other->show();
  QVERIFY(QTest::qWaitForWindowActive(&win.top));
  win.combo->setFocus(Qt::TabFocusReason);
  QAbstractItemView* list = win.combo->view();
  if (close.isEmpty()) {
    QTest::keyClick(win.combo, Qt::Key_Down);
  } else {
    win.combo->showPopup();
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(FocusedItems(win.combo), QList<int>{3});
    if (close == "escape") {
      QTest::keyClick(list, Qt::Key_Escape);
    } else if (close == "return") {
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      const QPoint at = list->visualRect(list->model()->index(3, 0)).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    QTRY_VERIFY(!list->isVisible());
  }
  QCOMPARE(win.combo->Text(), text);
  QCOMPARE(win.combo->currentText(), text);
  QCOMPARE(FocusedItems(win.combo), QList<int>());
  other->setFocus(Qt::TabFocusReason);
  QCOMPARE(FocusedItems(win.combo), QList<int>());

  // Opened again, the list starts at the box's entry.
  win.combo->setFocus(Qt::TabFocusReason);
  win.combo->showPopup();
  QTRY_VERIFY(list->hasFocus());
  QCOMPARE(list->currentIndex().row(), win.combo->currentIndex());
  QCOMPARE(FocusedItems(win.combo), QList<int>{win.combo->currentIndex()});
  win.combo->hidePopup();
  QCOMPARE(FocusedItems(win.combo), QList<int>());
}

QTEST_MAIN(ComboBoxTest)
#include "combo_box_test.moc"
