// Picture buttons and picture boxes: states, drawing modes, animation, the JPEG decoder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QResource>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "app/assets.h"
#include "app/picture_box.h"
#include "app/picture_button.h"
#include "behaviour/window_definition.h"

using namespace orvane;

namespace {

QImage filled(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QByteArray as_jpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes;
}

// Whether the page holding the address is in this process's memory (bit 63 of its
// /proc/self/pagemap entry, readable without privileges).
bool page_present(const void* address) {
  // /proc/self/pagemap holds one 8-byte entry per virtual page, so the entry sits at the page
  // index times 8. For example, with 4096-byte pages, address 0x12345 is page 18 and its entry is
  // at offset 144.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto offset = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(address) / page * 8);
  // Read in whole entries: a buffered stream's reads of other sizes are refused.
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  std::uint64_t entry = 0;
  // If the open failed, `got` is set to -1 without reading, so the check below still catches it.
  const ssize_t got = pagemap < 0 ? -1 : pread(pagemap, &entry, sizeof entry, offset);
  if (pagemap >= 0) close(pagemap);
  // A short or failed read stops the whole run. Otherwise a zero entry would pass as "page absent"
  // and make the later checks pass for the wrong reason.
  if (got != static_cast<ssize_t>(sizeof entry)) qFatal("/proc/self/pagemap cannot be read");
  return (entry >> 63) != 0;
}

// Counts the presses that reach it, whoever they were aimed at.
class Surface : public QWidget {
 public:
  // Counts only the presses that no child widget took. A press consumed by the button leaves this
  // at 0.
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace

// Each slot builds its own widgets, so no test sees another's state. The three state pictures
// below are shared, read-only.
class PictureControlsTest : public QObject {
  Q_OBJECT

 private:
  // The normal, hover and pressed pictures have the same size but different colours, so comparing
  // `shown_picture()` names the state unambiguously.
  const QImage m_normal = filled({20, 10}, Qt::red);
  const QImage m_hover = filled({20, 10}, Qt::green);
  const QImage m_pressed = filled({20, 10}, Qt::blue);

  // The surface owns the button as a Qt child and deletes it with itself. `button` is only a
  // borrowed pointer filled in by `set_up`.
  struct Scene {
    Surface surface;
    PictureButton* button;
    // Null until the surface has been shown. The QTest mouse calls here target this QWindow, so
    // their points are in surface coordinates.
    QWindow* window() { return surface.windowHandle(); }
  };

  // The button covers x 50–79 and y 30–49. So (60,40), (61,40) and (62,41) are on it, and (5,5)
  // and (150,80) are off it.
  void set_up(Scene& scene, const PictureButton::Pictures& pictures) {
    scene.surface.resize(200, 100);
    scene.button = new PictureButton(pictures, &scene.surface);
    scene.button->setGeometry(50, 30, 30, 20);
    scene.surface.show();
    // A failed QVERIFY returns only from this helper. The calling test is marked failed but runs
    // on.
    QVERIFY(QTest::qWaitForWindowExposed(&scene.surface));
  }

 private slots:
  // Every file the window definition names is among the resources, plain and "@2x".
  void every_file_of_the_definition_is_a_resource() {
    // Collects the background, each control's non-empty state files, and the four message
    // pictures. Each name is then checked at scales 1 and 2.
    std::vector<std::string_view> files = {main_window_definition().background_picture};
    for (const ControlDefinition& def : window_controls())
      for (std::string_view file : {def.pictures.normal, def.pictures.hover, def.pictures.pressed})
        if (!file.empty()) files.push_back(file);
    for (Picture picture :
         {Picture::ConnectionProblem, Picture::NothingFound, Picture::Loading, Picture::Checking})
      files.push_back(picture_file(picture));
    for (std::string_view file : files) {
      for (double scale : {1.0, 2.0}) {
        const std::string name = picture_file_at_scale(file, scale);
        // The scaled name doubles as the failure message, so a missing resource is named in the
        // output.
        QVERIFY2(!asset_bytes(name.c_str()).isEmpty(), name.c_str());
      }
    }
  }

