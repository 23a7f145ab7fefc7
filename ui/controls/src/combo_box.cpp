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
}

}  // namespace veltrano
