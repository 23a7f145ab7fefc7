#include "accessible.hpp"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include "veltrano/controls/radio_button.hpp"
#include "veltrano/controls/spin_edit.hpp"

namespace veltrano {
namespace {

// Name: the accessible name, else the caption without its mnemonic marks.
// Actions: press and toggle click the button, as a user's click does.
class TRadioButtonAccessible : public QAccessibleWidget {
 public:
  explicit TRadioButtonAccessible(TRadioButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
      return QString(button()->text()).remove(u'&');
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    if (!button()->isEnabled()) return;
    if (name == pressAction() || name == toggleAction()) {
      button()->click();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  TRadioButton* button() const { return static_cast<TRadioButton*>(widget()); }
};

// Value: the text as it stands; the value interface reads and writes the
// value as the field does (unreadable text reads as the minimum, writing
// limits to the range).
class TSpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TSpinEditAccessible(TSpinEdit* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return spin()->text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !spin()->isReadOnly();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QVariant currentValue() const override { return spin()->Value(); }
  void setCurrentValue(const QVariant& value) override { spin()->SetValue(value.toInt()); }
  QVariant maximumValue() const override { return spin()->MaxValue(); }
  QVariant minimumValue() const override { return spin()->MinValue(); }
  QVariant minimumStepSize() const override { return spin()->Increment(); }

 private:
  TSpinEdit* spin() const { return static_cast<TSpinEdit*>(widget()); }
};

QAccessibleInterface* ControlAccessibleFactory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("veltrano::TRadioButton")) {
    return new TRadioButtonAccessible(static_cast<TRadioButton*>(object));
  }
  if (class_name == QLatin1String("veltrano::TSpinEdit")) {
    return new TSpinEditAccessible(static_cast<TSpinEdit*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallControlAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ControlAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace veltrano
