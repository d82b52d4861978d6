// The editor in a real X11 window: a small host makes its own window on a
// private Xvfb server and opens the editor inside it.
#include <gtest/gtest.h>

#include <memory>

#include "core/again.h"
#include "editor/again_editor.h"
#include "platform/gui/cframe.h"
#include "support/fake_host.h"
#include "xvfb_server.h"

namespace {

class X11EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (XvfbServer::installed()) server = new XvfbServer;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server && server->running()) << "Xvfb did not start";
        hostWindow = std::make_unique<HostWindow>(524, 269);
        ASSERT_TRUE(hostWindow->ok());
        effect = host.makeEffect();
        editor = effect->agEditor();
    }
    void TearDown() override {
        if (editor) editor->close();
    }

    // The headless picture of the same editor, as RGBA with alpha 255.
    std::string expectedPicture() const {
        const RgbaImage& p = editor->getFrame()->getPicture();
        std::string rgba(reinterpret_cast<const char*>(p.data()), static_cast<size_t>(p.width()) * p.height() * 4);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<char>(0xff);
        return rgba;
    }

    static XvfbServer* server;
    std::unique_ptr<HostWindow> hostWindow;
    FakeHost host;
    std::unique_ptr<AGain> effect;
    AGainEditor* editor = nullptr;
};
XvfbServer* X11EditorTest::server = nullptr;

TEST_F(X11EditorTest, OpensAChildWindowInsideTheHostWindow) {
    ASSERT_TRUE(editor->open(hostWindow->handle()));
    const auto child = reinterpret_cast<uintptr_t>(editor->getFrame()->getSystemWindow());
    ASSERT_NE(child, 0u);
    const HostWindow::WindowInfo info = hostWindow->info(child);
    ASSERT_TRUE(info.exists);
    EXPECT_EQ(info.parent, hostWindow->window());
    EXPECT_EQ(info.width, 524);
    EXPECT_EQ(info.height, 269);
    EXPECT_TRUE(info.viewable);
}

TEST_F(X11EditorTest, ScreenshotMatchesTheHeadlessPicture) {
    ASSERT_TRUE(editor->open(hostWindow->handle()));
    editor->idle();  // first paint of everything
    const std::string shown = hostWindow->screenshot(524, 269);
    ASSERT_EQ(shown.size(), size_t{524} * 269 * 4);
    EXPECT_TRUE(shown == expectedPicture());
}

TEST_F(X11EditorTest, ClosingDestroysTheChildWindowAndReopeningWorks) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(editor->open(hostWindow->handle()));
        editor->idle();
        EXPECT_EQ(hostWindow->childCount(), 1);
        editor->close();
        EXPECT_EQ(hostWindow->childCount(), 0);
    }
}

TEST_F(X11EditorTest, AParentThatIsNoWindowGivesAWindowlessEditor) {
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(uintptr_t{0x7ffffff0})));
    EXPECT_EQ(editor->getFrame()->getSystemWindow(), nullptr);
    editor->idle();
}

}  // namespace
