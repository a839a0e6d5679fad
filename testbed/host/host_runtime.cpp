// The stand-in host's windows, plug-in start-up and loading, its dialog service and the watching
// of the plug-in's imports. All its state is one record.
#include "host/host_runtime.h"

#include <commctrl.h>
#include <string.h>

#include "host/host_window.h"

namespace testbed {

namespace {

// GetProcAddress typed as the caller needs it.
template <typename Fn>
Fn ProcAs(HMODULE module, const char* name) {
    // A missing export gives null, so callers test the result before calling. Nothing checks that
    // Fn matches the export's real signature and calling convention.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Everything the stand-in host holds.
struct HostRecords {
    Document document;               // the open document
    HostState state;                 // versions, windows, companion hook
    CallLog log;                     // every host and companion call, in order
    Services services;               // what the companion reaches through the host
    HMODULE companion;               // the companion module the host loaded, or null
    HMODULE plugin;                  // the plug-in module, or null
    std::vector<HMODULE> watched;    // every module loaded with watched imports, the plug-in included
    HWND dialog;                     // the dialog made through ordinal 15
    PluginDialogProc dialogProc;     // the plug-in's five-cell procedure for it
    std::vector<MessageBoxRecord> messageBoxes;  // captured instead of shown
    bool statusUnseen;               // the status bar draws no text until it is seen again
    bool statusUndrawn;              // and a paint was held back meanwhile
};
// Static storage is zeroed before constructors run, so the handles and the procedure pointer start
// as null.
HostRecords gHost;

// The most characters the status bar holds: SB_GETTEXTLENGTH tells a length in 16 bits, and a
// reader that sizes its buffer from it, with room for the terminator, needs one more.
const size_t kMostStatusText = 65534;

// Every text set into part 0 of the status bar, kept so that a run can tell what it showed. A
// longer text is cut to what the bar can tell the length of, so that no reader overruns its buffer.
WNDPROC gStatusBarProc = nullptr;
LRESULT CALLBACK StatusBarRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && gHost.statusUnseen) {
        ValidateRect(window, nullptr);
        gHost.statusUndrawn = true;
        return 0;
    }
    if (message != SB_SETTEXTA || LOBYTE(wParam) != 0 || (wParam & SBT_OWNERDRAW))
        return CallWindowProcA(gStatusBarProc, window, message, wParam, lParam);
    ++gHost.state.statusTextsSet;
    const char* given = lParam ? reinterpret_cast<const char*>(lParam) : "";
    std::string cut;
    if (strnlen(given, kMostStatusText + 1) > kMostStatusText) {
        cut.assign(given, kMostStatusText);
        given = cut.c_str();
    }
    if (gHost.log.recording) gHost.state.statusTexts.push_back(given);
    if (gHost.state.onStatusText) gHost.state.onStatusText(given);
    return CallWindowProcA(gStatusBarProc, window, message, wParam, lParam ? reinterpret_cast<LPARAM>(given) : 0);
}

// ---- import watching ---------------------------------------------------------------------------

// Replaces one imported function of a module by name; returns the original, or null.
void* PatchImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    // A module handle is the address its image is mapped at, so offsets from its headers are added
    // straight to it.
    BYTE* base = reinterpret_cast<BYTE*>(module);
    IMAGE_DOS_HEADER* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return nullptr;
    for (IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         d->Name; ++d) {
        // The search goes on to later descriptors when this one names another DLL or lacks the
        // function, since a DLL may appear more than once. Case is ignored, as it is in Windows
        // module names.
        if (lstrcmpiA(reinterpret_cast<char*>(base + d->Name), dll) != 0) continue;
        IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        // The two arrays run in parallel: names tells what is imported, slots holds the address
        // the module calls through. They must advance together, or the wrong function would be
        // replaced.
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name entry, so its value must not be followed as an
            // offset.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            IMAGE_IMPORT_BY_NAME* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<char*>(byName->Name), function) != 0) continue;
            void* original = reinterpret_cast<void*>(slots->u1.Function);
            DWORD oldProtect;
            // The import table may lie in a read-only page once the module is loaded, where the
            // write would fault. Its old protection is restored right after.
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &oldProtect);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            // VirtualProtect fails without a place to store the previous protection, so the same
            // variable is passed again.
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), oldProtect, &oldProtect);
            return original;
        }
    }
    return nullptr;
}

