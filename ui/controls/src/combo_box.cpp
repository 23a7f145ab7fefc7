#include "veltrano/controls/combo_box.hpp"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QHash>
#include <QPointer>
#include <utility>

#include "accessible.hpp"

namespace veltrano {
namespace {

// An entry of a TComboBox's drop-down list, by its row. It reports the focus
// only while the list is shown and has the keyboard focus (Qt's own list
// items report it for the list's current entry even while the list is
// closed), and reports as selected the entry chosen in the box while the list
// is closed, the list's selection while it is open.
class TListItemAccessible : public QAccessibleInterface {
 public:
  TListItemAccessible(QAbstractItemView* list, QComboBox* combo, int row)
      : list_(list), combo_(combo), row_(row) {}

  bool isValid() const override {
    return list_ != nullptr && combo_ != nullptr && row_ < list_->model()->rowCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return list_ ? QAccessible::queryAccessibleInterface(list_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    const QString text = Index().data(Qt::AccessibleTextRole).toString();
    return text.isEmpty() ? Index().data(Qt::DisplayRole).toString() : text;
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return QAccessible::ListItem; }

  QRect rect() const override {
    if (!isValid() || !list_->isVisible()) return {};
    const QRect local = list_->visualRect(Index());
    return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const QModelIndex index = Index();
    const bool open = list_->isVisible();
    const QWidget* area = list_->viewport();
    state.invisible =
        !open || !QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).intersects(rect());
    state.disabled = !(index.flags() & Qt::ItemIsEnabled);
    state.selectable = true;
    state.focusable = true;
    state.selected =
        open ? list_->selectionModel()->isSelected(index) : row_ == combo_->currentIndex();
    state.focused = open && list_->hasFocus() && list_->currentIndex() == index;
    return state;
  }

  int Row() const { return row_; }

 private:
  QModelIndex Index() const { return list_->model()->index(row_, 0, list_->rootIndex()); }

  QPointer<QAbstractItemView> list_;
  QPointer<QComboBox> combo_;
  const int row_;
};

// The drop-down list of a TComboBox, a child of the box as Qt's own list is.
// Entry interfaces are made when first asked for and dropped whenever the
// entries change.
class TListAccessible : public QAccessibleWidget {
 public:
  TListAccessible(QAbstractItemView* list, QComboBox* combo)
      : QAccessibleWidget(list, QAccessible::List), combo_(combo) {
    const QAbstractItemModel* model = list->model();
    const auto drop = [this] { DropItems(); };
    connections_ = {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, list, drop),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, drop),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, list, drop),
        QObject::connect(model, &QAbstractItemModel::modelReset, list, drop),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, list, drop),
    };
  }
  ~TListAccessible() override {
    for (const QMetaObject::Connection& connection : connections_) {
      QObject::disconnect(connection);
    }
    DropItems();
  }

  QAccessibleInterface* parent() const override {
    return combo_ ? QAccessible::queryAccessibleInterface(combo_) : nullptr;
  }
  // A hidden list never reports the focus, not even while it keeps Qt's
  // focus widget (a popup closed while no window is active does).
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = state.focused && List()->isVisible();
    return state;
  }
  int childCount() const override { return List()->model()->rowCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount() || combo_ == nullptr) return nullptr;
    if (const auto it = items_.constFind(index); it != items_.constEnd()) {
      if (QAccessibleInterface* item = QAccessible::accessibleInterface(*it)) return item;
    }
    auto* item = new TListItemAccessible(List(), combo_, index);
    items_.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* item = dynamic_cast<const TListItemAccessible*>(child);
    return item != nullptr && item->isValid() && item->parent() == this ? item->Row() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QWidget* area = List()->viewport();
    const QModelIndex index = List()->indexAt(area->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QAbstractItemView* list = List();
    const QModelIndex current = list->currentIndex();
    return list->isVisible() && list->hasFocus() && current.isValid() ? child(current.row())
                                                                      : nullptr;
  }

 private:
  QAbstractItemView* List() const { return static_cast<QAbstractItemView*>(widget()); }

  void DropItems() const {
    const QHash<int, QAccessible::Id> items = std::exchange(items_, {});
    for (const QAccessible::Id id : items) QAccessible::deleteAccessibleInterface(id);
  }

  QPointer<QComboBox> combo_;
  mutable QHash<int, QAccessible::Id> items_;  // by row
  QList<QMetaObject::Connection> connections_;
};

// The list of a TComboBox sits in a popup frame that is a child of the box.
TComboBox* OwnerOfList(QObject* object) {
  auto* list = qobject_cast<QAbstractItemView*>(object);
  QWidget* frame = list != nullptr ? list->parentWidget() : nullptr;
  auto* combo = frame != nullptr ? qobject_cast<TComboBox*>(frame->parentWidget()) : nullptr;
  return combo != nullptr && combo->view() == list ? combo : nullptr;
}

QAccessibleInterface* ListAccessible(const QString&, QObject* object) {
  TComboBox* combo = OwnerOfList(object);
  return combo != nullptr ? new TListAccessible(combo->view(), combo) : nullptr;
}

}  // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  // Before the field is made, which gets its interface from the factories.
  InstallControlAccessibility();
  static const bool factory_installed = [] {
    QAccessible::installFactory(ListAccessible);
    return true;
  }();
  Q_UNUSED(factory_installed);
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
  // An interface Qt made for the list before is dropped, so the next query
  // goes through the factory.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view());
      made != nullptr && dynamic_cast<TListAccessible*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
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
