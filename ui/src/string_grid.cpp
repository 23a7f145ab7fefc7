#include "veltrano/ui/string_grid.hpp"

#include <qdrawutil.h>
#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <utility>

namespace veltrano::ui {
namespace {

// Assistive technology sees the corner cell (0, 0) as the heading it is,
// not as the button Qt's table view keeps there.
constexpr const char* kHeadingProperty = "veltranoHeading";

QAccessibleInterface* HeadingAccessible(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr || !widget->property(kHeadingProperty).toBool()) return nullptr;
  return new QAccessibleWidget(widget, QAccessible::ColumnHeader);
}

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ChildIndex(const TStringGrid& grid, int col, int row) {
  return row * grid.ColCount() + col;
}

QRect GlobalRect(const QWidget* widget, const QRect& local) {
  return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// One cell of the grid, heading or data, by its grid coordinates. The table
// interface drops its cells whenever the counts change, so a cell's
// coordinates keep their meaning for its whole life.
class TGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  TGridCellAccessible(TStringGrid* grid, int col, int row) : grid_(grid), col_(col), row_(row) {}

  bool isValid() const override {
    return grid_ != nullptr && col_ < grid_->ColCount() && row_ < grid_->RowCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && grid_ ? grid_->Shown(col_, row_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}  // display only

  QAccessible::Role role() const override {
    if (!grid_) return QAccessible::Cell;
    if (row_ < grid_->FixedRows()) return QAccessible::ColumnHeader;
    if (col_ < grid_->FixedCols()) return QAccessible::RowHeader;
    return QAccessible::Cell;
  }

  // Where the cell is drawn, on screen; empty once it is no longer shown.
  QRect rect() const override { return isValid() && grid_->isVisible() ? Place().first : QRect(); }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const auto [rect, visible_area] = Place();
    state.invisible = !grid_->isVisible() || !visible_area.intersects(rect);
    state.disabled = !grid_->isEnabled();
    if (role() == QAccessible::Cell) {
      state.selectable = true;
      state.focusable = true;
      state.selected = isSelected();
      state.focused = grid_->hasFocus() && grid_->currentIndex() == Index();
    }
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                : nullptr;
  }

  bool isSelected() const override {
    const QModelIndex index = Index();
    return index.isValid() && grid_->selectionModel()->isSelected(index);
  }
  // The heading cell of the cell's column (row), while there is a heading
  // row (column); a heading cell is its own. The platform bridges find a
  // column's heading as the column heading of the cell in row 0.
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    if (!isValid() || grid_->FixedRows() == 0) return {};
    return {TableCell(col_, 0)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override {
    if (!isValid() || grid_->FixedCols() == 0) return {};
    return {TableCell(0, row_)};
  }
  int columnIndex() const override { return col_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  // The model index of a data cell; invalid for a heading.
  QModelIndex Index() const {
    if (row_ < grid_->FixedRows() || col_ < grid_->FixedCols()) return {};
    return grid_->model()->index(row_ - grid_->FixedRows(), col_ - grid_->FixedCols());
  }

  QAccessibleInterface* TableCell(int col, int row) const {
    QAccessibleInterface* grid = parent();
    return grid && grid->tableInterface() ? grid->tableInterface()->cellAt(row, col) : nullptr;
  }

  // The cell's rectangle on screen and the area where it can be seen: the
  // corner button, a heading bar or the cell area.
  std::pair<QRect, QRect> Place() const {
    const int fixed_cols = grid_->FixedCols();
    const int fixed_rows = grid_->FixedRows();
    if (col_ < fixed_cols && row_ < fixed_rows) {
      QWidget* corner = grid_->Corner();
      if (corner == nullptr || !corner->isVisible()) return {};
      const QRect rect = GlobalRect(corner, corner->rect());
      return {rect, rect};
    }
    if (row_ < fixed_rows || col_ < fixed_cols) {
      const bool top = row_ < fixed_rows;
      QHeaderView* header = top ? grid_->horizontalHeader() : grid_->verticalHeader();
      QWidget* bar = header->viewport();
      const int logical = top ? col_ - fixed_cols : row_ - fixed_rows;
      const int at = header->sectionViewportPosition(logical);
      const int size = header->sectionSize(logical);
      const QRect local =
          top ? QRect(at, 0, size, bar->height()) : QRect(0, at, bar->width(), size);
      return {GlobalRect(bar, local), header->isVisible() ? GlobalRect(bar, bar->rect()) : QRect()};
    }
    QWidget* area = grid_->viewport();
    return {GlobalRect(area, grid_->CellRect(col_, row_)), GlobalRect(area, area->rect())};
  }

  QPointer<TStringGrid> grid_;
  const int col_;
  const int row_;
};

// The grid as a table of all its cells in grid coordinates. Cell interfaces
// are made when first asked for and kept until the counts change.
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TGridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {
    // Without an active screen reader Qt sends no model change events, so
    // the grid's own layout signal drops the cells.
    reset_ = QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid,
                              [this] { DropCells(); });
  }
  ~TGridAccessible() override {
    QObject::disconnect(reset_);
    DropCells();
  }

  int childCount() const override { return Grid()->RowCount() * Grid()->ColCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto it = cells_.constFind(index); it != cells_.constEnd()) {
      if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*it)) return cell;
    }
    const int cols = Grid()->ColCount();
    auto* cell = new TGridCellAccessible(Grid(), index % cols, index / cols);
    cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    // The corner button's own interface stands for cell (0, 0).
    if (child->object() != nullptr && child->object() == Grid()->Corner()) {
      return Grid()->FixedCols() > 0 && Grid()->FixedRows() > 0 ? 0 : -1;
    }
    const auto* cell = dynamic_cast<const TGridCellAccessible*>(child);
    if (cell == nullptr || !cell->isValid() || cell->table() != this) return -1;
    return ChildIndex(*Grid(), cell->columnIndex(), cell->rowIndex());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const TStringGrid* grid = Grid();
    const QPoint global(x, y);
    const int fixed_cols = grid->FixedCols();
    const int fixed_rows = grid->FixedRows();
    const auto inside = [&global](const QWidget* widget) {
      return widget != nullptr && widget->isVisible() &&
             widget->rect().contains(widget->mapFromGlobal(global));
    };
    if (inside(grid->viewport())) {
      const QModelIndex index = grid->indexAt(grid->viewport()->mapFromGlobal(global));
      if (!index.isValid()) return nullptr;
      return cellAt(index.row() + fixed_rows, index.column() + fixed_cols);
    }
    if (fixed_rows > 0 && inside(grid->horizontalHeader()->viewport())) {
      QWidget* bar = grid->horizontalHeader()->viewport();
      const int logical = grid->horizontalHeader()->logicalIndexAt(bar->mapFromGlobal(global));
      return logical < 0 ? nullptr : cellAt(0, logical + fixed_cols);
    }
    if (fixed_cols > 0 && inside(grid->verticalHeader()->viewport())) {
      QWidget* bar = grid->verticalHeader()->viewport();
      const int logical = grid->verticalHeader()->logicalIndexAt(bar->mapFromGlobal(global));
      return logical < 0 ? nullptr : cellAt(logical + fixed_rows, 0);
    }
    if (fixed_cols > 0 && fixed_rows > 0 && inside(grid->Corner())) return cellAt(0, 0);
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const TStringGrid* grid = Grid();
    return grid->hasFocus() ? cellAt(grid->CurrentRow(), grid->CurrentCol()) : nullptr;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    return child(ChildIndex(*Grid(), column, row));
  }
  int selectedCellCount() const override {
    return static_cast<int>(Grid()->selectionModel()->selectedIndexes().size());
  }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const QModelIndex& index : Grid()->selectionModel()->selectedIndexes()) {
      cells << cellAt(index.row() + Grid()->FixedRows(), index.column() + Grid()->FixedCols());
    }
    return cells;
  }
  QString columnDescription(int column) const override {
    return Grid()->FixedRows() > 0 ? Grid()->Shown(column, 0) : QString();
  }
  QString rowDescription(int row) const override {
    return Grid()->FixedCols() > 0 ? Grid()->Shown(0, row) : QString();
  }
  int columnCount() const override { return Grid()->ColCount(); }
  int rowCount() const override { return Grid()->RowCount(); }
  // Whole rows and columns count as selected when all their data cells are.
  int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  QList<int> selectedColumns() const override {
    QList<int> columns;
    for (const QModelIndex& index : Grid()->selectionModel()->selectedColumns()) {
      columns << index.column() + Grid()->FixedCols();
    }
    return columns;
  }
  QList<int> selectedRows() const override {
    QList<int> rows;
    for (const QModelIndex& index : Grid()->selectionModel()->selectedRows()) {
      rows << index.row() + Grid()->FixedRows();
    }
    return rows;
  }
  bool isColumnSelected(int column) const override {
    return column >= Grid()->FixedCols() &&
           Grid()->selectionModel()->isColumnSelected(column - Grid()->FixedCols(), {});
  }
  bool isRowSelected(int row) const override {
    return row >= Grid()->FixedRows() &&
           Grid()->selectionModel()->isRowSelected(row - Grid()->FixedRows(), {});
  }
  // The selection is the user's, made with mouse and keyboard.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) DropCells();
  }

 private:
  TStringGrid* Grid() const { return static_cast<TStringGrid*>(widget()); }

  void DropCells() const {
    const QHash<int, QAccessible::Id> cells = std::exchange(cells_, {});
    for (const QAccessible::Id id : cells) QAccessible::deleteAccessibleInterface(id);
  }

  mutable QHash<int, QAccessible::Id> cells_;  // by child index
  QMetaObject::Connection reset_;
};