uint32_t CellOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Only the loaded module's import table is patched, so the call inside a watcher goes to Windows
// and does not come back here. A watcher must keep the exact signature and WINAPI convention,
// because the plug-in calls it through the replaced slot.
HMODULE WINAPI Watch_LoadLibraryA(LPCSTR name) {
    gHost.log.Add("LoadLibraryA", {}, name ? name : "");
    return LoadLibraryA(name);
}
HMODULE WINAPI Watch_LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
    gHost.log.Add("LoadLibraryExA", {CellOf(file), flags}, name ? name : "");
    return LoadLibraryExA(name, file, flags);
}
BOOL WINAPI Watch_FreeLibrary(HMODULE module) {
    gHost.log.Add("FreeLibrary", {CellOf(module)});
    return FreeLibrary(module);
}
FARPROC WINAPI Watch_GetProcAddress(HMODULE module, LPCSTR name) {
    // Windows takes a value up to 0xFFFF as an ordinal, not a pointer. Asking for ordinal 15 is
    // therefore logged with empty text instead of reading memory at address 15.
    bool byName = reinterpret_cast<uintptr_t>(name) > 0xFFFF;
    gHost.log.Add("GetProcAddress", {CellOf(module)}, byName ? name : "");
    // The plug-in gets the real address, so calls it makes through it bypass the watchers and are
    // not logged by them.
    return GetProcAddress(module, name);
}
int WINAPI Watch_MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    gHost.messageBoxes.push_back(MessageBoxRecord{text ? text : "", caption ? caption : "", style, owner});
    gHost.log.Add("MessageBoxA", {CellOf(owner), style}, text ? text : "");
    // The answer is IDOK whatever buttons the style asked for, and no run stops to wait for a
    // person.
    return IDOK;
}
BOOL WINAPI Watch_ShowWindow(HWND window, int command) {
    gHost.log.Add("ShowWindow", {CellOf(window), static_cast<uint32_t>(command)});
    return ShowWindow(window, command);
}
HWND WINAPI Watch_SetActiveWindow(HWND window) {
    gHost.log.Add("SetActiveWindow", {CellOf(window)});
    return SetActiveWindow(window);
}
BOOL WINAPI Watch_EnableWindow(HWND window, BOOL enable) {
    gHost.log.Add("EnableWindow", {CellOf(window), static_cast<uint32_t>(enable)});
    return EnableWindow(window, enable);
}
// List, combo and up-down messages go straight to the controls; the log keeps them with the
// text of an added row or item.
LRESULT WINAPI Watch_SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam is read as text only for the two messages that add a string; in others it may be a
    // plain number, and reading it would fault.
    bool addsText = (message == LB_ADDSTRING || message == CB_ADDSTRING) && lParam;
    gHost.log.Add("SendDlgItemMessageA",
                  {CellOf(dialog), static_cast<uint32_t>(id), message, static_cast<uint32_t>(wParam),
                   static_cast<uint32_t>(lParam)},
                  addsText ? reinterpret_cast<const char*>(lParam) : "");
    return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}
LONG WINAPI Watch_RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options,
                                  REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                                  LPDWORD disposition) {
    gHost.log.Add("RegCreateKeyExA", {CellOf(root), options, access}, subKey ? subKey : "");
    // A nonzero error is returned before Windows is called, so the registry and *result stay
    // untouched.
    if (gHost.state.registryCreateError) return gHost.state.registryCreateError;
    return RegCreateKeyExA(root, subKey, reserved, cls, options, access,
                           const_cast<SECURITY_ATTRIBUTES*>(security), result, disposition);
}

// A watcher takes effect only once it is named here. PatchImport's null for a function the module
// does not import by name is ignored, so that function simply goes unwatched.
void WatchPluginImports(HMODULE plugin) {
    PatchImport(plugin, "KERNEL32.dll", "LoadLibraryA", reinterpret_cast<void*>(&Watch_LoadLibraryA));
    PatchImport(plugin, "KERNEL32.dll", "LoadLibraryExA", reinterpret_cast<void*>(&Watch_LoadLibraryExA));
    PatchImport(plugin, "KERNEL32.dll", "FreeLibrary", reinterpret_cast<void*>(&Watch_FreeLibrary));
    PatchImport(plugin, "KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(&Watch_GetProcAddress));
    PatchImport(plugin, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&Watch_MessageBoxA));
    PatchImport(plugin, "USER32.dll", "ShowWindow", reinterpret_cast<void*>(&Watch_ShowWindow));
    PatchImport(plugin, "USER32.dll", "SetActiveWindow", reinterpret_cast<void*>(&Watch_SetActiveWindow));
    PatchImport(plugin, "USER32.dll", "EnableWindow", reinterpret_cast<void*>(&Watch_EnableWindow));
    PatchImport(plugin, "USER32.dll", "SendDlgItemMessageA", reinterpret_cast<void*>(&Watch_SendDlgItemMessageA));
    PatchImport(plugin, "ADVAPI32.dll", "RegCreateKeyExA", reinterpret_cast<void*>(&Watch_RegCreateKeyExA));
}

}  // namespace

