// Start-up probe: the least any Win32 window doing the program's start-up job costs, with
// nothing of the program in it and no waits. It initialises what the program must (OLE for
// the apartment, common controls 6 through the same manifest, a WIC factory for pictures,
// WinHTTP), reads the version file once, and shows a borderless 850 x 550 window with a
// report list of seven columns (hidden, as the program's is
// until its first search) and one line of Chinese text in the program's face. What
// the program holds beyond this is its own.
//   reference_window_probe.exe HOST   e.g. http://127.0.0.1:8080
#include <iterator>
#include <string>

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>
#include <wincodec.h>
#include <winhttp.h>

#include "bench/win32/first_paint.h"

namespace {

constexpr wchar_t kLine[] = L"欢迎使用，当前版本 1.0 已是最新版本。";

HFONT g_face = nullptr;

void draw_line(HDC dc) {
  HGDIOBJ previous = SelectObject(dc, g_face);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 6, 520, kLine, static_cast<int>(std::size(kLine)) - 1);
  SelectObject(dc, previous);
}

// One GET of HOST/version.txt, read to its end and dropped; direct, as the program's first
// request is when no proxy is set.
void fetch_version(const std::wstring& host) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  wchar_t name[256] = {};
  parts.lpszHostName = name;
  parts.dwHostNameLength = 256;
  if (!WinHttpCrackUrl(host.c_str(), 0, 0, &parts)) return;
  HINTERNET session =
      WinHttpOpen(L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
                  WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = session ? WinHttpConnect(session, name, parts.nPort, 0) : nullptr;
  HINTERNET request = connection
                          ? WinHttpOpenRequest(connection, L"GET", L"/version.txt", L"HTTP/1.0",
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0)
                          : nullptr;
  if (request &&
      WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                         0) &&
      WinHttpReceiveResponse(request, nullptr)) {
    char buffer[4096];
    DWORD got = 0;
    while (WinHttpReadData(request, buffer, sizeof buffer, &got) && got > 0) {
    }
  }
  for (HINTERNET handle : {request, connection, session})
    if (handle) WinHttpCloseHandle(handle);
}

HWND report_list(HWND parent, HINSTANCE instance) {
  // Hidden, as the program's list is until its first search.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 6, 130, 838, 380, parent,
                              nullptr, instance, nullptr);
  if (list == nullptr) return nullptr;
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(g_face), FALSE);
  const wchar_t* titles[] = {L"类型", L"标题", L"大小", L"浏览", L"下载", L"状态", L"编号"};
  int column = 0;
  for (const wchar_t* title : titles) {
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH;
    item.cx = 100;
    item.pszText = const_cast<wchar_t*>(title);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column++),
                 reinterpret_cast<LPARAM>(&item));
  }
  return list;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr || count != 2) return 2;
  const std::wstring host = words[1];
  LocalFree(words);

  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  IWICImagingFactory* pictures = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&pictures))))
    return 1;
  fetch_version(host);

  LOGFONTW face{};
  face.lfHeight = -19;
  face.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(face.lfFaceName, L"微软雅黑", LF_FACESIZE);
  g_face = CreateFontIndirectW(&face);

  orvane::bench::g_draw = draw_line;
  HWND window =
      orvane::bench::centred_popup(instance, L"OrvaneReferenceWindow", WS_POPUP | WS_CLIPCHILDREN);
  if (window == nullptr || report_list(window, instance) == nullptr) return 1;
  const int code = orvane::bench::show_and_run(window);
  pictures->Release();
  return code;
}