QAccessibleInterface* GridAccessible(const QString&, QObject* object) {
  auto* grid = qobject_cast<TStringGrid*>(object);
  return grid != nullptr ? new TGridAccessible(grid) : nullptr;
}

}  // namespace

// ---- TGridModel ----

TGridModel::TGridModel(const TTextGrid& cells, QObject* parent)
    : QAbstractTableModel(parent), cells_(cells) {}

int TGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.RowCount() - cells_.FixedRows();
}

int TGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.ColCount() - cells_.FixedCols();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  return ToQString(
      cells_.Shown(index.column() + cells_.FixedCols(), index.row() + cells_.FixedRows()));
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  return ToQString(orientation == Qt::Horizontal
                       ? cells_.Shown(section + cells_.FixedCols(), 0)
                       : (cells_.FixedCols() > 0 ? cells_.Shown(0, section + cells_.FixedRows())
                                                 : std::string_view()));
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
  // Display only: selectable, never editable.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TGridModel::CellWritten(int32_t col, int32_t row) {
  if (col >= cells_.ColCount() || row >= cells_.RowCount()) return;  // hidden: kept, not shown
  const int fc = cells_.FixedCols();
  const int fr = cells_.FixedRows();
  if (row < fr) {
    if (col >= fc) emit headerDataChanged(Qt::Horizontal, col - fc, col - fc);
    // Cell (0, 0) in the corner is repainted by the grid itself.
  } else if (col < fc) {
    emit headerDataChanged(Qt::Vertical, row - fr, row - fr);
  } else {
    const QModelIndex i = index(row - fr, col - fc);
    emit dataChanged(i, i, {Qt::DisplayRole});
  }
}

