// What a screen reader reads of the window through MSAA, from another process as Narrator and
// NVDA read it (AccessibleObjectFromWindow): every control's name, the keyword box's value,
// the states, and the check's progress caption announced as it changes.
//
// Wine's oleacc gives every window the role "client" and has no annotation service
// (IAccPropServices answers E_NOTIMPL), so the roles and descriptions the program annotates
// show on Windows only: those cases check them where the service works and say so where not.

#include "tests/win32/demo_session.h"

// oleacc's GUIDs defined here: its import library and libuuid both hold IID_IAccessible.
#include <initguid.h>

#include <oleacc.h>
#include <psapi.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::test::win32 {
namespace {

class Accessible {
 public:
  explicit Accessible(HWND window) {
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&m_object))))
      m_object = nullptr;
  }
  ~Accessible() {
    if (m_object != nullptr) m_object->Release();
  }
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  explicit operator bool() const { return m_object != nullptr; }
  std::wstring name() const { return text(&IAccessible::get_accName); }
  std::wstring value() const { return text(&IAccessible::get_accValue); }
  std::wstring description() const { return text(&IAccessible::get_accDescription); }
  long state() const { return number(&IAccessible::get_accState); }
  long role() const { return number(&IAccessible::get_accRole); }

 private:
  using TextGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
  using NumberGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, VARIANT*);

  static VARIANT self() {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
  }
  std::wstring text(TextGetter get) const {
    BSTR found = nullptr;
    if (m_object == nullptr || (m_object->*get)(self(), &found) != S_OK || found == nullptr)
      return {};
    std::wstring result(found, SysStringLen(found));
    SysFreeString(found);
    return result;
  }
  long number(NumberGetter get) const {
    VARIANT found;
    VariantInit(&found);
    if (m_object == nullptr || FAILED((m_object->*get)(self(), &found)) || found.vt != VT_I4)
      return -1;
    return found.lVal;
  }

  IAccessible* m_object = nullptr;
};

// Whether this system keeps annotations (IAccPropServices), tried on a window of the test's own.
bool annotations_work() {
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services))))
    return false;
  HWND probe = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  const HRESULT result = services->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT),
                                                  CHILDID_SELF, PROPID_ACC_NAME, L"probe");
  if (SUCCEEDED(result))
    services->ClearHwndProps(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             &PROPID_ACC_NAME, 1);
  DestroyWindow(probe);
  services->Release();
  if (result == E_NOTIMPL)
    std::cout << "[ NOTE     ] this system has no annotation service (IAccPropServices "
                 "answers E_NOTIMPL, as Wine does): the annotated roles and descriptions are "
                 "not checked here\n";
  return SUCCEEDED(result);
}

// The names of the modules `process` has loaded, read from outside as a debugger reads them.
std::vector<std::wstring> loaded_modules(HANDLE process) {
  std::vector<HMODULE> modules(1024);
  DWORD bytes = 0;
  if (!EnumProcessModules(process, modules.data(),
                          static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes))
    return {};
  modules.resize(std::min<std::size_t>(modules.size(), bytes / sizeof(HMODULE)));
  std::vector<std::wstring> names;
  for (HMODULE module : modules) {
    wchar_t name[MAX_PATH];
    if (GetModuleBaseNameW(process, module, name, MAX_PATH) != 0) names.push_back(CharLowerW(name));
  }
  return names;
}

bool has_loaded(HANDLE process, const wchar_t* module) {
  const std::vector<std::wstring> names = loaded_modules(process);
  EXPECT_FALSE(names.empty()) << "could not read the program's modules";
  return std::find(names.begin(), names.end(), module) != names.end();
}

class AccessibilityTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override { CoUninitialize(); }
};

struct Named {
  Control control;
  const char* name;
  long role;  // as annotated; what Windows announces
};

TEST_F(AccessibilityTest, EveryControlHasANameAndItsRoleWhereAnnotationsWork) {
  ASSERT_TRUE(demo.start());
  const Named cases[] = {
      {Control::SearchButton, "搜索", ROLE_SYSTEM_PUSHBUTTON},
      {Control::MinimizeButton, "最小化", ROLE_SYSTEM_PUSHBUTTON},
      {Control::CloseButton, "关闭", ROLE_SYSTEM_PUSHBUTTON},
      {Control::Banner, "Vellix 横幅", ROLE_SYSTEM_PUSHBUTTON},
      {Control::MessagePicture, "搜索提示", ROLE_SYSTEM_GRAPHIC},
      {Control::CheckPicture, "检查进度", ROLE_SYSTEM_GRAPHIC},
      {Control::WebVersionLink, "前往网页版", ROLE_SYSTEM_LINK},
      {Control::FeedbackLink, "留言反馈[?]", ROLE_SYSTEM_LINK},
      {Control::UpgradeLink, "马上升级", ROLE_SYSTEM_LINK},
      {Control::OrderLabel, " 结果排序：", ROLE_SYSTEM_STATICTEXT},
      {Control::KeywordBox, "搜索关键字", ROLE_SYSTEM_TEXT},
      {Control::ResultsList, "搜索结果", ROLE_SYSTEM_LIST},
      {Control::CheckButton, "马上一键检查所有分享是否失效？", ROLE_SYSTEM_PUSHBUTTON},
      {Control::OrderDefault, "默认智能", ROLE_SYSTEM_RADIOBUTTON},
  };
  const bool annotated = annotations_work();
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    const Accessible object(control(c.control));
    ASSERT_TRUE(object) << "AccessibleObjectFromWindow failed";
    EXPECT_EQ(object.name(), from_utf8(c.name)) << to_utf8(object.name());
    if (annotated) {
      EXPECT_EQ(object.role(), c.role);
    }
  }
  if (annotated) {
    // What each is for, and a link's address.
    EXPECT_EQ(Accessible(control(Control::KeywordBox)).description(),
              from_utf8("输入 2 到 50 字节的关键字，按回车搜索"));
    EXPECT_EQ(Accessible(control(Control::WebVersionLink)).value(), web("/?soft"));
  }
}

