#include "app/main_window.h"
#include "app/text.h"

#include <algorithm>
#include <iterator>

#include <QBuffer>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/accessibility.h"
#include "app/assets.h"
#include "app/button_tip.h"
#include "app/caption_label.h"
#include "app/desktop.h"
#include "app/hyperlink.h"
#include "app/keyword_edit.h"
#include "app/picture_box.h"
#include "app/picture_button.h"
#include "app/results_list.h"
#include "app/results_menu.h"
#include "app/stats_visit.h"
#include "app/widget_window.h"
#include "app/wrap_button.h"
#include "behaviour/window_definition.h"
#include "common/codepage.h"
#include "common/responsive_wait.h"

namespace orvane {

namespace {

// "微软雅黑" is not installed on Debian: let it resolve to a free CJK face.
void install_font_substitutes() {
  const QStringList faces = {QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Noto Sans CJK SC")};
  QFont::insertSubstitutions(QStringLiteral("微软雅黑"), faces);
  QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), faces);
}

QColor qt_color(Rgb color) { return QColor(color.red, color.green, color.blue); }

QFont stored_font(const FontDefinition& stored) {
  QFont font = stored.face.empty() ? QFont() : QFont(qt_text(stored.face));
  font.setPixelSize(stored.height);
  font.setWeight(QFont::Weight(stored.weight));
  font.setStyleStrategy(QFont::PreferQuality);
  return font;
}

QColor button_face(const QWidget* widget) { return widget->palette().color(QPalette::Button); }

// Read with the built-in PNG reader alone: QIcon::addFile, and QImageReader with format
// detection on, ask every image plugin first, loading all of them (and their libraries).
QImage png_image(const QString& name) {
  QByteArray bytes = asset_bytes(qPrintable(name));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, QByteArrayLiteral("png"));
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

// The window icon in all its drawn sizes, each decoded only when asked for and not kept:
// the platform copies what it needs when the window is created, and the offscreen
// platform never asks.
class IconEngine : public QIconEngine {
 public:
  static constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

  QIconEngine* clone() const override { return new IconEngine; }
  bool isNull() override { return false; }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : kSizes) sizes.append(QSize(size, size));
    return sizes;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = drawn_size(size);
    return QSize(side, side).boundedTo(size);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const QImage image = png_image(QStringLiteral("icon_%1.png").arg(drawn_size(size)));
    if (image.isNull()) return {};
    if (image.size() == size) return QPixmap::fromImage(image);
    return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

 private:
  // The smallest drawn size that covers the request, else the largest.
  static int drawn_size(const QSize& size) {
    const int wanted = std::max(size.width(), size.height());
    for (int side : kSizes)
      if (side >= wanted) return side;
    return kSizes[std::size(kSizes) - 1];
  }
};

}  // namespace

