// The string grid on its own, in a shown window: texts kept apart from the
// counts, the heading column, selection, copying, cell geometry, drawing and
// what assistive technology sees.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "veltrano/ui/string_grid.hpp"

using veltrano::ui::TStringGrid;

class GridTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QWidget> window_;
  TStringGrid* grid_ = nullptr;
  QLineEdit* other_ = nullptr;

  // A 14 x 5 grid with every cell named by its place: "c2r3".
  void Fill(int cols) {
    grid_->SetRowCount(14);
    grid_->SetColCount(cols);
    for (int c = 0; c < cols; ++c) {
      for (int r = 0; r < 14; ++r)
        grid_->SetCell(c, r, QStringLiteral("c%1r%2").arg(c).arg(r).toStdString());
    }
  }
  void Click(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect cell = grid_->CellRect(col, row);
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, modifiers, cell.center());
  }
  QImage Picture() { return grid_->grab().toImage(); }
  // The cells, in grid coordinates, whose accessible state passes `test`;
  // (-1, -1) stands for a cell the table does not give.
  QList<QPoint> AccessibleCells(const std::function<bool(const QAccessible::State&)>& test) {
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(grid_)->tableInterface();
    QList<QPoint> cells;
    for (int row = 0; row < grid_->RowCount(); ++row) {
      for (int col = 0; col < grid_->ColCount(); ++col) {
        QAccessibleInterface* cell = table->cellAt(row, col);
        if (cell == nullptr) {
          cells << QPoint(-1, -1);
        } else if (test(cell->state())) {
          cells << QPoint(col, row);
        }
      }
    }
    return cells;
  }
  // A point of the grid's own coordinates inside the cell, clear of its text.
  QPoint InCellBackground(int col, int row) {
    const QRect cell = grid_->CellRect(col, row);
    return grid_->viewport()->mapTo(grid_, cell.bottomRight() - QPoint(4, 4));
  }

 private slots:
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 420);
    grid_ = new TStringGrid(window_.get());
    grid_->setGeometry(0, 0, 595, 400);
    other_ = new QLineEdit(window_.get());
    other_->setGeometry(0, 400, 100, 20);
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    other_->setFocus(Qt::OtherFocusReason);
  }
  void cleanup() { window_.reset(); }

  void hiddenTextsReappear() {
    Fill(5);
    grid_->SetColCount(3);
    grid_->SetRowCount(10);
    QCOMPARE(grid_->model()->columnCount(), 2);
    QCOMPARE(grid_->model()->rowCount(), 9);
    QCOMPARE(grid_->Shown(3, 1), QString());
    QCOMPARE(grid_->Cell(3, 1), QStringLiteral("c3r1"));
    grid_->SetColCount(5);
    grid_->SetRowCount(14);
    QCOMPARE(grid_->model()->data(grid_->model()->index(12, 3)).toString(),
             QStringLiteral("c4r13"));
    QCOMPARE(grid_->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("c3r0"));
    QCOMPARE(grid_->model()->headerData(12, Qt::Vertical).toString(), QStringLiteral("c0r13"));
  }

  void countRules() {
    Fill(5);
    Click(4, 6);
    QCOMPARE(grid_->Selection(), QRect(4, 6, 1, 1));
    // The present count changes nothing, the selection included.
    Click(2, 2);
    Click(3, 4, Qt::ShiftModifier);
    grid_->SetColCount(5);
    QCOMPARE(grid_->Selection(), QRect(2, 2, 2, 3));
    // The current cell moves to the last column when its column goes.
    Click(4, 6);
    grid_->SetColCount(3);
    QCOMPARE(grid_->CurrentCol(), 2);
    QCOMPARE(grid_->CurrentRow(), 6);
    QCOMPARE(grid_->Selection(), QRect(2, 6, 1, 1));
    // ... and to the last row when its row goes.
    const int rows = grid_->RowCount();
    grid_->SetRowCount(4);
    QCOMPARE(grid_->CurrentRow(), 3);
    QCOMPARE(grid_->Selection(), QRect(2, 3, 1, 1));
    grid_->SetRowCount(rows);
    QCOMPARE(grid_->CurrentRow(), 3);
    // Without the heading column (the table object's rule) column 0 is a
    // model column, and the vertical header goes.
    grid_->SetColCount(0);
    QCOMPARE(grid_->CurrentCol(), 0);
    QCOMPARE(grid_->CurrentRow(), 1);
    QVERIFY(grid_->verticalHeader()->isHidden());
    QCOMPARE(grid_->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("c0r0"));
    grid_->SetColCount(5);
    QCOMPARE(grid_->model()->columnCount(), 5);
    QCOMPARE(grid_->model()->data(grid_->model()->index(0, 0)).toString(), QStringLiteral("c0r1"));
  }

  void displayOnly() {
    Fill(3);
    Click(1, 1);
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, grid_->CellRect(1, 1).center());
    QTest::keyClick(grid_, Qt::Key_F2);
    QTest::keyClicks(grid_, QStringLiteral("c1r5"));  // typing neither edits nor searches
    QVERIFY(grid_->viewport()->findChild<QLineEdit*>() == nullptr);
    QCOMPARE(grid_->Shown(1, 1), QStringLiteral("c1r1"));
    QCOMPARE(grid_->CurrentRow(), 1);
  }

  void selection_data() {
    QTest::addColumn<bool>("by_mouse");
    QTest::newRow("mouse drag") << true;
    QTest::newRow("shift and arrows") << false;
  }
  void selection() {
    QFETCH(bool, by_mouse);
    Fill(5);
    if (by_mouse) {
      QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, grid_->CellRect(2, 3).center());
      QTest::mouseMove(grid_->viewport(), grid_->CellRect(3, 4).center());
      QTest::mouseMove(grid_->viewport(), grid_->CellRect(4, 5).center());
      QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, grid_->CellRect(4, 5).center());
    } else {
      Click(2, 3);
      for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(grid_, key, Qt::ShiftModifier);
      }
    }
    QCOMPARE(grid_->Selection(), QRect(2, 3, 3, 3));
    // Moving left past the first data column selects no heading.
    Click(1, 3);
    QTest::keyClick(grid_, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(grid_, Qt::Key_Left);
    QCOMPARE(grid_->Selection(), QRect(1, 3, 1, 1));
  }

  void headingsNeverSelected() {
    Fill(5);
    Click(2, 2);
    QHeaderView* top = grid_->horizontalHeader();
    QHeaderView* left = grid_->verticalHeader();
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                      QPoint(top->sectionViewportPosition(1) + 10, 10));
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {},
                      QPoint(10, left->sectionViewportPosition(3) + 10));
    QTest::mouseClick(grid_->Corner(), Qt::LeftButton);
    QCOMPARE(grid_->Selection(), QRect(2, 2, 1, 1));
  }

  void copyAsTabSeparatedText() {
    Fill(5);
    Click(2, 3);
    QTest::keyClick(grid_, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(grid_, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    QTest::keySequence(grid_, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("c2r3\tc3r3\nc2r4\tc3r4"));
    QTest::keyClick(grid_, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("c2r3\tc3r3\nc2r4\tc3r4"));
    // Blanks inside texts go as they stand; the grid itself is unchanged.
    grid_->SetCell(1, 1, " 0.0");
    Click(1, 1);
    QTest::keySequence(grid_, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" 0.0"));
    QCOMPARE(grid_->ColCount(), 5);
    QCOMPARE(grid_->Shown(2, 3), QStringLiteral("c2r3"));
  }

  void cellGeometry() {
    Fill(5);
    QCOMPARE(grid_->columnWidth(1), 65);  // 64 pixels and the grid line
    QCOMPARE(grid_->rowHeight(1), 25);
    QCOMPARE(grid_->horizontalHeader()->height(), 25);
    QCOMPARE(grid_->verticalHeader()->width(), 65);
    // Dragging a column or row border resizes nothing.
    QHeaderView* top = grid_->horizontalHeader();
    const int border = top->sectionViewportPosition(1) + top->sectionSize(1) - 1;
    QTest::mousePress(top->viewport(), Qt::LeftButton, {}, QPoint(border, 10));
    QTest::mouseMove(top->viewport(), QPoint(border + 40, 10));
    QTest::mouseRelease(top->viewport(), Qt::LeftButton, {}, QPoint(border + 40, 10));
    QCOMPARE(grid_->columnWidth(1), 65);
  }

  void scrollBarsOnlyWhenNeeded() {
    Fill(5);
    QApplication::processEvents();
    QVERIFY(!grid_->horizontalScrollBar()->isVisible());
    QVERIFY(!grid_->verticalScrollBar()->isVisible());
    grid_->resize(200, 150);
    QApplication::processEvents();
    QVERIFY(grid_->horizontalScrollBar()->isVisible());
    QVERIFY(grid_->verticalScrollBar()->isVisible());
    // Scrolled to the far corner, the headings stay where they are.
    grid_->horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->maximum());
    grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->maximum());
    QVERIFY(grid_->verticalHeader()->isVisible());
    QCOMPARE(grid_->verticalHeader()->x(), grid_->frameWidth());
    QCOMPARE(grid_->horizontalHeader()->y(), grid_->frameWidth());
    QVERIFY(grid_->horizontalHeader()->visualIndexAt(5) > 0);
  }

  void drawing() {
    Fill(5);
    const QPalette pal = grid_->palette();
    QImage picture = Picture();
    // Headings in the button face, data in the window colour, the current
    // cell in the highlight colour while the grid has no focus.
    const QPoint heading = grid_->horizontalHeader()->mapTo(
        grid_, QPoint(grid_->horizontalHeader()->sectionViewportPosition(2) + 50, 20));
    QCOMPARE(QColor(picture.pixel(heading)), pal.color(QPalette::Active, QPalette::Button));
    QCOMPARE(QColor(picture.pixel(InCellBackground(2, 2))),
             pal.color(QPalette::Active, QPalette::Base));
    QCOMPARE(QColor(picture.pixel(InCellBackground(1, 1))),
             pal.color(QPalette::Active, QPalette::Highlight));
    // Beyond the last row the heading column shows the window colour.
    QHeaderView* left = grid_->verticalHeader();
    const int below_rows = left->sectionViewportPosition(12) + left->sectionSize(12) + 4;
    QVERIFY(below_rows < left->viewport()->height());
    QCOMPARE(QColor(picture.pixel(left->viewport()->mapTo(grid_, QPoint(20, below_rows)))),
             pal.color(QPalette::Active, QPalette::Base));
    // With the focus the current cell keeps the normal colours.
    grid_->setFocus(Qt::TabFocusReason);
    picture = Picture();
    QCOMPARE(QColor(picture.pixel(InCellBackground(1, 1))),
             pal.color(QPalette::Active, QPalette::Base));
    // A text starts 2 pixels right of and below the cell's corner.
    grid_->SetCell(2, 2, "8");
    picture = Picture();
    const QRect cell(grid_->viewport()->mapTo(grid_, grid_->CellRect(2, 2).topLeft()),
                     grid_->CellRect(2, 2).size());
    const QRgb back = pal.color(QPalette::Active, QPalette::Base).rgb();
    int first_x = -1;
    int first_y = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (picture.pixel(x, y) == back) continue;
        if (first_x < 0 || x - cell.left() < first_x) first_x = x - cell.left();
        if (first_y < 0) first_y = y - cell.top();
      }
    }
    QVERIFY2(first_x >= 2 && first_x <= 3, qPrintable(QString::number(first_x)));
    QVERIFY2(first_y >= 2 && first_y <= 6, qPrintable(QString::number(first_y)));
    // A heading column that has gone leaves column 0 in the window colour.
    grid_->SetColCount(1);
    grid_->SetColCount(5);
    picture = Picture();
    QCOMPARE(QColor(picture.pixel(InCellBackground(0, 3))),
             pal.color(QPalette::Active, QPalette::Base));
  }

  void accessibility() {
    Fill(3);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_);
    QVERIFY(grid != nullptr);
    QCOMPARE(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 14);
    QCOMPARE(table->columnCount(), 3);
    QAccessibleInterface* cell = table->cellAt(5, 2);
    QVERIFY(cell != nullptr);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("c2r5"));
    QAccessibleTableCellInterface* cell_table = cell->tableCellInterface();
    QVERIFY(cell_table != nullptr);
    const QList<QAccessibleInterface*> column_headings = cell_table->columnHeaderCells();
    QCOMPARE(column_headings.size(), 1);
    QCOMPARE(column_headings[0]->role(), QAccessible::ColumnHeader);
    QCOMPARE(column_headings[0]->text(QAccessible::Name), QStringLiteral("c2r0"));
    const QList<QAccessibleInterface*> row_headings = cell_table->rowHeaderCells();
    QCOMPARE(row_headings.size(), 1);
    QCOMPARE(row_headings[0]->role(), QAccessible::RowHeader);
    QCOMPARE(row_headings[0]->text(QAccessible::Name), QStringLiteral("c0r5"));
    // Cell (0, 0) in the corner is a heading too.
    QAccessibleInterface* corner = QAccessible::queryAccessibleInterface(grid_->Corner());
    QVERIFY(corner != nullptr);
    QCOMPARE(corner->role(), QAccessible::ColumnHeader);
    QCOMPARE(corner->text(QAccessible::Name), QStringLiteral("c0r0"));
  }

  // Every cell, headings included, is a child of the table in grid
  // coordinates, read by its text, with its place and where it is drawn.
  void accessibleCells_data() {
    QTest::addColumn<bool>("heading_col");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::newRow("corner") << true << 0 << 0 << int(QAccessible::ColumnHeader);
    QTest::newRow("column heading") << true << 2 << 0 << int(QAccessible::ColumnHeader);
    QTest::newRow("row heading") << true << 0 << 5 << int(QAccessible::RowHeader);
    QTest::newRow("data cell") << true << 2 << 5 << int(QAccessible::Cell);
    QTest::newRow("column 0 without heading column") << false << 0 << 5 << int(QAccessible::Cell);
    QTest::newRow("row 0 without heading column")
        << false << 0 << 0 << int(QAccessible::ColumnHeader);
  }
  void accessibleCells() {
    QFETCH(bool, heading_col);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, role);
    Fill(3);
    if (!heading_col) {
      grid_->SetColCount(1);
      grid_->SetColCount(3);
    }
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_);
    QAccessibleTableInterface* table = grid->tableInterface();
    QCOMPARE(table->rowCount(), 14);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(grid->childCount(), 14 * 3);
    QAccessibleInterface* cell = table->cellAt(row, col);
    QVERIFY(cell != nullptr);
    QCOMPARE(grid->child(row * 3 + col), cell);
    QCOMPARE(grid->indexOfChild(cell), row * 3 + col);
    QCOMPARE(cell->parent(), grid);
    QCOMPARE(int(cell->role()), role);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("c%1r%2").arg(col).arg(row));
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    QVERIFY(place != nullptr);
    QCOMPARE(place->columnIndex(), col);
    QCOMPARE(place->rowIndex(), row);
    QCOMPARE(place->table(), grid);
    // Every cell, headings included, is headed by the heading cells of its
    // column and row where there are such; the platform bridges look a
    // column's heading up through the cell in row 0, a row's through column 0.
    const QList<QAccessibleInterface*> top = {table->cellAt(0, col)};
    QCOMPARE(place->columnHeaderCells(), top);
    QCOMPARE(table->cellAt(0, col)->tableCellInterface()->columnHeaderCells(), top);
    const QList<QAccessibleInterface*> left =
        heading_col ? QList<QAccessibleInterface*>{table->cellAt(row, 0)}
                    : QList<QAccessibleInterface*>{};
    QCOMPARE(place->rowHeaderCells(), left);
    QCOMPARE(table->cellAt(row, 0)->tableCellInterface()->rowHeaderCells(), left);
    const QRect rect = cell->rect();
    QVERIFY(!rect.isEmpty());
    if (role == QAccessible::Cell) {
      const QRect drawn = grid_->CellRect(col, row);
      QCOMPARE(rect, QRect(grid_->viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
    }
    QVERIFY(!cell->state().invisible);
    QCOMPARE(grid->childAt(rect.center().x(), rect.center().y()), cell);
  }

  // Only the current cell reports the focus, and only while the grid has
  // it; the selected data cells report the selection, headings never.
  void accessibleFocusAndSelection() {
    Fill(3);
    grid_->setFocus(Qt::TabFocusReason);
    Click(1, 2);
    Click(2, 3, Qt::ShiftModifier);
    QCOMPARE(grid_->Selection(), QRect(1, 2, 2, 2));
    const auto focused = [](const QAccessible::State& state) { return bool(state.focused); };
    const auto selected = [](const QAccessible::State& state) { return bool(state.selected); };
    const QList<QPoint> selection = {{1, 2}, {2, 2}, {1, 3}, {2, 3}};
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_);
    QAccessibleTableInterface* table = grid->tableInterface();
    QCOMPARE(AccessibleCells(focused), QList<QPoint>{QPoint(2, 3)});
    QCOMPARE(grid->focusChild(), table->cellAt(3, 2));
    QCOMPARE(AccessibleCells(selected), selection);
    QCOMPARE(table->selectedCellCount(), 4);
    QCOMPARE(table->selectedCells().size(), 4);
    QVERIFY(table->selectedCells().contains(table->cellAt(2, 1)));

    other_->setFocus(Qt::TabFocusReason);
    QVERIFY(!grid_->hasFocus());
    QCOMPARE(AccessibleCells(focused), QList<QPoint>());
    QVERIFY(grid->focusChild() == nullptr);
    QCOMPARE(AccessibleCells(selected), selection);
    // A layout change moves the current cell without giving the focus.
    grid_->SetRowCount(3);
    QCOMPARE(AccessibleCells(focused), QList<QPoint>());
    QCOMPARE(AccessibleCells(selected), QList<QPoint>{QPoint(2, 2)});
  }

  // A change of the counts drops every cell interface made before it.
  void accessibleCellsFollowLayout() {
    Fill(3);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_);
    QAccessibleTableInterface* table = grid->tableInterface();
    QAccessibleInterface* last = table->cellAt(13, 2);
    QAccessibleInterface* corner = table->cellAt(0, 0);
    QVERIFY(last != nullptr && corner != nullptr);
    const QAccessible::Id last_id = QAccessible::uniqueId(last);
    const QAccessible::Id corner_id = QAccessible::uniqueId(corner);
    grid_->SetRowCount(10);
    QVERIFY(QAccessible::accessibleInterface(last_id) == nullptr);
    QVERIFY(QAccessible::accessibleInterface(corner_id) == nullptr);
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(grid->childCount(), 30);
    QVERIFY(grid->child(30) == nullptr);
    QVERIFY(table->cellAt(10, 2) == nullptr);
    QCOMPARE(table->cellAt(9, 2)->text(QAccessible::Name), QStringLiteral("c2r9"));
    QCOMPARE(table->cellAt(0, 0)->role(), QAccessible::ColumnHeader);
    // Once the heading column has gone, column 0 holds data cells headed by
    // row 0 alone.
    grid_->SetColCount(1);
    QCOMPARE(table->columnCount(), 1);
    QAccessibleInterface* data = table->cellAt(4, 0);
    QCOMPARE(data->role(), QAccessible::Cell);
    QCOMPARE(data->text(QAccessible::Name), QStringLiteral("c0r4"));
    QVERIFY(data->tableCellInterface()->rowHeaderCells().isEmpty());
    const QList<QAccessibleInterface*> heading = data->tableCellInterface()->columnHeaderCells();
    QCOMPARE(heading.size(), 1);
    QCOMPARE(heading[0], table->cellAt(0, 0));
  }
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