  void button_states_follow_the_pointer() {
    Scene scene;
    set_up(scene, {m_normal, m_hover, m_pressed, {}});
    PictureButton* button = scene.button;
    QSignalSpy clicks(button, &PictureButton::clicked);
    QSignalSpy moves(button, &PictureButton::mouse_moved);
    // Before any pointer movement the button shows its normal picture.
    QCOMPARE(button->shown_picture(), m_normal);
    QTest::mouseMove(scene.window(), QPoint(60, 40));
    // Hover arrives with an enter event that the window system delivers later, so this polls
    // instead of comparing at once.
    QTRY_COMPARE(button->state(), PictureButton::State::Hover);
    QCOMPARE(button->shown_picture(), m_hover);
    QTest::mouseMove(scene.window(), QPoint(62, 41));
    QVERIFY(moves.count() >= 1);
    QTest::mousePress(scene.window(), Qt::LeftButton, {}, QPoint(62, 41));
    QCOMPARE(button->state(), PictureButton::State::Pressed);
    QCOMPARE(button->shown_picture(), m_pressed);
    // The button keeps the mouse while held: it sees the pointer leave and come back.
    QTest::mouseMove(scene.window(), QPoint(150, 80));
    // While held, leaving the button shows Normal, not Hover. Coming back shows Pressed again.
    QCOMPARE(button->state(), PictureButton::State::Normal);
    QTest::mouseMove(scene.window(), QPoint(61, 40));
    QCOMPARE(button->state(), PictureButton::State::Pressed);
    QTest::mouseRelease(scene.window(), Qt::LeftButton, {}, QPoint(61, 40));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(button->state(), PictureButton::State::Normal);
    // Every press landed on the button, so none reached the surface underneath.
    QCOMPARE(scene.surface.presses, 0);
  }

  void release_off_the_button_is_no_click() {
    Scene scene;
    set_up(scene, {m_normal, m_hover, m_pressed, {}});
    QSignalSpy clicks(scene.button, &PictureButton::clicked);
    QTest::mousePress(scene.window(), Qt::LeftButton, {}, QPoint(60, 40));
    QTest::mouseMove(scene.window(), QPoint(150, 80));
    QTest::mouseRelease(scene.window(), Qt::LeftButton, {}, QPoint(150, 80));
    // The release happened off the button, so no click is reported even though the press was on
    // it.
    QCOMPARE(clicks.count(), 0);
  }

  void missing_state_pictures_fall_back_to_normal() {
    Scene scene;
    // A null QImage in a state's slot means "no picture for this state".
    set_up(scene, {m_normal, m_hover, {}, {}});  // the search button has no pressed picture
    QTest::mousePress(scene.window(), Qt::LeftButton, {}, QPoint(60, 40));
    QCOMPARE(scene.button->state(), PictureButton::State::Pressed);
    // The state is still Pressed, but with no pressed picture the normal one is drawn.
    QCOMPARE(scene.button->shown_picture(), m_normal);
    QTest::mouseRelease(scene.window(), Qt::LeftButton, {}, QPoint(60, 40));
  }

  void disabled_button_ignores_the_mouse() {
    Scene scene;
    set_up(scene, {m_normal, m_hover, m_pressed, {}});
    // Starting off the button makes the next move an entry into it, which produces the Hover
    // state.
    QTest::mouseMove(scene.window(), QPoint(5, 5));
    QTest::mouseMove(scene.window(), QPoint(60, 40));
    QTRY_COMPARE(scene.button->state(), PictureButton::State::Hover);
    scene.button->setEnabled(false);
    QSignalSpy clicks(scene.button, &PictureButton::clicked);
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, QPoint(60, 40));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(scene.surface.presses, 1);  // the press fell through to what lies below
    QTest::mouseMove(scene.window(), QPoint(150, 80));
    // Once disabled, the button no longer tracks the pointer. Its last state and picture stay as
    // they were.
    QCOMPARE(scene.button->state(), PictureButton::State::Hover);  // kept as it was
    QCOMPARE(scene.button->shown_picture(), m_hover);
  }