// ---- THeadingView ----

THeadingView::THeadingView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
  setMinimumSectionSize(1);
  setDefaultSectionSize(orientation == Qt::Horizontal
                            ? TStringGrid::kColWidth + TStringGrid::kGridLine
                            : TStringGrid::kRowHeight + TStringGrid::kGridLine);
  setSectionResizeMode(QHeaderView::Fixed);  // the user cannot resize cells
  setSectionsClickable(false);               // headings are never selected
  setHighlightSections(false);
  setStretchLastSection(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (orientation == Qt::Horizontal) {
    setFixedHeight(TStringGrid::kRowHeight + TStringGrid::kGridLine);
  } else {
    setFixedWidth(TStringGrid::kColWidth + TStringGrid::kGridLine);
  }
}

void THeadingView::PaintHeading(QPainter* painter, const QRect& rect, const QPalette& palette,
                                const QString& text) {
  painter->save();
  painter->fillRect(rect, palette.color(QPalette::Active, QPalette::Button));
  // The raised edge: light at the top and left, shadow at the bottom and right.
  qDrawShadePanel(painter, rect, palette, /*sunken=*/false, /*lineWidth=*/1);
  painter->setClipRect(rect.adjusted(1, 1, -1, -1));
  painter->setPen(palette.color(QPalette::Active, QPalette::ButtonText));
  painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    text);
  painter->restore();
}

void THeadingView::paintSection(QPainter* painter, const QRect& rect, int logical_index) const {
  if (!rect.isValid()) return;
  PaintHeading(painter, rect, palette(),
               model() ? model()->headerData(logical_index, orientation()).toString() : QString());
}

