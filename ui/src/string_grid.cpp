#include "string_grid.hpp"

#include <qdrawutil.h>
#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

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
    static const bool factory_installed = [] {
      QAccessible::installFactory(HeadingAccessible);
      return true;
    }();
    Q_UNUSED(factory_installed);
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

  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (laying_out_ || !current.isValid()) return;
            cells_.SetCurrent(current.column() + cells_.FixedCols(),
                              current.row() + cells_.FixedRows());
          });
  SelectRect(QRect(CurrentCol(), CurrentRow(), 1, 1));
}

QModelIndex TStringGrid::IndexOf(int32_t col, int32_t row) const {
  return model_->index(row - FixedRows(), col - FixedCols());
}

void TStringGrid::SelectRect(const QRect& rect) {
  const QModelIndex current = IndexOf(CurrentCol(), CurrentRow());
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
  const QRect old_selection = Selection();
  laying_out_ = true;
  model_->BeginLayout();
  change();
  model_->EndLayout();
  laying_out_ = false;
  verticalHeader()->setVisible(FixedCols() > 0);
  const QRect bounds(FixedCols(), FixedRows(), ColCount() - FixedCols(), RowCount() - FixedRows());
  // The selection stays where it still fits and the heading column has not
  // gone; otherwise it shrinks to the current cell.
  if (FixedCols() == old_fixed_cols && bounds.contains(old_selection) &&
      old_selection.contains(CurrentCol(), CurrentRow())) {
    SelectRect(old_selection);
  } else {
    SelectRect(QRect(CurrentCol(), CurrentRow(), 1, 1));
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

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == corner_ && event->type() == QEvent::Paint) {
    QPainter painter(corner_);
    THeadingView::PaintHeading(&painter, corner_->rect(), palette(), Shown(0, 0));
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace veltrano::ui
