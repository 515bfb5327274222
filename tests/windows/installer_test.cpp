// The installer as a user meets it, in the test's own Wine prefix: a silent install for the
// current user, the program started from where its Start-menu shortcut points, an uninstall
// refused while the program runs, and the uninstall Apps & features runs, after which nothing
// the installer wrote is left. Then the uninstaller run in place (uninstall.exe _?=FOLDER, as
// deployment tools run it), cancelled or refused, which must leave the installed uninstaller,
// and an install into a %LOCALAPPDATA%\Programs that was there before, which stays.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/win32/remote_window.h"

namespace fs = std::filesystem;

namespace {

using orvane::test::win32::from_utf8;
using orvane::test::win32::to_utf8;
using orvane::test::win32::wait_until;

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane";

fs::path known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  fs::path found;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) found = path;
  CoTaskMemFree(path);
  return found;
}

// Every file and folder under the places an installer writes to, per user or per machine;
// not into the user's own folders, which Wine links to the Linux home (Templates lies inside
// AppData).
std::set<std::wstring> snapshot() {
  std::vector<fs::path> roots;
  for (REFKNOWNFOLDERID id : {FOLDERID_LocalAppData, FOLDERID_RoamingAppData, FOLDERID_ProgramData,
                              FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86})
    roots.push_back(known_folder(id));
  wchar_t temp[MAX_PATH + 1] = L"";
  if (GetTempPathW(MAX_PATH + 1, temp) > 0) roots.emplace_back(temp);
  std::set<std::wstring> users_own;
  for (REFKNOWNFOLDERID id :
       {FOLDERID_Templates, FOLDERID_Desktop, FOLDERID_Documents, FOLDERID_Downloads,
        FOLDERID_Music, FOLDERID_Pictures, FOLDERID_Videos})
    users_own.insert(known_folder(id).wstring());
  std::set<std::wstring> found;
  for (const fs::path& root : roots) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
      found.insert(it->path().wstring());
      if (users_own.contains(it->path().wstring())) it.disable_recursion_pending();
    }
  }
  return found;
}

std::string difference(const std::set<std::wstring>& before, const std::set<std::wstring>& after) {
  std::string text;
  for (const auto& path : after)
    if (!before.contains(path)) text += "  new: " + to_utf8(path) + "\n";
  for (const auto& path : before)
    if (!after.contains(path)) text += "  gone: " + to_utf8(path) + "\n";
  return text;
}

std::optional<std::wstring> uninstall_value(const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

std::optional<DWORD> uninstall_number(const wchar_t* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

// Runs a command line and waits for its process; its exit code, or nullopt when it did not
// start or end in time.
std::optional<DWORD> run(std::wstring command, std::chrono::seconds timeout) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return std::nullopt;
  CloseHandle(process.hThread);
  std::optional<DWORD> code;
  DWORD exit_code = 0;
  if (WaitForSingleObject(process.hProcess, DWORD(timeout.count() * 1000)) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(process.hProcess, &exit_code))
    code = exit_code;
  CloseHandle(process.hProcess);
  return code;
}

// Starts a command line; its process, or nullptr.
HANDLE start(std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

std::wstring shortcut_target(const fs::path& link) {
  IShellLinkW* shell_link = nullptr;
  std::wstring target;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&shell_link))))
    return target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell_link->QueryInterface(IID_PPV_ARGS(&file)))) {
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
        SUCCEEDED(shell_link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
      target = path;
    file->Release();
  }
  shell_link->Release();
  return target;
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The installed program, started as the shortcut starts it; its main window once shown.
class RunningProgram {
 public:
  explicit RunningProgram(const fs::path& exe) {
    std::wstring command = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        exe.parent_path().c_str(), &startup, &m_process))
      return;
    CloseHandle(m_process.hThread);
    wait_until([this] { return (m_window = find_window()) != nullptr; }, std::chrono::seconds(30));
  }
  ~RunningProgram() {
    if (m_process.hProcess == nullptr) return;
    if (!closed()) TerminateProcess(m_process.hProcess, 1);
    CloseHandle(m_process.hProcess);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  HWND window() const { return m_window; }
  // WM_CLOSE, as the close button sends it; true once the process has ended.
  bool close() {
    if (m_window != nullptr) PostMessageW(m_window, WM_CLOSE, 0, 0);
    return closed();
  }

 private:
  HWND find_window() const {
    for (HWND window : orvane::test::win32::top_level_windows(m_process.dwProcessId))
      if (orvane::test::win32::class_name(window) == L"OrvaneMainWindow" && IsWindowVisible(window))
        return window;
    return nullptr;
  }
  bool closed() const { return WaitForSingleObject(m_process.hProcess, 30000) == WAIT_OBJECT_0; }

  PROCESS_INFORMATION m_process{};
  HWND m_window = nullptr;
};