// These references point into the one record. StartHost and StopHost change its contents in place,
// so a reference stays valid while what it shows may be reset.
Document& Doc() { return gHost.document; }
HostState& Host() { return gHost.state; }
CallLog& Log() { return gHost.log; }
std::vector<MessageBoxRecord>& MessageBoxes() { return gHost.messageBoxes; }
HMODULE PluginModule() { return gHost.plugin; }
HWND PluginDialog() { return gHost.dialog; }
PluginDialogProc PluginDialogProcedure() { return gHost.dialogProc; }

bool StartHost() {
    gHost.log.calls.clear();
    gHost.log.recording = true;
    gHost.messageBoxes.clear();
    gHost.statusUnseen = gHost.statusUndrawn = false;
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);

    HostWindows windows;
    if (!CreateHostWindows(&windows)) return false;
    gHost.state.mainWindow = windows.main;
    gHost.state.statusBar = windows.statusBar;
    if (windows.statusBar)
        gStatusBarProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(windows.statusBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusBarRecorder)));
    gHost.state.documentWindow = windows.staffView;
    gHost.services = Services{&gHost.document, &gHost.state, &gHost.log};
    SetActiveWindow(windows.main);
    return true;
}

void StopHost() {
    TellPlays(false);
    if (gHost.state.mainWindow) DestroyWindow(gHost.state.mainWindow);
    // Messages still queued are handled before the state is reset, so none of them is left for the
    // next start.
    PumpMessages();
    // Loaded modules are not released here; StopPlugin does that. The call log is also left alone
    // and can be read until the next StartHost.
    gHost.state = HostState();
    gHost.document = Document();
    gHost.dialog = nullptr;
    gHost.dialogProc = nullptr;
    gHost.messageBoxes.clear();
}

void StatusBarSeen(bool seen) {
    gHost.statusUnseen = !seen;
    if (seen && gHost.statusUndrawn && gHost.state.statusBar) InvalidateRect(gHost.state.statusBar, nullptr, TRUE);
    if (seen) gHost.statusUndrawn = false;
}

std::string ExeFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    // For D:\Run\HOST.EXE the last separator is at index 6, so seven characters, D:\Run\, are
    // kept. With no separator npos + 1 wraps to 0 and the folder is empty.
    return p.substr(0, p.find_last_of("\\/") + 1);
}

std::string PluginFolder() { return ExeFolder() + "..\\Plug-ins\\"; }

HMODULE LoadCompanion(const std::string& folder) {
    std::string path = folder;
    // An empty folder gets no separator, since that would turn the bare file name into a path from
    // the root of the current drive.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += "Fennix9798.fxt";
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) return nullptr;
    typedef int16_t(__stdcall * InitFn)(uint32_t, uint32_t);
    InitFn init = ProcAs<InitFn>(module, "FinaleExtensionInit");
    // A companion without this export is still accepted, and what the call answers is not looked
    // at.
    if (init) init(0, 0);
    gHost.companion = module;
    return module;
}

void UnloadCompanion() {
    if (gHost.companion) FreeLibrary(gHost.companion);
    gHost.companion = nullptr;
}

HMODULE LoadWatchedModule(const std::string& path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) return nullptr;
    // Patching follows loading, so whatever the module does in its own DLL start-up goes unlogged.
    WatchPluginImports(module);
    gHost.watched.push_back(module);
    return module;
}

HMODULE LoadPlugin(const std::string& path, PluginEntryPoints* entries) {
    *entries = PluginEntryPoints();
    HMODULE module = LoadWatchedModule(path);
    if (!module) return nullptr;
    gHost.plugin = module;
    // A missing export leaves its entry null and does not fail the load; StartPlugin decides which
    // ones it requires.
    entries->Version = ProcAs<uint32_t(__stdcall*)(uint32_t)>(module, "FinaleExtensionVersion");
    entries->Init = ProcAs<int16_t(__stdcall*)(uint32_t, uint32_t)>(module, "FinaleExtensionInit");
    entries->Enumerate = ProcAs<int16_t(__stdcall*)(uint32_t, uint32_t, void*)>(module, "FinaleExtensionEnumerate");
    entries->Invoke = ProcAs<int16_t(__stdcall*)(uint32_t, uint32_t, uint32_t, uint32_t)>(module, "FinaleExtensionInvoke");
    entries->Terminate = ProcAs<uint32_t(__stdcall*)(uint32_t)>(module, "FinaleExtensionTerminate");
    entries->GetMenuStatus = ProcAs<int16_t(__stdcall*)(uint32_t)>(module, "FinaleExtensionGetMenuStatus");
    return module;
}

