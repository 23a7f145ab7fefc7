#include "veltrano/controls/combo_box.hpp"

#include <QCompleter>

namespace veltrano {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Inline completion searches the entries in list order, so the first entry
  // that begins with the typed text wins.
  auto* completer = new QCompleter(model(), this);
  completer->setCompletionMode(QCompleter::InlineCompletion);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchStartsWith);
  completer->setModelSorting(QCompleter::UnsortedModel);
  setCompleter(completer);
  connect(model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { ApplyItemHeight(first, last); });
}

void TComboBox::SetItemHeight(int height) {
  item_height_ = height;
  ApplyItemHeight(0, count() - 1);
}

// The list of an editable box draws its entries with an item delegate, which
// takes an entry's size from its size hint where the entry has one.
void TComboBox::ApplyItemHeight(int first, int last) {
  const QVariant hint = item_height_ > 0 ? QVariant(QSize(0, item_height_)) : QVariant();
  for (int i = first; i <= last; ++i) setItemData(i, hint, Qt::SizeHintRole);
}

}  // namespace veltrano