class Installer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  static fs::path programs() { return known_folder(FOLDERID_LocalAppData) / L"Programs"; }
  static fs::path folder() { return programs() / L"Orvane"; }
  static fs::path uninstaller() { return folder() / L"uninstall.exe"; }
  static std::wstring quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

  static ::testing::AssertionResult install() {
    if (uninstall_value(L"DisplayName"))
      return ::testing::AssertionFailure() << "Orvane is already installed in this prefix";
    if (run(quoted(from_utf8(ORVANE_SETUP_EXE)) + L" /S", std::chrono::seconds(120)) != 0u ||
        !fs::exists(uninstaller()))
      return ::testing::AssertionFailure() << "the silent install failed";
    return ::testing::AssertionSuccess();
  }

  // The uninstall as Apps & features runs it; true once everything it removes has gone, the
  // copy it ran from under %TEMP% included.
  static bool uninstall_quietly() {
    const std::optional<std::wstring> command = uninstall_value(L"QuietUninstallString");
    return command && run(*command, std::chrono::seconds(60)) &&
           wait_until(
               [] {
                 return !fs::exists(folder() / L"orvane.exe") && !uninstall_value(L"DisplayName") &&
                        !uninstaller_copy_left();
               },
               std::chrono::seconds(60));
  }

  static bool uninstaller_copy_left() {
    wchar_t temp[MAX_PATH + 1] = L"";
    if (GetTempPathW(MAX_PATH + 1, temp) == 0) return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp, error))
      if (entry.path().filename().wstring().rfind(L"~nsu", 0) == 0) return true;
    return false;
  }

  // After an in-place run that did not uninstall (`how`): once a deletion it had asked for
  // would have happened (the helper it would start tries every second), everything is as
  // installed, the installed uninstaller and the Apps & features entry included.
  static void expect_left_as_installed(const std::set<std::wstring>& installed, const char* how) {
    Sleep(5000);
    EXPECT_TRUE(fs::exists(uninstaller())) << "the uninstaller " << how << " deleted itself";
    EXPECT_TRUE(wait_until([&] { return snapshot() == installed; }, std::chrono::seconds(30)))
        << "an uninstall " << how << " changed files:\n"
        << difference(installed, snapshot());
    EXPECT_EQ(uninstall_value(L"DisplayName"), L"Orvane");
  }
};

