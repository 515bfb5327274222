/*
 * Keeps per-control screen-reader annotations in a map keyed by window handle, and gives them to
 * the IAccPropServices annotation service only once that service is opened. Opening happens in the
 * constructor when the system reports a running screen reader, or when a watched window first
 * receives WM_GETOBJECT. Until then the describe calls only record what they are given. open()
 * removes every watch subclass, creates the service and replays the whole map through apply();
 * after that each describe call applies its change at once. forget() erases a handle's entry and
 * clears its properties from the window.
 */
#include "win32/accessibility.h"

#include <commctrl.h>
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
  // Any other kind gives 0, which apply() reads as no role annotation, so the standard proxy's own
  // role stands.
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

// A VT_I4 VARIANT holds no pointer, so the copies passed to SetHwndProp need no VariantClear.
VARIANT number(long value) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = value;
  return variant;
}

// The subclass id used by SetWindowSubclass and by every RemoveWindowSubclass here; together with
// watch_proc it marks this object's subclass on a window.
constexpr UINT_PTR kWatchId = 0x0ACC;

}  // namespace

Accessibility::Accessibility() {
  BOOL reader = FALSE;
  // With a screen reader already running, the service opens here and watch() never subclasses
  // anything.
  if (SystemParametersInfoW(SPI_GETSCREENREADER, 0, &reader, 0) && reader) open();
}

Accessibility::~Accessibility() {
  // After open() m_watched is empty, so this only removes subclasses when no client ever came and
  // no screen reader was running.
  for (HWND window : m_watched) RemoveWindowSubclass(window, watch_proc, kWatchId);
  if (m_services != nullptr) m_services->Release();
}

void Accessibility::watch(HWND window) {
  // Once opened there is nothing left to wait for, so no subclass is added.
  if (m_opened || window == nullptr) return;
  // The object's address is the subclass reference data that watch_proc casts back.
  if (SetWindowSubclass(window, watch_proc, kWatchId, reinterpret_cast<DWORD_PTR>(this)))
    m_watched.push_back(window);
  else
    open();  // nothing would see the client come
}

LRESULT CALLBACK Accessibility::watch_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR, DWORD_PTR self) {
  auto* accessibility = reinterpret_cast<Accessibility*>(self);
  // Opening before DefSubclassProc forwards the request means the annotations are already set on
  // the window when its accessible object is built.
  if (message == WM_GETOBJECT) {
    accessibility->open();
  } else if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message a window gets, so its handle leaves m_watched before it can
    // go stale or be reused.
    RemoveWindowSubclass(window, watch_proc, kWatchId);
    std::erase(accessibility->m_watched, window);
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

void Accessibility::open() {
  if (m_opened) return;
  // The flag is set before any work, so a nested call returns at once, and creation is never tried
  // twice even after a failure.
  m_opened = true;
  for (HWND window : m_watched) RemoveWindowSubclass(window, watch_proc, kWatchId);
  m_watched.clear();
  // On failure m_services is reset to null, which makes apply() and forget() return without doing
  // anything.
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&m_services))))
    m_services = nullptr;
  // Replays every annotation recorded before opening.
  for (const auto& [control, annotations] : m_annotations) apply(control, annotations);
}

void Accessibility::apply(HWND control, const Annotations& annotations) {
  if (m_services == nullptr) return;
  // OBJID_CLIENT is a negative LONG; the annotation methods take it as a DWORD.
  const auto id = static_cast<DWORD>(OBJID_CLIENT);
  // E_NOTIMPL where the platform has no annotations (Wine): the window text stays the name.
  const auto text = [&](const GUID& property, const std::optional<std::wstring>& value) {
    // Only fields that were set are sent; an unset optional leaves the proxy's own value. The
    // returned HRESULT is not checked.
    if (value) m_services->SetHwndPropStr(control, id, CHILDID_SELF, property, value->c_str());
  };
  text(PROPID_ACC_NAME, annotations.name);
  text(PROPID_ACC_DESCRIPTION, annotations.description);
  text(PROPID_ACC_VALUE, annotations.value);
  if (annotations.role != 0)
    m_services->SetHwndProp(control, id, CHILDID_SELF, PROPID_ACC_ROLE, number(annotations.role));
  if (annotations.live)
    m_services->SetHwndProp(control, id, CHILDID_SELF, kLiveSetting, number(1));  // polite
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

// Records the name, description and role for a control; if the service is not open yet, the entry
// waits for open() to replay it.
void Accessibility::describe(HWND control, const ControlDefinition& def) {
  if (control == nullptr) return;
  watch(control);
  // operator[] creates an empty entry on first use. Name and description are only overwritten when
  // the definition gives a non-empty text, so earlier values stay.
  Annotations& annotations = m_annotations[control];
  // A label reads its caption.
  if (!def.accessible_name.empty() && def.kind != ControlKind::Label)
    annotations.name = to_wide(def.accessible_name);
  if (!def.accessible_description.empty())
    annotations.description = to_wide(def.accessible_description);
  // The role is always overwritten: 0 for the standard controls.
  annotations.role = role_of(def.kind);
  if (m_opened) apply(control, annotations);
}

void Accessibility::describe_picture(HWND box, const ControlDefinition& def,
                                     std::optional<Picture> picture) {
  if (box == nullptr) return;
  Annotations& annotations = m_annotations[box];
  // With no picture, the definition's own accessible description is used instead.
  annotations.description = to_wide(picture ? picture_description(*picture)
                                            : std::string_view(def.accessible_description.gbk()));
  if (m_opened) apply(box, annotations);
}

void Accessibility::describe_link(HWND link, const std::string& address) {
  if (link == nullptr) return;
  Annotations& annotations = m_annotations[link];
  // Both properties get the same converted address.
  annotations.description = annotations.value = to_wide(address);
  if (m_opened) apply(link, annotations);
}

void Accessibility::make_live(HWND control) {
  if (control == nullptr) return;
  Annotations& annotations = m_annotations[control];
  annotations.live = true;
  if (m_opened) apply(control, annotations);
}

void Accessibility::announce(HWND control) {
  // The name changed event comes from the system with the new text; this one makes a screen
  // reader read it out though the focus is elsewhere.
  NotifyWinEvent(kLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
}

void Accessibility::forget(HWND control) {
  // Erasing first means a later open() cannot replay annotations onto a handle that may have been
  // reused by another window.
  m_annotations.erase(control);
  if (m_services == nullptr || control == nullptr) return;
  // These are all the properties apply() can set.
  MSAAPROPID all[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION, PROPID_ACC_ROLE, PROPID_ACC_VALUE,
                      kLiveSetting};
  m_services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, all,
                             ARRAYSIZE(all));
}

}  // namespace orvane::win32