MainWindow::MainWindow(Endpoints endpoints, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_adapter(std::make_unique<WidgetWindow>(*this)),
      m_desktop(std::make_unique<WidgetDesktop>(this)),
      m_program{*m_adapter, std::move(endpoints)} {
  install_font_substitutes();
  install_accessibility();
  setup_window();
  create_controls();
  describe_controls(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::setup_window() {
  const WindowDefinition& def = main_window_definition();
  setWindowTitle(qt_text(window_caption(m_program.endpoints)));
  setFixedSize(def.width, def.height);
  // The primary screen need not start at (0, 0): centre within its own rectangle.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - def.width) / 2, area.y() + (area.height() - def.height) / 2);
  }
  setWindowIcon(QIcon(new IconEngine));
}

const QImage& MainWindow::background() {
  if (m_background.isNull())
    m_background = asset_image(std::string(main_window_definition().background_picture).c_str());
  return m_background;
}

void MainWindow::prepare_first_paint() {
  if (m_prepared) return;
  m_prepared = true;
  background();
  // Polishing (the window and every control) gives the results list its font; measuring
  // each control's text loads the fonts and their engines, the slowest part of a first
  // paint.
  ensurePolished();
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The list shows after a search: a sample of both scripts for its rows. Other hidden
    // controls may never be shown (the upgrade link), and pictures draw no text.
    const QString text = control == m_results_list ? QStringLiteral("文A")
                         : control->isHidden()     ? QString()
                                                   : control->property("text").toString();
    if (!text.isEmpty()) QFontMetrics(control->font()).horizontalAdvance(text);
  }
  load_gbk_tables();  // or the first search would build them
  // Every start-up picture is decoded by now.
  release_asset_pages();
  close_jpeg_decoder();
}

void MainWindow::create_controls() {
  std::vector<QWidget*> created;
  for (const ControlDefinition& def : window_controls()) {
    QWidget* control = create_control(def);
    if (control == nullptr) continue;  // the web view is no widget
    control->setObjectName(qt_text(def.name));
    control->setGeometry(def.left, def.top, def.width, def.height);
    // A child is shown with the window unless hidden; showing one now would polish it
    // (and load its fonts) while the window is still being built.
    if (!def.visible) control->hide();
    control->setEnabled(def.enabled);
    control->setFocusPolicy(def.tab_stop ? Qt::StrongFocus : Qt::NoFocus);
    connect_events(def, control);
    created.push_back(control);
  }
  group_order_buttons();
  // Later raise() puts a control on top: raise from the bottom of the table upwards.
  for (auto it = created.rbegin(); it != created.rend(); ++it) (*it)->raise();
}

QWidget* MainWindow::create_control(const ControlDefinition& def) {
  switch (def.id) {
    case Control::WebView:
      // The hidden web view only requests a page in the background.
      m_web_view = new StatsVisits(this);
      m_web_view->setObjectName(qt_text(def.name));
      return nullptr;
    case Control::CheckPicture:
      return m_check_picture = create_picture_box(def);
    case Control::MessagePicture:
      return m_message_picture = create_picture_box(def);
    case Control::UpgradeLink:
      return m_upgrade_link = create_link(def);
    case Control::CheckButton:
      return m_check_button = new WrapButton(qt_text(def.caption), this);
    case Control::OrderByViews:
      return m_order_by_views = create_order_button(def);
    case Control::OrderByTime:
      return m_order_by_time = create_order_button(def);
    case Control::OrderDefault:
      return m_order_default = create_order_button(def);
    case Control::OrderLabel:
      return m_order_label = create_label(def);
    case Control::ResultsList:
      return m_results_list = new ResultsList(this);
    case Control::Announcement:
      return m_announcement = create_label(def);
    case Control::SearchButton:
      return m_search_button = create_picture_button(def);
    case Control::KeywordBox:
      return m_keyword_box = create_keyword_box(def);
    case Control::FeedbackLink:
      return m_feedback_link = create_link(def);
    case Control::WebVersionLink:
      return m_web_version_link = create_link(def);
    case Control::CloseButton:
      return m_close_button = create_picture_button(def);
    case Control::MinimizeButton:
      return m_minimize_button = create_picture_button(def);
    case Control::Banner:
      return m_banner = create_picture_button(def);
  }
  return nullptr;
}

QString MainWindow::web_address(std::string_view path) const {
  return QString::fromStdString(m_program.endpoints.web_host) + qt_text(path);
}

PictureBox* MainWindow::create_picture_box(const ControlDefinition& def) {
  const auto mode = def.placement == PicturePlacement::Centred ? PictureBox::Mode::Centred
                                                               : PictureBox::Mode::Natural;
  return new PictureBox(mode, this);
}

HyperLink* MainWindow::create_link(const ControlDefinition& def) {
  const LinkDefinition& link = *def.link;
  auto* control =
      new HyperLink(qt_text(def.caption),
                    {qt_color(link.normal), qt_color(link.hover), qt_color(link.visited)}, this);
  if (def.font) control->setFont(stored_font(*def.font));
  if (!link.path.empty()) control->set_address(web_address(link.path));
  return control;
}

QRadioButton* MainWindow::create_order_button(const ControlDefinition& def) {
  auto* button = new QRadioButton(qt_text(def.caption), this);
  QPalette colors = button->palette();
  if (def.text_color) colors.setColor(QPalette::WindowText, qt_color(*def.text_color));
  colors.setColor(QPalette::Window, def.background ? qt_color(*def.background) : button_face(this));
  button->setPalette(colors);
  button->setAutoFillBackground(true);
  button->setChecked(def.selected);
  return button;
}

void MainWindow::group_order_buttons() {
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (QRadioButton* button : {m_order_default, m_order_by_time, m_order_by_views}) {
    group->addButton(button);
  }
}

CaptionLabel* MainWindow::create_label(const ControlDefinition& def) {
  auto* label = new CaptionLabel(qt_text(def.caption), this);
  if (def.text_color) label->set_text_color(qt_color(*def.text_color));
  return label;
}

PictureButton* MainWindow::create_picture_button(const ControlDefinition& def) {
  const ButtonPictures& files = def.pictures;
  const auto image = [](std::string_view file) {
    return file.empty() ? QImage() : asset_image(std::string(file).c_str());
  };
  const QImage hover = image(files.hover);
  // A state that shows the hover picture shares its decoded image.
  const QImage pressed = files.pressed == files.hover ? hover : image(files.pressed);
  return new PictureButton({image(files.normal), hover, pressed, {}}, this);
}

KeywordEdit* MainWindow::create_keyword_box(const ControlDefinition& def) {
  auto* box = new KeywordEdit(this);
  box->setFont(stored_font(*def.font));
  const QColor text = qt_color(*def.text_color);
  const QColor base = qt_color(*def.background);
  QPalette colors = box->palette();
  colors.setColor(QPalette::Base, base);
  colors.setColor(QPalette::Text, text);
  colors.setColor(QPalette::WindowText, text);
  // The selection shows only while the box has the focus.
  colors.setColor(QPalette::Inactive, QPalette::Highlight, base);
  colors.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
  box->setPalette(colors);
  box->setText(qt_text(def.caption));
  return box;
}

// Each event the window definition wires to a handler reaches it through run_action.
void MainWindow::connect_events(const ControlDefinition& def, QWidget* control) {
  const ControlEvents& on = def.on;
  const auto run = [this](Action action) {
    return [this, action] { run_action(m_program, action); };
  };
  if (auto* button = qobject_cast<PictureButton*>(control)) {
    if (on.click != Action::None) connect(button, &PictureButton::clicked, this, run(on.click));
    if (!def.tooltip.empty()) {
      connect(button, &PictureButton::mouse_moved, this,
              [this, button, tip = qt_text(def.tooltip)] { show_button_tip(button, tip); });
    }
  } else if (auto* push = qobject_cast<QPushButton*>(control)) {
    if (on.click != Action::None) connect(push, &QPushButton::clicked, this, run(on.click));
  } else if (auto* box = qobject_cast<KeywordEdit*>(control)) {
    if (on.enter != Action::None) connect(box, &KeywordEdit::enter_pressed, this, run(on.enter));
    if (on.left_press != Action::None)
      connect(box, &KeywordEdit::left_pressed, this, run(on.left_press));
  } else if (auto* list = qobject_cast<ResultsList*>(control)) {
    if (on.double_click != Action::None)
      connect(list, &ResultsList::double_clicked, this, run(on.double_click));
    attach_list_commands(*list, m_program, *m_desktop);
  }
}

void MainWindow::start() {
  // The update notice's first wait is idle time: the first paint is prepared meanwhile.
  QTimer::singleShot(0, this, [this] { prepare_first_paint(); });
  // The created handler runs before the window is first visible.
  on_window_created(m_program);
  if (!m_closed) show();
}

void MainWindow::showEvent(QShowEvent* event) {
  prepare_first_paint();  // shown without start(), as in tests
  // The window's mouse events, before any widget takes them (installed once however
  // often the window is shown).
  if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
  QWidget::showEvent(event);
}

void MainWindow::show_button_tip(QWidget* button, const QString& text) {
  if (m_tip == nullptr) m_tip = new ButtonTip(this);
  m_tip->register_tool(button, text);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The object stays alive: handlers still waiting inside nested loops return to it,
  // see is_closed() and stop. Ending every wait lets them unwind at once.
  m_closed = true;
  if (m_tip != nullptr) m_tip->hide();
  event->accept();
  hide();
  quit_all_waits();
  QCoreApplication::quit();
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), qt_color(main_window_definition().background));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), background());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle()) follow_held_pointer(event);
  return QWidget::eventFilter(watched, event);
}