// The download's manifest asks for no elevation: the install needs no administrator.
TEST_F(Installer, AsksForNoAdministratorRights) {
  HMODULE setup = LoadLibraryExW(from_utf8(ORVANE_SETUP_EXE).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(setup, nullptr) << "cannot read " << ORVANE_SETUP_EXE;
  HRSRC found = FindResourceW(setup, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "the installer has no manifest";
  const char* data = static_cast<const char*>(LockResource(LoadResource(setup, found)));
  const std::string manifest(data, SizeofResource(setup, found));
  FreeLibrary(setup);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
}

TEST_F(Installer, InstallsForTheUserRunsAndUninstallsLeavingNothing) {
  const fs::path setup = from_utf8(ORVANE_SETUP_EXE);
  ASSERT_TRUE(fs::exists(setup)) << ORVANE_SETUP_EXE << " was not built";
  ASSERT_FALSE(uninstall_value(L"DisplayName")) << "Orvane is already installed in this prefix";
  const std::set<std::wstring> before = snapshot();

  // The silent install Apps & features' installers and deployment tools use.
  ASSERT_EQ(run(L"\"" + setup.wstring() + L"\" /S", std::chrono::seconds(120)), 0u);

  const fs::path folder = known_folder(FOLDERID_LocalAppData) / L"Programs" / L"Orvane";
  const fs::path exe = folder / L"orvane.exe";
  EXPECT_EQ(file_bytes(exe), file_bytes(from_utf8(ORVANE_PACKAGED_EXE)))
      << "the installed program is not the one in the zip";
  EXPECT_TRUE(fs::exists(folder / L"uninstall.exe"));
  const fs::path link = known_folder(FOLDERID_Programs) / L"Orvane.lnk";
  ASSERT_TRUE(fs::exists(link)) << "no Start-menu shortcut at " << to_utf8(link.wstring());
  const std::wstring target = shortcut_target(link);
  EXPECT_TRUE(fs::equivalent(target, exe)) << to_utf8(target);

  // The entry of Apps & features.
  EXPECT_EQ(uninstall_value(L"DisplayName"), L"Orvane");
  EXPECT_EQ(uninstall_value(L"DisplayVersion"), from_utf8(ORVANE_VERSION));
  EXPECT_EQ(uninstall_value(L"InstallLocation"), folder.wstring());
  EXPECT_EQ(uninstall_value(L"DisplayIcon"), exe.wstring() + L",0");
  EXPECT_EQ(uninstall_value(L"QuietUninstallString"),
            L"\"" + (folder / L"uninstall.exe").wstring() + L"\" /S");
  EXPECT_EQ(uninstall_number(L"NoModify"), 1u);
  EXPECT_GT(uninstall_number(L"EstimatedSize").value_or(0), 0u);
  const std::optional<std::wstring> uninstall = uninstall_value(L"UninstallString");
  ASSERT_TRUE(uninstall);
  EXPECT_EQ(*uninstall, L"\"" + (folder / L"uninstall.exe").wstring() + L"\"");

  {
    RunningProgram program{fs::path(target)};
    ASSERT_NE(program.window(), nullptr) << "the installed program showed no window";
    wchar_t title[128] = L"";
    GetWindowTextW(program.window(), title, 128);
    EXPECT_EQ(std::wstring(title).rfind(L"Orvane V1.0", 0), 0u) << to_utf8(title);

    // While it runs, the uninstall stops before it removes anything, and says why (silently
    // here: the message box's default answer is Cancel).
    const std::set<std::wstring> installed = snapshot();
    ASSERT_TRUE(run(*uninstall + L" /S", std::chrono::seconds(60)));
    EXPECT_TRUE(wait_until([&] { return snapshot() == installed; }, std::chrono::seconds(30)))
        << "an uninstall refused while the program runs changed files:\n"
        << difference(installed, snapshot());
    EXPECT_EQ(uninstall_value(L"DisplayName"), L"Orvane");
    EXPECT_TRUE(program.close()) << "the installed program did not end on WM_CLOSE";
  }

  // The uninstaller hands over to a copy of itself and returns at once; the copy and the
  // folder it ran from go a moment after it ends.
  ASSERT_TRUE(run(*uninstall + L" /S", std::chrono::seconds(60)));
  EXPECT_TRUE(wait_until([&] { return snapshot() == before; }, std::chrono::seconds(60)))
      << "left behind or removed by the uninstall:\n"
      << difference(before, snapshot());
  EXPECT_FALSE(uninstall_value(L"DisplayName")) << "the Apps & features entry is still there";
}

// Cancelled on its first page, the uninstaller run in place ends with everything as it was,
// itself included: deleting it would leave the program with no way to uninstall it.
TEST_F(Installer, InPlaceUninstallCancelledLeavesEverything) {
  ASSERT_TRUE(install());
  const std::set<std::wstring> installed = snapshot();
  HANDLE process = start(quoted(uninstaller()) + L" _?=" + folder().wstring());
  ASSERT_NE(process, nullptr);
  HWND page = nullptr;
  const bool shown = wait_until(
      [&] {
        for (HWND window : orvane::test::win32::top_level_windows(GetProcessId(process)))
          if (IsWindowVisible(window) && GetDlgItem(window, IDCANCEL) != nullptr) page = window;
        return page != nullptr;
      },
      std::chrono::seconds(30));
  if (!shown) TerminateProcess(process, 1);
  ASSERT_TRUE(shown) << "the uninstaller showed no page with a Cancel button";
  PostMessageW(GetDlgItem(page, IDCANCEL), BM_CLICK, 0, 0);
  const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  ASSERT_TRUE(ended) << "the uninstaller did not end on Cancel";

  expect_left_as_installed(installed, "cancelled");
  EXPECT_TRUE(uninstall_quietly()) << "the uninstall after the cancel did not finish";
}

// Refused while the program runs, the in-place uninstall leaves everything too; once the
// program has ended, the same in-place run removes it.
TEST_F(Installer, InPlaceUninstallRefusedWhileTheProgramRunsLeavesEverything) {
  const bool programs_there = fs::exists(programs());
  const std::set<std::wstring> before = snapshot();
  ASSERT_TRUE(install());
  const std::wstring in_place = quoted(uninstaller()) + L" /S _?=" + folder().wstring();
  {
    RunningProgram program{folder() / L"orvane.exe"};
    ASSERT_NE(program.window(), nullptr) << "the installed program showed no window";
    const std::set<std::wstring> installed = snapshot();
    ASSERT_TRUE(run(in_place, std::chrono::seconds(60)));
    expect_left_as_installed(installed, "refused while the program runs");
    EXPECT_TRUE(program.close()) << "the installed program did not end on WM_CLOSE";
  }
  ASSERT_TRUE(run(in_place, std::chrono::seconds(60)));
  EXPECT_FALSE(uninstall_value(L"DisplayName")) << "the Apps & features entry is still there";
  // What a run in place cannot remove, itself and so its folder, its caller removes.
  std::error_code error;
  fs::remove(uninstaller(), error);
  fs::remove(folder(), error);
  if (!programs_there) fs::remove(programs(), error);
  EXPECT_TRUE(wait_until([&] { return snapshot() == before; }, std::chrono::seconds(30)))
      << "left behind or removed by the uninstall:\n"
      << difference(before, snapshot());
}

// %LOCALAPPDATA%\Programs is shared by every per-user install: one that was there before
// Orvane's stays after its uninstall, empty or not.
TEST_F(Installer, AProgramsFolderThatWasThereBeforeStays) {
  std::error_code error;
  const bool made = fs::create_directories(programs(), error);
  ASSERT_FALSE(error) << error.message();
  const std::set<std::wstring> before = snapshot();
  ASSERT_TRUE(install());
  EXPECT_TRUE(uninstall_quietly());
  EXPECT_TRUE(wait_until([&] { return snapshot() == before; }, std::chrono::seconds(60)))
      << "left behind or removed by the uninstall:\n"
      << difference(before, snapshot());
  EXPECT_TRUE(fs::is_directory(programs())) << "the uninstall removed the shared folder";
  if (made) fs::remove(programs(), error);
}

}  // namespace
