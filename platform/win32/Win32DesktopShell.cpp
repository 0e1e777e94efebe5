#include "win32/Win32DesktopShell.h"

#include "CommandLineParts.h"
#include "SystemFailure.h"
#include "win32/Win32Wide.h"

#include <utility>
#include <vector>
#include <windows.h>
// The shell's headers build on windows.h.
#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
// shellapi.h names the function ShellExecute; here it is IShellDispatch2's method.
#undef ShellExecute

namespace platform {
using base::Failure;
using base::Result;

namespace {

// A COM interface pointer, released with the object.
template <class Interface> class ComRef
{
public:
    ComRef() = default;
    ~ComRef()
    {
        if (pointer_ != nullptr)
            pointer_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* operator->() const { return pointer_; }
    Interface** Out() { return &pointer_; }
    void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    Interface* pointer_ = nullptr;
};

// A VARIANT, cleared with the object.
class Variant
{
public:
    Variant() { ::VariantInit(&value_); }
    explicit Variant(const std::wstring& text) : Variant()
    {
        value_.vt = VT_BSTR;
        value_.bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    explicit Variant(int number) : Variant()
    {
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    ~Variant() { ::VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* Pointer() { return &value_; }
    const VARIANT& Value() const { return value_; }

private:
    VARIANT value_;
};

// COM for this thread, as long as the object lives. A thread whose COM is set up otherwise
// already (another apartment) uses that.
class ComScope
{
public:
    ComScope() : initialized_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope()
    {
        if (initialized_)
            ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialized_;
};

// The desktop's shell object, reached through the window of the desktop: the shell's documented
// way to act as the desktop's user. Nothing where a step fails.
bool FindDesktopShell(ComRef<IShellDispatch2>& shell)
{
    // Served by the desktop's Explorer, never in this process, where it would have our rights.
    ComRef<IShellWindows> windows;
    if (FAILED(::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                  IID_IShellWindows, windows.OutVoid())))
        return false;
    Variant desktop(static_cast<int>(CSIDL_DESKTOP));
    Variant none;
    long window = 0;
    ComRef<IDispatch> desktopWindow;
    if (windows->FindWindowSW(desktop.Pointer(), none.Pointer(), SWC_DESKTOP, &window,
                              SWFO_NEEDDISPATCH, desktopWindow.Out()) != S_OK ||
        !desktopWindow)
        return false;
    ComRef<IServiceProvider> services;
    ComRef<IShellBrowser> browser;
    ComRef<IShellView> view;
    ComRef<IDispatch> background;
    ComRef<IShellFolderViewDual> folderView;
    ComRef<IDispatch> application;
    return SUCCEEDED(desktopWindow->QueryInterface(IID_IServiceProvider, services.OutVoid())) &&
           SUCCEEDED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                            browser.OutVoid())) &&
           SUCCEEDED(browser->QueryActiveShellView(view.Out())) &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid())) &&
           SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid())) &&
           SUCCEEDED(folderView->get_Application(application.Out())) && application &&
           SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.OutVoid())) && shell;
}

// The shell gives no error number: a failure of the Win32 kind carries one, anything else none.
Failure FailureOf(HRESULT result)
{
    if (HRESULT_FACILITY(result) == FACILITY_WIN32)
        return SystemFailure(HRESULT_CODE(result));
    return Failure::Unexpected();
}

// The file the system's search for programs finds for name; nothing where it finds none, or
// only a folder.
std::optional<std::wstring> Searched(const std::wstring& name)
{
    std::vector<wchar_t> found(MAX_PATH);
    for (;;) {
        const DWORD length = ::SearchPathW(nullptr, name.c_str(), L".exe",
                                           static_cast<DWORD>(found.size()), found.data(), nullptr);
        if (length == 0)
            return std::nullopt;
        if (length < found.size()) {
            const DWORD attributes = ::GetFileAttributesW(found.data());
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return std::nullopt;
            return std::wstring(found.data(), length);
        }
        found.resize(length);
    }
}

struct Program
{
    std::wstring path;
    std::wstring arguments;
};

// The first reading of the command line whose program exists, as CreateProcess would take it.
Result<Program> FindProgram(const std::string& commandLine)
{
    for (const ProgramReading& reading : CommandLineParts::ProgramReadings(commandLine)) {
        if (reading.program.empty())
            continue;
        const std::optional<std::wstring> found = Searched(Widened(reading.program));
        if (!found)
            continue;
        DWORD kind = 0;
        if (!::GetBinaryTypeW(found->c_str(), &kind))
            return SystemFailure(ERROR_BAD_EXE_FORMAT);
        return Program{*found, Widened(reading.arguments)};
    }
    return SystemFailure(ERROR_FILE_NOT_FOUND);
}

// CreateProcess refuses to start a program in a folder that is missing, a file, or "".
Result<std::wstring> StartingFolder(const std::optional<std::string>& workingDirectory)
{
    if (!workingDirectory)
        return CurrentFolder();
    const std::wstring folder = Widened(*workingDirectory);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return SystemFailure(ERROR_DIRECTORY);
    return folder;
}

} // namespace

Result<ShellStart> ShellStartOf(const std::string& commandLine,
                                const std::optional<std::string>& workingDirectory)
{
    Result<Program> program = FindProgram(commandLine);
    if (!program)
        return program.error();
    Result<std::wstring> folder = StartingFolder(workingDirectory);
    if (!folder)
        return folder.error();
    return ShellStart{std::move(program->path), std::move(program->arguments), std::move(*folder)};
}

Result<bool> StartThroughDesktopShell(const std::string& commandLine,
                                      const std::optional<std::string>& workingDirectory)
{
    // Without a shell's desktop window there is nobody to ask, and setting up COM and asking it
    // would only cost seconds (Wine without a display).
    if (::GetShellWindow() == nullptr)
        return false;
    const ComScope com;
    ComRef<IShellDispatch2> shell;
    if (!FindDesktopShell(shell))
        return false;
    const Result<ShellStart> start = ShellStartOf(commandLine, workingDirectory);
    if (!start)
        return start.error();

    Variant file(start->program);
    Variant arguments(start->arguments);
    Variant directory(start->directory);
    Variant operation(std::wstring(L"open"));
    Variant show(SW_SHOWNORMAL);
    const HRESULT result = shell->ShellExecute(file.Value().bstrVal, arguments.Value(),
                                               directory.Value(), operation.Value(), show.Value());
    if (result != S_OK)
        return FailureOf(result);
    return true;
}

} // namespace platform