void THeadingView::paintEvent(QPaintEvent* event) {
  QHeaderView::paintEvent(event);
  // Beyond the last heading the grid shows its window colour, as beyond the
  // last cell, whatever the style draws there.
  const int end = length() - offset();
  const QRect rest = orientation() == Qt::Horizontal
                         ? QRect(end, 0, viewport()->width() - end, viewport()->height())
                         : QRect(0, end, viewport()->width(), viewport()->height() - end);
  if (rest.isValid()) {
    QPainter painter(viewport());
    painter.fillRect(rest, palette().color(QPalette::Active, QPalette::Base));
  }
}

// ---- TCellDelegate ----

TCellDelegate::TCellDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {}

void TCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  const QPalette& pal = option.palette;
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused_current = view_->hasFocus() && index == view_->currentIndex();
  QColor back = pal.color(QPalette::Active, QPalette::Base);
  QColor fore = pal.color(QPalette::Active, QPalette::Text);
  if (selected && !focused_current) {
    back = pal.color(QPalette::Active, QPalette::Highlight);
    fore = pal.color(QPalette::Active, QPalette::HighlightedText);
  }
  painter->save();
  painter->fillRect(option.rect, back);
  painter->setClipRect(option.rect);
  painter->setFont(option.font);
  painter->setPen(fore);
  painter->drawText(option.rect.adjusted(2, 2, 0, 0),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
  if (focused_current) {
    // A dotted focus rectangle just inside the cell.
    painter->setPen(QPen(fore, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
  }
  painter->restore();
}

// ---- TStringGrid ----

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent) {
  static const bool factories_installed = [] {
    QAccessible::installFactory(HeadingAccessible);
    QAccessible::installFactory(GridAccessible);
    return true;
  }();
  Q_UNUSED(factories_installed);
  model_ = new TGridModel(cells_, this);
  setHorizontalHeader(new THeadingView(Qt::Horizontal, this));
  setVerticalHeader(new THeadingView(Qt::Vertical, this));
  setModel(model_);
  setItemDelegate(new TCellDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(false);  // Tab leaves the grid for the next control
  setFocusPolicy(Qt::StrongFocus);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setShowGrid(true);
  setGridStyle(Qt::SolidLine);
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setLineWidth(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCornerButtonEnabled(false);
  setAutoFillBackground(true);

  // Cell (0, 0) sits in the view's corner while there is a heading column.
  corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (corner_ != nullptr) {
    corner_->setProperty(kHeadingProperty, true);
    // An interface Qt made for the button before is dropped, so the next
    // query goes through the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(corner_);
        made != nullptr && made->role() != QAccessible::ColumnHeader) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    corner_->installEventFilter(this);
    corner_->setAccessibleName(Shown(0, 0));
  }

  SelectRect(QRect(FixedCols(), FixedRows(), 1, 1), {FixedCols(), FixedRows()});
  // An interface Qt made for the view while it was being built is dropped,
  // so the next query goes through the factory.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
      made != nullptr && dynamic_cast<TGridAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

QModelIndex TStringGrid::IndexOf(int32_t col, int32_t row) const {
  return model_->index(row - FixedRows(), col - FixedCols());
}

int32_t TStringGrid::CurrentCol() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.column() + FixedCols() : FixedCols();
}

int32_t TStringGrid::CurrentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + FixedRows() : FixedRows();
}

void TStringGrid::SelectRect(const QRect& rect, QPoint current_cell) {
  const QModelIndex current = IndexOf(current_cell.x(), current_cell.y());
  const QModelIndex first = IndexOf(rect.left(), rect.top());
  const QModelIndex last = IndexOf(rect.right(), rect.bottom());
  selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  if (first.isValid() && last.isValid()) {
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
  } else {
    selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
  }
}

template <typename Change>
void TStringGrid::ChangeCounts(Change&& change) {
  const int32_t old_fixed_cols = FixedCols();
  const int32_t old_fixed_rows = FixedRows();
  const QRect old_selection = Selection();
  // The model's reset below forgets the current cell; it is carried over here.
  QPoint current(CurrentCol(), CurrentRow());
  model_->BeginLayout();
  change();
  model_->EndLayout();
  verticalHeader()->setVisible(FixedCols() > 0);
  // The current cell moves back inside a smaller grid; when a heading column
  // or row goes, it starts again at the first data cell.
  if (FixedCols() != old_fixed_cols || FixedRows() != old_fixed_rows) {
    current = QPoint(FixedCols(), FixedRows());
  }
  current = QPoint(std::min(current.x(), ColCount() - 1), std::min(current.y(), RowCount() - 1));
  const QRect bounds(FixedCols(), FixedRows(), ColCount() - FixedCols(), RowCount() - FixedRows());
  // The selection stays where it still fits and the heading column has not
  // gone; otherwise it shrinks to the current cell.
  if (FixedCols() == old_fixed_cols && bounds.contains(old_selection) &&
      old_selection.contains(current)) {
    SelectRect(old_selection, current);
  } else {
    SelectRect(QRect(current, QSize(1, 1)), current);
  }
  if (corner_ != nullptr) corner_->update();
}

void TStringGrid::SetRowCount(int32_t rows) {
  if (std::max(rows, 1) == RowCount()) return;
  ChangeCounts([&] { cells_.SetRowCount(rows); });
}

void TStringGrid::SetColCount(int32_t cols) {
  if (std::max(cols, 1) == ColCount()) return;
  ChangeCounts([&] { cells_.SetColCount(cols); });
}

void TStringGrid::SetCell(int32_t col, int32_t row, std::string_view text) {
  cells_.SetCell(col, row, text);
  model_->CellWritten(col, row);
  if (col == 0 && row == 0 && corner_ != nullptr) {
    corner_->setAccessibleName(Shown(0, 0));
    corner_->update();
  }
}

QString TStringGrid::Cell(int32_t col, int32_t row) const {
  return ToQString(cells_.Cell(col, row));
}

QString TStringGrid::Shown(int32_t col, int32_t row) const {
  return ToQString(cells_.Shown(col, row));
}

QRect TStringGrid::Selection() const {
  QRect rect;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    rect |=
        QRect(range.left() + FixedCols(), range.top() + FixedRows(), range.width(), range.height());
  }
  if (rect.isEmpty()) rect = QRect(CurrentCol(), CurrentRow(), 1, 1);
  return rect;
}

