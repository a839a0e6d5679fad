// The stand-in host as a program: opens a small sample score, loads the companion and the
// plug-in from its plug-in folder as the real host does, and shows what the plug-in does.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "host_runtime.h"
#include "sample_document.h"
#include "window_picture.h"

using namespace testbed;

namespace {

// Reports the dialog the plug-in opened, leaves a picture of it, and closes it as a user would.
void ShowPluginDialog() {
    HWND dialog = PluginDialog();
    if (!dialog) {
        printf("No dialog is open.\n");
        return;
    }
    char caption[128] = "";
    GetWindowTextA(dialog, caption, sizeof(caption));
    RECT frame;
    GetWindowRect(dialog, &frame);
    printf("Dialog \"%s\" open at %ld, %ld (%ld x %ld).\n", caption, frame.left, frame.top, frame.right - frame.left,
           frame.bottom - frame.top);

    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string folder = ExeFolder() + "..\\artifacts";
    CreateDirectoryA(folder.c_str(), nullptr);
    if (CaptureWindow(dialog, &width, &height, &rgb) && WritePng(folder + "\\demo-dialog.png", width, height, rgb))
        printf("Picture of the dialog: build/artifacts/demo-dialog.png\n");

    SendMessageA(dialog, WM_CLOSE, 0, 0);
    PumpMessages();
    printf("Dialog closed: %s.\n", PluginDialog() ? "no" : "yes");
}

}  // namespace

int main() {
    if (!StartHost()) {
        printf("The host window could not be created.\n");
        return 1;
    }
    BuildSampleDocument(Doc());
    printf("Sample score: %d staves, %d measures, %d staff systems.\n", static_cast<int>(Doc().staves.size()),
           Doc().measureCount, static_cast<int>(Doc().systems.size()));

    if (!LoadCompanion(PluginFolder())) {
        printf("Fennix9798.fxt is missing from %s\n", PluginFolder().c_str());
        return 1;
    }
    PluginEntryPoints plugin;
    std::string path = PluginFolder() + "orvoplayback9798.fxt";
    if (!LoadPlugin(path, &plugin) || !plugin.Init) {
        printf("The plug-in %s could not be loaded.\n", path.c_str());
        return 1;
    }
    plugin.Init(0, 0);

    char record[196];
    for (uint32_t index = 0; plugin.Enumerate(0, index, record); ++index)
        printf("Menu item %u: \"%s\" (%s: %s)\n", index, record, record + 64, record + 128);
    printf("Plug-in version: 0x%08X\n", plugin.Version(0));

    int16_t invoked = plugin.Invoke(0, 0, 0, 0);
    printf("Invoke: %d\n", invoked);
    PumpMessages();
    ShowPluginDialog();

    printf("Terminate: %u\n", plugin.Terminate(0));
    UnloadPlugin();
    UnloadCompanion();
    StopHost();
    return 0;
}
