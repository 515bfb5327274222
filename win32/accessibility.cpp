#include "win32/accessibility.h"

#include <oleacc.h>

#include "win32/text.h"

namespace orvane::win32 {

namespace {

// UI Automation's LiveSetting (Windows 8 on), given through the same annotations: 1 is polite.
constexpr GUID kLiveSetting = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED

// The role a screen reader announces for our own control classes; the standard controls have
// theirs from their proxies.
long role_of(ControlKind kind) {
  switch (kind) {
    case ControlKind::PictureButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case ControlKind::HyperLink:
      return ROLE_SYSTEM_LINK;
    case ControlKind::Label:
      return ROLE_SYSTEM_STATICTEXT;
    case ControlKind::PictureBox:
      return ROLE_SYSTEM_GRAPHIC;
    default:
      return 0;
  }
}

}  // namespace

Accessibility::Accessibility() {
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&m_services))))
    m_services = nullptr;
}

Accessibility::~Accessibility() {
  if (m_services != nullptr) m_services->Release();
}

std::wstring Accessibility::window_text(const ControlDefinition& def) {
  switch (def.kind) {
    case ControlKind::PictureButton:
    case ControlKind::PictureBox:
    case ControlKind::ReportList:
      return to_wide(def.accessible_name);
    default:
      return to_wide(def.caption);
  }
}

void Accessibility::set_text(HWND control, const GUID& property, const std::wstring& text) {
  // E_NOTIMPL where the platform has no annotations (Wine): the window text stays the name.
  if (m_services != nullptr && control != nullptr)
    m_services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                               text.c_str());
}

void Accessibility::describe(HWND control, const ControlDefinition& def) {
  if (control == nullptr) return;
  // A label reads its caption.
  if (!def.accessible_name.empty() && def.kind != ControlKind::Label)
    set_text(control, PROPID_ACC_NAME, to_wide(def.accessible_name));
  if (!def.accessible_description.empty())
    set_text(control, PROPID_ACC_DESCRIPTION, to_wide(def.accessible_description));
  if (const long role = role_of(def.kind); role != 0 && m_services != nullptr) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = role;
    m_services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            PROPID_ACC_ROLE, value);
  }
}

void Accessibility::describe_picture(HWND box, const ControlDefinition& def,
                                     std::optional<Picture> picture) {
  set_text(box, PROPID_ACC_DESCRIPTION,
           to_wide(picture ? picture_description(*picture)
                           : std::string_view(def.accessible_description.gbk())));
}

void Accessibility::describe_link(HWND link, const std::string& address) {
  const std::wstring wide = to_wide(address);
  set_text(link, PROPID_ACC_DESCRIPTION, wide);
  set_text(link, PROPID_ACC_VALUE, wide);
}

void Accessibility::make_live(HWND control) {
  if (m_services == nullptr || control == nullptr) return;
  VARIANT polite;
  VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = 1;
  m_services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSetting,
                          polite);
}

void Accessibility::announce(HWND control) {
  // The name changed event comes from the system with the new text; this one makes a screen
  // reader read it out though the focus is elsewhere.
  NotifyWinEvent(kLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
}

void Accessibility::forget(HWND control) {
  if (m_services == nullptr || control == nullptr) return;
  MSAAPROPID all[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION, PROPID_ACC_ROLE, PROPID_ACC_VALUE,
                      kLiveSetting};
  m_services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, all,
                             ARRAYSIZE(all));
}

}  // namespace orvane::win32