QString TStringGrid::SelectionText() const {
  const QRect rect = Selection();
  QStringList lines;
  for (int row = rect.top(); row <= rect.bottom(); ++row) {
    QStringList line;
    for (int col = rect.left(); col <= rect.right(); ++col) line << Shown(col, row);
    lines << line.join(u'\t');
  }
  return lines.join(u'\n');
}

QRect TStringGrid::CellRect(int32_t col, int32_t row) const {
  const QModelIndex index = IndexOf(col, row);
  return index.isValid() ? visualRect(index) : QRect();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(SelectionText());
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TStringGrid::keyboardSearch(const QString&) {
  // Typing letters does not move the current cell.
}

// QTableView's versions of these two only add accessibility events, which
// count the children its own way and report the current cell as focused even
// while the grid has no focus; they are replaced by events in grid
// coordinates.
void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (hasFocus()) NotifyAccessible(current, QAccessible::Focus);
  QAbstractItemView::currentChanged(current, previous);
}

void TStringGrid::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
  NotifyAccessible(selected.indexes().value(0), QAccessible::SelectionAdd);
  NotifyAccessible(deselected.indexes().value(0), QAccessible::SelectionRemove);
  QAbstractItemView::selectionChanged(selected, deselected);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  NotifyCurrentFocus();
  // Qt reports the grid itself as focused once this handler has returned; the
  // current cell's focus comes after it, so that a screen reader taking the
  // focus into the grid ends on the cell and reads it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (hasFocus()) NotifyAccessible(currentIndex(), QAccessible::Focus);
      },
      Qt::QueuedConnection);
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  NotifyCurrentFocus();
}

void TStringGrid::NotifyAccessible(const QModelIndex& index, QAccessible::Event type) {
  if (!QAccessible::isActive() || !index.isValid()) return;
  QAccessibleEvent event(this, type);
  event.setChild(ChildIndex(*this, index.column() + FixedCols(), index.row() + FixedRows()));
  QAccessible::updateAccessibility(&event);
}

// The current cell's focused state follows the grid's keyboard focus.
void TStringGrid::NotifyCurrentFocus() {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(this);
  QAccessibleInterface* cell =
      grid != nullptr ? grid->child(ChildIndex(*this, CurrentCol(), CurrentRow())) : nullptr;
  if (cell == nullptr) return;
  QAccessible::State changed;
  changed.focused = true;
  QAccessibleStateChangeEvent event(cell, changed);
  QAccessible::updateAccessibility(&event);
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == corner_ && event->type() == QEvent::Paint) {
    QPainter painter(corner_);
    THeadingView::PaintHeading(&painter, corner_->rect(), palette(), Shown(0, 0));
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace veltrano::ui