// The annotation service costs the working set a few hundred KiB: it is loaded when a client
// first asks for an accessible object, and what was annotated before still reaches it.
TEST_F(AccessibilityTest, AnnotationServiceWaitsForTheFirstClient) {
  ASSERT_TRUE(demo.start());
  BOOL reader = FALSE;
  SystemParametersInfoW(SPI_GETSCREENREADER, 0, &reader, 0);
  if (reader) {
    std::cout << "[ NOTE     ] a screen reader runs here, so the program opens the service at "
                 "start-up; only the later checks apply\n";
  } else {
    EXPECT_FALSE(has_loaded(demo.process(), L"oleacc.dll"));
  }
  const Accessible link(control(Control::WebVersionLink));
  ASSERT_TRUE(link) << "AccessibleObjectFromWindow failed";
  EXPECT_TRUE(has_loaded(demo.process(), L"oleacc.dll"));
  EXPECT_EQ(link.name(), from_utf8("前往网页版"));
  if (annotations_work()) {
    EXPECT_EQ(link.value(), web("/?soft"));
  }
}

TEST_F(AccessibilityTest, KeywordBoxValueAndStatesFollowTheWindow) {
  service.set_search_reply(search_reply_of(2));
  ASSERT_TRUE(demo.start());
  const Accessible box(control(Control::KeywordBox));
  EXPECT_EQ(box.value(), from_utf8("请输入关键字"));
  ASSERT_TRUE(type_keyword(L"ab", L"ab"));
  EXPECT_EQ(box.value(), L"ab");

  // The banner takes no input; the upgrade link and the list are hidden until needed.
  EXPECT_TRUE(Accessible(control(Control::Banner)).state() & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_FALSE(Accessible(control(Control::SearchButton)).state() & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_TRUE(Accessible(control(Control::UpgradeLink)).state() & STATE_SYSTEM_INVISIBLE);
  const Accessible list(control(Control::ResultsList));
  EXPECT_TRUE(list.state() & STATE_SYSTEM_INVISIBLE);
  press_enter();
  ASSERT_TRUE(wait_for_results(2));
  EXPECT_FALSE(list.state() & STATE_SYSTEM_INVISIBLE);
}

// The events a screen reader hears from the program, gathered on this thread.
struct Heard {
  std::mutex mutex;
  std::vector<std::pair<DWORD, HWND>> events;
};
Heard* g_heard = nullptr;

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                       DWORD) {
  if (g_heard == nullptr || object != OBJID_CLIENT || child != CHILDID_SELF) return;
  std::lock_guard lock(g_heard->mutex);
  g_heard->events.emplace_back(event, window);
}

TEST_F(AccessibilityTest, CheckProgressCaptionIsAnnouncedAsItChanges) {
  constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
  service.set_search_reply(search_reply_of(2));
  ASSERT_TRUE(demo.start());
  ASSERT_TRUE(type_keyword(L"ab", L"ab"));
  press_enter();
  ASSERT_TRUE(wait_for_results(2));

  Heard heard;
  g_heard = &heard;
  HWINEVENTHOOK hook = SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, on_event,
                                       demo.id(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr) << "SetWinEventHook failed: " << GetLastError();
  HWND button = control(Control::CheckButton);
  click_check();
  // Out-of-context events come through this thread's queue.
  const bool ended = wait_until([&] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return IsWindowEnabled(button) && !service.share_targets().empty();
  });
  Sleep(200);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  UnhookWinEvent(hook);
  g_heard = nullptr;
  ASSERT_TRUE(ended) << "the check did not end";

  // One announcement a caption: "checking" for each of the two rows, then the counts.
  std::lock_guard lock(heard.mutex);
  int from_button = 0;
  for (const auto& [event, window] : heard.events)
    if (window == button) ++from_button;
  EXPECT_GE(from_button, 3) << heard.events.size() << " live-region events heard";
}

}  // namespace
}  // namespace orvane::test::win32
