#include "app/accessibility.h"
#include "app/text.h"

#include <QAccessibleImageInterface>
#include <QAccessibleWidget>

#include "app/button_tip.h"
#include "app/caption_label.h"
#include "app/hyperlink.h"
#include "app/main_window.h"
#include "app/picture_box.h"
#include "app/picture_button.h"
#include "app/widget_window.h"
#include "behaviour/window_definition.h"
#include "common/codepage.h"

namespace orvane {

namespace {

// Picture buttons: a press action, so a tool can click what the keyboard cannot reach.
class PictureButtonAccessible : public QAccessibleWidget {
 public:
  explicit PictureButtonAccessible(PictureButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<PictureButton*>(widget())->click();
  }
};

// Hyperlinks: named by their caption, described by their address.
class HyperLinkAccessible : public QAccessibleWidget {
 public:
  explicit HyperLinkAccessible(HyperLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    const auto* link = static_cast<const HyperLink*>(widget());
    if (t == QAccessible::Name) return link->text().isEmpty() ? link->address() : link->text();
    if (t == QAccessible::Description) return link->address();
    return QAccessibleWidget::text(t);
  }
  // A screen reader announces "visited" where the link is drawn in its visited colour.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.traversed = static_cast<const HyperLink*>(widget())->visited();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<HyperLink*>(widget())->open();
  }
};

// Labels read their caption; an empty one falls back to its accessible name.
class CaptionLabelAccessible : public QAccessibleWidget {
 public:
  explicit CaptionLabelAccessible(CaptionLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    const QString caption = static_cast<const CaptionLabel*>(widget())->text().trimmed();
    if (t == QAccessible::Name && !caption.isEmpty()) return caption;
    return QAccessibleWidget::text(t);
  }
};

// Picture boxes: images described by the picture they hold.
class PictureBoxAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
 public:
  explicit PictureBoxAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return imageDescription();
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString imageDescription() const override {
    const QString shown = picture_description(box()->asset_name());
    return shown.isEmpty() ? widget()->accessibleDescription() : shown;
  }
  QSize imageSize() const override { return box()->picture_rect().size(); }
  QPoint imagePosition() const override {
    return widget()->mapToGlobal(box()->picture_rect().topLeft());
  }

 private:
  const PictureBox* box() const { return static_cast<const PictureBox*>(widget()); }
};

// The window: a plain top-level widget would be a "filler", and screen readers announce
// a window by its caption. Qt names a minimised window by its icon text, which is unset.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(MainWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->windowTitle();
    return QAccessibleWidget::text(t);
  }
};

// The button tip: a plain label to Qt, but a screen reader reads a tool tip as one.
class ButtonTipAccessible : public QAccessibleWidget {
 public:
  explicit ButtonTipAccessible(ButtonTip* tip) : QAccessibleWidget(tip, QAccessible::ToolTip) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const ButtonTip*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* drawn_control_interface(const QString&, QObject* object) {
  if (auto* window = qobject_cast<MainWindow*>(object)) return new WindowAccessible(window);
  if (auto* button = qobject_cast<PictureButton*>(object)) {
    return new PictureButtonAccessible(button);
  }
  if (auto* link = qobject_cast<HyperLink*>(object)) return new HyperLinkAccessible(link);
  if (auto* label = qobject_cast<CaptionLabel*>(object)) return new CaptionLabelAccessible(label);
  if (auto* box = qobject_cast<PictureBox*>(object)) return new PictureBoxAccessible(box);
  if (auto* tip = qobject_cast<ButtonTip*>(object)) return new ButtonTipAccessible(tip);
  return nullptr;
}

}  // namespace

QString picture_description(const QString& asset_name) {
  for (Picture picture :
       {Picture::ConnectionProblem, Picture::NothingFound, Picture::Loading, Picture::Checking}) {
    if (asset_name == qt_text(picture_file(picture)))
      return qt_text(orvane::picture_description(picture));
  }
  return {};
}

void install_accessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&drawn_control_interface);
    return true;
  }();
  (void)installed;
}

void describe_controls(MainWindow& window) {
  for (const ControlDefinition& definition : window_controls()) {
    if (definition.accessible_name.empty()) continue;
    auto* control = window.findChild<QWidget*>(qt_text(definition.name));
    if (control == nullptr) continue;
    control->setAccessibleName(qt_text(definition.accessible_name));
    control->setAccessibleDescription(qt_text(definition.accessible_description));
  }
}

}  // namespace orvane