void UnloadPlugin() {
    // The dialog has to go while the plug-in is still mapped, because its last messages run the
    // plug-in's procedure through DialogThunk. IsWindow covers a dialog that was already destroyed
    // elsewhere.
    if (gHost.dialog && IsWindow(gHost.dialog)) DestroyWindow(gHost.dialog);
    gHost.dialog = nullptr;
    gHost.dialogProc = nullptr;
    // One reference is dropped per load, so a module loaded twice is listed and freed twice.
    for (HMODULE module : gHost.watched) FreeLibrary(module);
    gHost.watched.clear();
    gHost.plugin = nullptr;
}

bool StartPlugin(const std::string& pluginFolder, PluginEntryPoints* plugin, std::string* error) {
    if (!LoadCompanion(PluginFolder())) {
        *error = PluginFolder() + "Fennix9798.fxt: cannot be loaded";
        return false;
    }
    std::string path = pluginFolder + "orvoplayback9798.fxt";
    // Version and GetMenuStatus may be missing; the other four entries may not. A false return
    // from here on leaves the loaded modules in place, and StopPlugin can release them, since it
    // accepts a null Terminate.
    if (!LoadPlugin(path, plugin) || !plugin->Init || !plugin->Enumerate || !plugin->Invoke || !plugin->Terminate) {
        *error = path + ": cannot be loaded as a plug-in";
        return false;
    }
    if (plugin->Init(0, 0) != 1) {
        *error = path + ": FinaleExtensionInit did not answer 1";
        return false;
    }
    char item[196] = "";
    // Only the answer matters here; what is written into item is discarded.
    if (!plugin->Enumerate(0, 0, item)) {
        *error = path + ": the plug-in offers no menu item";
        return false;
    }
    return true;
}

uint32_t StopPlugin(const PluginEntryPoints& plugin) {
    uint32_t status = plugin.Terminate ? plugin.Terminate(0) : 0;
    // Terminate has already run, as its code goes away with the module. The plug-in is then freed
    // before the companion, the reverse of the loading order.
    UnloadPlugin();
    UnloadCompanion();
    // The companion that held the hook is gone.
    gHost.state.notifyHook = nullptr;
    return status;
}

int32_t FireHostEvent(int32_t event, int16_t data) {
    if (!gHost.state.notifyHook) return 0;
    // The data fills the first of eight cells and the other seven are zero.
    int16_t cell[8] = {data};
    return gHost.state.notifyHook(event, 0x5A5A5A5A, cell);
}

void PumpMessages() {
    MSG msg;
    // Returns once the queue is empty and never waits for a message.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessageA handles keys such as Tab and Enter and dispatches what it accepts, so a
        // message it took must not be dispatched again. The handle is read afresh each time, as a
        // message may have closed the dialog.
        if (gHost.dialog && IsDialogMessageA(gHost.dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// ---- the dialog service behind ordinals 15 and 16 ---------------------------------------------

namespace {
// Real dialog procedures take four cells; the plug-in's takes a fifth that it never reads.
INT_PTR CALLBACK DialogThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // With no procedure set, FALSE leaves the message to the dialog manager's default handling.
    if (!gHost.dialogProc) return FALSE;
    return static_cast<int16_t>(gHost.dialogProc(window, message, wParam, lParam, 0xA5A5A5A5u));
}
}  // namespace

HWND CreatePluginDialog(int32_t resourceId, PluginDialogProc proc, HWND parent) {
    // Must come before the window is made: WM_INITDIALOG arrives during CreateDialogParamA, and
    // DialogThunk would drop it without a procedure.
    gHost.dialogProc = proc;
    HWND dialog = CreateDialogParamA(gHost.plugin, MAKEINTRESOURCEA(resourceId), parent, DialogThunk, 0);
    // Until this line PluginDialog still gives the earlier value, even to code running inside
    // WM_INITDIALOG. A failed creation stores null.
    gHost.dialog = dialog;
    return dialog;
}

void DestroyPluginDialog(HWND dialog) {
    DestroyWindow(dialog);
    // Destroying some other window leaves the current dialog recorded. The procedure is kept in
    // either case, so it can still be asked for afterwards.
    if (dialog == gHost.dialog) gHost.dialog = nullptr;
}

}  // namespace testbed

// The address is the same throughout the run, but the pointers inside are filled in by StartHost,
// which must have succeeded before they are used.
extern "C" testbed::Services* __stdcall TestbedHostServices(void) { return &testbed::gHost.services; }