  void disabled_picture_shows_when_given() {
    const QImage grey = filled({20, 10}, Qt::gray);
    // The fourth picture is the disabled one. When it is given, it replaces every other state's
    // picture.
    PictureButton button({m_normal, m_hover, m_pressed, grey});
    button.setEnabled(false);
    QCOMPARE(button.shown_picture(), grey);
  }

  void button_is_black_where_the_picture_ends() {
    PictureButton button({m_normal, {}, {}, {}});
    button.resize(30, 20);
    // `grab()` may return more pixels than the widget on a scaled screen. Scaling back to 30 x 20
    // lets the samples use widget coordinates.
    const QImage drawn = button.grab().toImage().scaled(30, 20);
    QCOMPARE(drawn.pixelColor(5, 5), QColor(Qt::red));
    // The picture is 20 x 10 inside a 30 x 20 button. Point (25,5) is right of it and (5,15) is
    // below it, and both are black.
    QCOMPARE(drawn.pixelColor(25, 5), QColor(Qt::black));
    QCOMPARE(drawn.pixelColor(5, 15), QColor(Qt::black));
  }

  void box_modes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("drawn");
    // The mode travels as an int because the data columns use a plain type. `box_modes` casts it
    // back.
    const int centred = int(PictureBox::Mode::Centred), natural = int(PictureBox::Mode::Natural);
    // Centred, not scaled: (537-500)/2 = 18.5 and (227-150)/2 = 38.5. The expected rectangle shows
    // both rounded down, to 18 and 38.
    QTest::newRow("smaller, centred")
        << centred << QSize(537, 227) << QSize(500, 150) << QRect(18, 38, 500, 150);
    QTest::newRow("same size") << centred << QSize(500, 150) << QSize(500, 150)
                               << QRect(0, 0, 500, 150);
    // Width limits the fit: 537/1074 = 0.5 gives 537 x 75, and y = (227-75)/2 = 76.
    QTest::newRow("wider, scaled down")
        << centred << QSize(537, 227) << QSize(1074, 150) << QRect(0, 76, 537, 75);
    // Height limits the fit: 100/400 = 0.25 gives 12.5 x 100, expected as 12 wide at x =
    // (100-12)/2 = 44.
    QTest::newRow("taller, scaled down")
        << centred << QSize(100, 100) << QSize(50, 400) << QRect(44, 0, 12, 100);
    QTest::newRow("natural, at the corner")
        << natural << QSize(24, 24) << QSize(10, 8) << QRect(0, 0, 10, 8);
    // Natural mode keeps the picture's own size at the corner even when it is larger than the box.
    // The rectangle is not clipped to 24 x 24.
    QTest::newRow("natural, larger, cut")
        << natural << QSize(24, 24) << QSize(40, 30) << QRect(0, 0, 40, 30);
  }

  void box_modes() {
    QFETCH(int, mode);
    QFETCH(QSize, box);
    QFETCH(QSize, picture);
    QFETCH(QRect, drawn);
    PictureBox target{static_cast<PictureBox::Mode>(mode)};
    target.resize(box);
    // Solid colour survives JPEG well enough, and these checks read only sizes and rectangles.
    target.set_picture(as_jpeg(filled(picture, Qt::blue)));
    // `picture_size` is the decoded size, independent of the box. `picture_rect` is where it is
    // drawn inside the box.
    QCOMPARE(target.picture_size(), picture);
    QCOMPARE(target.picture_rect(), drawn);
    // A still picture counts as one frame, and its current frame stays 0.
    QCOMPARE(target.frame_count(), 1);
    QCOMPARE(target.current_frame(), 0);
  }

