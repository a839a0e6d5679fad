// A picture of the dialog for people: drawn, captured and kept as a PNG beside the test results,
// and the PNG writer behind it.
#include <windows.h>

#include <string>
#include <vector>

#include "support/dialog_fixture.h"
#include "host/window_picture.h"
#include "support/test_files.h"

namespace testbed {
namespace {

using DialogPictureTest = OpenDialogTest;

TEST_F(DialogPictureTest, TheDialogIsDrawnAndKeptAsAPicture) {
    OpenSample();
    SetWindowPos(dialog, HWND_TOP, 40, 60, 0, 0, SWP_NOSIZE);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(CaptureWindow(dialog, &width, &height, &rgb));
    RECT frame;
    GetWindowRect(dialog, &frame);
    EXPECT_EQ(frame.right - frame.left, width);
    EXPECT_EQ(frame.bottom - frame.top, height);

    // The caption bar and the dialog face are painted in different colours.
    auto pixel = [&](int x, int y) {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    };
    RECT client;
    GetClientRect(dialog, &client);
    POINT face = {client.right - 3, client.bottom - 3};
    MapWindowPoints(dialog, nullptr, &face, 1);
    int facePixel = pixel(face.x - frame.left, face.y - frame.top);
    int captionPixel = pixel(width / 2, GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    EXPECT_NE(facePixel, captionPixel);
    EXPECT_EQ(static_cast<int>(GetSysColor(COLOR_BTNFACE) & 0xFFFFFF),
              ((facePixel & 0xFF) << 16) | (facePixel & 0xFF00) | (facePixel >> 16))
        << "the dialog face";

    EXPECT_TRUE(WritePng(ArtifactPath("playback-dialog.png"), width, height, rgb));
}

TEST(PngWriterTest, APictureEndsWithTheStandardEndChunkAndCarriesItsSizeInTheHeader) {
    std::vector<uint8_t> png = EncodePng(3, 2, std::vector<uint8_t>(18, 0x40));
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::vector<uint8_t> end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    ASSERT_GT(png.size(), signature.size() + end.size());
    EXPECT_EQ(signature, std::vector<uint8_t>(png.begin(), png.begin() + 8));
    EXPECT_EQ(end, std::vector<uint8_t>(png.end() - 12, png.end()));
    // IHDR of a 3 x 2 RGB picture, with its known CRC.
    const std::vector<uint8_t> header = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 3, 0, 0, 0, 2,
                                         8, 2, 0, 0, 0, 0x12, 0x16, 0xF1, 0x4D};
    EXPECT_EQ(header, std::vector<uint8_t>(png.begin() + 8, png.begin() + 8 + header.size()));
}

}  // namespace
}  // namespace testbed
