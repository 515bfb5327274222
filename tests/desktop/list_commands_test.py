"""The results list's next steps on a real X11 desktop: Ctrl+C puts the share's address on
the clipboard, which another X client (xclip) reads; the context menu, opened by the pointer
and by the keyboard, is announced over AT-SPI with its items and their states."""

import unittest

import desktop_session as ds
import fixtures
import search_over_atspi

MENU = ["打开分享页", "复制链接", "复制全部正常链接", "导出列表…", "停止检查"]


class ListCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ds.Session()
        cls.session.catalogue = fixtures.write_catalogue(cls.session.dir, fixtures.LINUX)
        cls.session.require_tools("xdotool", "xclip")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.program = ds.Program(self.session)
        self.addCleanup(self.program.end)
        self.app = ds.application(self.program)
        search_over_atspi.search(self.app, "linux")
        self.table = ds.find_named(self.app, "搜索结果")
        self.windows_without_menu = len(self.mapped_windows())

    def click_row(self, row, button):
        x, y, width, height = ds.screen_rect(self.table.queryTable().getAccessibleAt(row, 1))
        self.session.xdotool("mousemove", x + width // 2, y + height // 2, "click", button)

    def clipboard(self, target="UTF8_STRING"):
        return self.session.query("xclip", "-o", "-selection", "clipboard", "-t", target)

    def open_menu(self, *keys):
        """Opens the menu with `keys` (none: it is opening already), moves to its first item
        as a user does, and returns the menu's items, names and states, as the bus announced
        them: Qt lists a popup under no window, so the focus event is the way to it."""
        pyatspi = ds.atspi()
        from gi.repository import GLib
        focused = []

        def on_focus(event):
            if event.detail1 == 1 and ds.role_of(event.source) == "menu item":
                focused.append(event.source)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        try:
            if keys:
                self.session.xdotool("key", *keys)
            context = GLib.MainContext.default()

            def announced():
                while context.iteration(False):
                    pass
                if not focused:
                    self.session.xdotool("key", "Down")
                return focused[-1] if focused else None

            item = ds.wait_until(announced, "a menu item focused on the accessibility bus",
                                 step=0.3)
        finally:
            pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
        menu = item.parent
        self.assertIn(ds.role_of(menu), ("popup menu", "menu"))
        enabled = pyatspi.STATE_ENABLED
        return [(menu.getChildAtIndex(i).name, ds.has_state(menu.getChildAtIndex(i), enabled))
                for i in range(menu.childCount)]

    def close_menu(self):
        self.session.xdotool("key", "Escape")

    def test_ctrl_c_puts_the_address_on_the_clipboard_for_other_clients(self):
        self.click_row(2, 1)
        self.session.xdotool("key", "ctrl+c")
        address = ds.WEB_HOST + "/go/" + fixtures.LINUX[2][0]
        ds.wait_until(lambda: self.clipboard() == address,
                      lambda: "the address on the clipboard (it holds %r)" % self.clipboard())
        # Plain text only: nothing richer for a paste to prefer.
        targets = self.clipboard("TARGETS").split()
        self.assertIn("text/plain", targets)
        self.assertFalse([t for t in targets if t.startswith("text/") and "plain" not in t],
                         targets)

    def test_menu_by_pointer_and_by_keyboard(self):
        # A right-click selects its row first: every item applies but the copy of the
        # normal links (nothing checked yet) and stopping a check (none runs).
        self.click_row(1, 3)
        expected = [(name, name not in ("复制全部正常链接", "停止检查")) for name in MENU]
        self.assertEqual(self.open_menu(), expected)
        self.close_menu()
        self.assertEqual(list(self.table.queryTable().getSelectedRows()), [1])

        for keys in (["Menu"], ["shift+F10"]):
            with self.subTest(keys=keys):
                ds.wait_until(self.menu_gone, "the menu to close")
                self.assertEqual(self.open_menu(*keys), expected)
                self.close_menu()

        # The menu's 复制链接 does what Ctrl+C does (the first Down went to 打开分享页).
        ds.wait_until(self.menu_gone, "the menu to close")
        self.open_menu("shift+F10")
        self.session.xdotool("key", "Down", "Return")
        address = ds.WEB_HOST + "/go/" + fixtures.LINUX[1][0]
        ds.wait_until(lambda: self.clipboard() == address,
                      lambda: "the address on the clipboard (it holds %r)" % self.clipboard())

    def mapped_windows(self):
        return self.session.query("xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.program.process.pid), "--name", "").split()

    def menu_gone(self):
        """The program maps no more windows than before the first menu (xdotool's view)."""
        return len(self.mapped_windows()) <= self.windows_without_menu


if __name__ == "__main__":
    ds.main()