  void message_picture_resized_to_its_picture() {
    // The search puts a 500 x 150 picture in, then shrinks the box to it.
    QWidget window;
    window.resize(850, 550);
    PictureBox box(PictureBox::Mode::Centred, &window);
    box.setGeometry(156, 213, 537, 227);
    box.set_picture(asset_bytes("nothing_found.jpg"));
    // Placed in the 537 x 227 box, this 500 x 150 picture centres at (18,38), the same as the
    // first `box_modes` row.
    QCOMPARE(box.picture_size(), QSize(500, 150));
    QCOMPARE(box.picture_rect(), QRect(18, 38, 500, 150));
    box.resize(500, 150);
    // Resizing keeps the top-left corner given by `setGeometry`. The picture now fills the box
    // exactly.
    QCOMPARE(box.geometry(), QRect(156, 213, 500, 150));
    QCOMPARE(box.picture_rect(), QRect(0, 0, 500, 150));
  }

  void empty_and_cleared_box() {
    PictureBox box(PictureBox::Mode::Centred);
    box.resize(50, 50);
    QVERIFY(box.picture_rect().isEmpty());
    // With no picture, the box has an empty rectangle and no frames.
    QCOMPARE(box.frame_count(), 0);
    // Bytes that decode to nothing leave the box empty rather than failing.
    box.set_picture("not a picture");
    QVERIFY(box.picture_rect().isEmpty());
    box.set_picture(asset_bytes("loading.gif"));
    QVERIFY(!box.picture_rect().isEmpty());
    box.clear_picture();
    // Clearing drops the stored bytes as well as the frames.
    QVERIFY(box.picture_bytes().isEmpty());
    QCOMPARE(box.frame_count(), 0);
  }