// Qt keeps the mouse with the widget where a press began, so a picture button that the
// held pointer moves onto hears nothing: show it pressed from here. Its own press and
// release are left alone, so no click follows.
void MainWindow::follow_held_pointer(const QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return;
  }
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  if (type == QEvent::MouseButtonPress) {
    if (mouse->button() == Qt::LeftButton) m_press_target = childAt(pos);
    return;
  }
  const bool held = mouse->buttons() & Qt::LeftButton;
  if (type == QEvent::MouseMove && !held) return;  // hovering: the buttons see it themselves
  const QWidget* under = held ? childAt(pos) : nullptr;
  for (PictureButton* button : findChildren<PictureButton*>(Qt::FindDirectChildrenOnly)) {
    if (button != m_press_target) button->follow_held_pointer(button == under);
  }
}

// The window's surface, a disabled control, a label or a picture box: these presses
// move the window. Labels and picture boxes leave their presses to the window.
bool MainWindow::press_moves_window(const QPoint& pos) const {
  const QWidget* target = childAt(pos);
  if (target == nullptr || !target->isEnabled()) return true;
  return qobject_cast<const CaptionLabel*>(target) != nullptr ||
         qobject_cast<const PictureBox*>(target) != nullptr;
}

void MainWindow::begin_window_move(const QPoint& global_pos) {
  ++m_moves_started;
  emit move_started();
  QWindow* handle = windowHandle();
  if (handle != nullptr && handle->startSystemMove()) return;
  // No window manager move available (offscreen, bare X): follow the pointer ourselves.
  m_manual_move = true;
  m_move_offset = global_pos - pos();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && press_moves_window(event->position().toPoint())) {
    begin_window_move(event->globalPosition().toPoint());
  }
  QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (m_manual_move && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - m_move_offset);
  }
  QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_manual_move = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace orvane