  void gif_plays_with_its_delays_and_loops_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    QTest::newRow("checking") << "checking.gif" << QSize(24, 24) << 12;
    QTest::newRow("loading") << "loading.gif" << QSize(146, 95) << 15;
  }

  void gif_plays_with_its_delays_and_loops() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, frames);
    const QByteArray bytes = asset_bytes(name.toUtf8().constData());
    QBuffer file;
    file.setData(bytes);
    QImageReader reader(&file, "gif");
    // Reads each frame with Qt's own GIF reader first, so the 70 ms expected below is what the
    // file declares.
    for (int frame = 0; frame < frames; ++frame) {
      QVERIFY(!reader.read().isNull());
      QCOMPARE(reader.nextImageDelay(), 70);
    }
    PictureBox box(PictureBox::Mode::Natural);
    box.resize(size);
    box.show();
    box.set_picture(bytes);
    QCOMPARE(box.picture_size(), size);
    QCOMPARE(box.frame_count(), frames);
    // Some of frame 0's time may already have passed since `set_picture`, so any remaining delay
    // from just above 0 up to 70 is accepted.
    QVERIFY(box.frame_delay() > 0 && box.frame_delay() <= 70);  // time left of frame 0
    QTRY_COMPARE_WITH_TIMEOUT(box.current_frame(), 1, 2000);
    QElapsedTimer clock;
    clock.start();
    // The clock started on seeing frame 1. It stops on the wrap to 0, which is frames - 1 steps
    // later.
    QTRY_COMPARE_WITH_TIMEOUT(box.current_frame(), frames - 1, 5000);
    // The bound allows 20% slack: 11 x 70 x 8 / 10 = 616 ms for "checking", and 14 x 70 x 8 / 10 =
    // 784 ms for "loading".
    QTRY_COMPARE_WITH_TIMEOUT(box.current_frame(), 0, 2000);  // wraps round
    // frames - 1 steps of 70 ms lie between seeing frame 1 and frame 0 again.
    QVERIFY2(clock.elapsed() >= (frames - 1) * 70 * 8 / 10,
             qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(box.current_frame(), 1, 2000);  // and goes on playing
  }

  void same_animation_again_starts_from_its_first_frame() {
    PictureBox box(PictureBox::Mode::Natural);
    box.resize(146, 95);
    box.show();
    // The list repeats the same asset, switches to another, and comes back. Each load must restart
    // at frame 0, even when the name is unchanged.
    for (const char* name : {"loading.gif", "loading.gif", "checking.gif", "loading.gif"}) {
      box.set_picture_asset(name);
      QCOMPARE(box.asset_name(), QString::fromUtf8(name));
      QCOMPARE(box.current_frame(), 0);
      QTRY_VERIFY_WITH_TIMEOUT(box.current_frame() >= 2, 2000);  // and it plays
    }
    // The last asset loaded was loading.gif, so its size stands.
    QCOMPARE(box.picture_size(), QSize(146, 95));
  }

  // Hidden, an animation is paused; shown again, it starts over from its first frame.
  void hidden_animation_pauses_and_starts_over_when_shown() {
    PictureBox box(PictureBox::Mode::Natural);
    box.resize(146, 95);
    box.show();
    box.set_picture_asset("loading.gif");
    QTRY_VERIFY_WITH_TIMEOUT(box.current_frame() >= 2, 2000);
    box.hide();
    // Read after `hide()`, so the frame count is frozen from this point on.
    const int paused_at = box.current_frame();
    // 250 ms covers more than three 70 ms frames, so a still-running animation would have moved
    // on.
    QTest::qWait(250);
    QCOMPARE(box.current_frame(), paused_at);
    box.show();
    // The restart happens within `show()` itself. No event processing runs between the two lines.
    QCOMPARE(box.current_frame(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(box.current_frame() >= 1, 2000);  // and it plays
  }

  void gif_frames_are_composed_on_white() {
    const QByteArray bytes = asset_bytes("checking.gif");
    QImageReader reader(QByteArray("gif"));
    QBuffer buffer;
    buffer.setData(bytes);
    reader.setDevice(&buffer);
    const QImage first = reader.read();
    QPoint clear(-1, -1);
    // The outer loop stops as soon as a row yields a transparent pixel. The inner `break` ends
    // that row's scan.
    for (int y = 0; y < first.height() && clear.x() < 0; ++y)
      for (int x = 0; x < first.width(); ++x)
        if (qAlpha(first.pixel(x, y)) == 0) {
          clear = QPoint(x, y);
          break;
        }
    // The artwork draws the animation with a transparent corner; without one this proves nothing.
    QVERIFY2(clear.x() >= 0, "the animation has no transparent pixel");
    PictureBox box(PictureBox::Mode::Natural);
    box.resize(24, 24);
    box.set_picture(bytes);
    // Grabbed and scaled back to 24 x 24, so `clear` addresses the same pixel as in the frame read
    // above.
    const QImage drawn = box.grab().toImage().scaled(24, 24);
    // The transparent pixel must come out white, not black and not the window's background.
    QCOMPARE(drawn.pixelColor(clear), QColor(Qt::white));
  }

  void jpeg_decoder() {
    const QImage picture = decode_jpeg(asset_bytes("background.jpg"));
    QCOMPARE(picture.size(), QSize(850, 550));
    // Both empty input and input that does not start as a JPEG yield a null image.
    QVERIFY(decode_jpeg(QByteArray()).isNull());
    QVERIFY(decode_jpeg("GIF89a not a jpeg").isNull());
    QByteArray cut = asset_bytes("search.jpg");
    QVERIFY(!decode_jpeg(cut).isNull());
    QCOMPARE(decode_jpeg(cut).size(), QSize(91, 35));
    // Keeps the first third of search.jpg. Only the absence of a crash is checked; the result is
    // not.
    cut.truncate(cut.size() / 3);
    decode_jpeg(cut);  // a truncated file must not crash; libjpeg pads it
    // Twenty bytes cannot hold a complete header, so decoding fails and returns null.
    QVERIFY(decode_jpeg(cut.left(20)).isNull());
  }

  // A picture of few colours is held with a colour table, one of many as it is; either way
  // every pixel is the one Qt's own JPEG reader gives (both read with libjpeg-turbo).
  void jpeg_decoder_keeps_every_pixel() {
    for (const char* name : {"background.jpg", "background@2x.jpg", "banner.jpg"}) {
      const QByteArray bytes = asset_bytes(name);
      QImage reference;
      QVERIFY2(reference.loadFromData(bytes, "JPG"),
               "Qt's JPEG reader is missing: it comes with libqt6gui6");
      const QImage decoded = decode_jpeg(bytes);
      QCOMPARE(decoded.size(), reference.size());
      // The two background pictures are expected as 8-bit indexed and banner.jpg as direct colour.
      // The bool from `format()` is compared with the name test.
      QCOMPARE(decoded.format() == QImage::Format_Indexed8,
               std::string_view(name).starts_with("background"));
      // Both images are converted to RGB32, so a colour table and direct pixels compare by colour
      // alone.
      QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32),
               reference.convertToFormat(QImage::Format_RGB32));
    }
  }

  // The decoder's library is closed after start-up and opened again by the next decode.
  void jpeg_decoder_opens_again_once_closed() {
    const QByteArray bytes = asset_bytes("banner.jpg");
    const QImage before = decode_jpeg(bytes);
    QVERIFY(!before.isNull());
    // After closing, the next decode must load the library again and give an identical image.
    close_jpeg_decoder();
    QCOMPARE(decode_jpeg(bytes), before);
    close_jpeg_decoder();
    QVERIFY(decode_jpeg(bytes.left(20)).isNull());  // its error exit, freshly opened
    // A decode that failed right after reopening leaves the library usable for the next one.
    QCOMPARE(decode_jpeg(bytes), before);
  }

  void double_size_assets_on_a_2x_screen() {
    const QImage plain = asset_image_for_ratio("close.jpg", 1.0);
    const QImage sharp = asset_image_for_ratio("close.jpg", 2.0);
    QCOMPARE(plain.size(), QSize(35, 24));
    // At ratio 2.0 the image has twice the pixels and a device pixel ratio of 2. Its logical size
    // stays the 35 x 24 of the plain one.
    QCOMPARE(sharp.size(), QSize(70, 48));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    QCOMPARE(sharp.deviceIndependentSize().toSize(), QSize(35, 24));
    QVERIFY(!asset_image("icon_32.png").isNull());
  }

  // Once their pages are dropped, the pictures are read from the program's file again,
  // byte for byte; a read leaves no page of other pictures behind.
  void pictures_read_whole_once_their_pages_are_dropped() {
    const QResource large(QStringLiteral(":/assets/nothing_found@2x.jpg"));
    const char* middle = reinterpret_cast<const char*>(large.data()) + large.size() / 2;
    // The file spans more than three 4096-byte pages, so its middle is on a page away from both
    // ends.
    QVERIFY(large.size() > 3 * 4096);
    // The volatile read forces the page into memory, so the presence check before the release is
    // meaningful.
    const volatile char touched = *middle;
    static_cast<void>(touched);
    QVERIFY(page_present(middle));
    // After the release the middle page is gone, so the later reads must fetch from the file
    // again.
    release_asset_pages();
    QVERIFY(!page_present(middle));

    QDirIterator files(QStringLiteral(":/assets"), QDir::Files);
    QStringList names;
    while (files.hasNext()) names.append(files.nextFileInfo().fileName());
    QVERIFY(names.contains(QStringLiteral("background.jpg")));
    for (const QString& name : names) {
      // Each resource is compared byte for byte with its source file in the assets folder named at
      // build time.
      QFile source(QStringLiteral(ORVANE_ASSETS_DIR "/") + name);
      QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(name));
      QVERIFY2(asset_bytes(qPrintable(name)) == source.readAll(), qPrintable(name));
    }
    QVERIFY(!page_present(middle));
    QCOMPARE(asset_image("background.jpg").size(), QSize(850, 550));
  }
};

QTEST_MAIN(PictureControlsTest)
#include "picture_controls_test.moc"
