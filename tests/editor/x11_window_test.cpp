// The editor in a real X11 window: a small host makes its own window on a
// private Xvfb server and opens the editor inside it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/again.h"
#include "editor/again_editor.h"
#include "editor/custom_text_edit.h"
#include "editor/editor_groups.h"
#include "platform/gui/cframe.h"
#include "support/drum_signals.h"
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

    // The host's idle calls: the editor reads the window's events and repaints.
    void idle() {
        for (int i = 0; i < 3; ++i) {
            hostWindow->sync();
            editor->idle();
        }
    }

    // The headless picture of the same editor, as RGBA with alpha 255.
    std::string expectedPicture() const {
        const RgbaImage& p = editor->getFrame()->getPicture();
        std::string rgba(reinterpret_cast<const char*>(p.data()), static_cast<size_t>(p.width()) * p.height() * 4);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<char>(0xff);
        return rgba;
    }

    // The pixels of the stroke display (both pictures and their glass).
    static std::string display(const std::string& rgba) {
        std::string out;
        for (int y = 43; y < 257; ++y) out += rgba.substr((static_cast<size_t>(y) * 524 + 294) * 4, 220 * 4);
        return out;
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

TEST_F(X11EditorTest, AnExposedWindowIsShownAgainAtTheNextIdle) {
    ASSERT_TRUE(editor->open(hostWindow->handle()));
    idle();
    const auto child = reinterpret_cast<uintptr_t>(editor->getFrame()->getSystemWindow());
    hostWindow->clearAndExpose(child);  // as when another window covered it
    EXPECT_FALSE(hostWindow->screenshot(524, 269) == expectedPicture());
    idle();
    EXPECT_TRUE(hostWindow->screenshot(524, 269) == expectedPicture());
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

TEST_F(X11EditorTest, PointerAndKeysChangeTheParametersTheirControlsStandFor) {
    effect->setParameter(kDefaultsApplied, 1.0f);
    ASSERT_TRUE(editor->open(hostWindow->handle()));
    idle();

    hostWindow->click(44, 213);  // phase button
    idle();
    EXPECT_EQ(effect->getParameter(kFlipPhase1), 1.0f);

    hostWindow->click(220, 12);  // Auto Input lamp: was on
    idle();
    EXPECT_EQ(effect->getParameter(kCalInput), 0.0f);
    EXPECT_EQ(editor->autoInputButton->getValue(), 0.0f);

    hostWindow->drag(255, 76, 255, 56);  // hit curve knob, 20 pixels up
    idle();
    EXPECT_NEAR(effect->getParameter(kHitCurve), 0.6f, 1e-6);

    effect->setParameter(kSsMax, 0.5f);
    idle();
    hostWindow->click(221, 200, /*withControl*/ true);  // side-stick max slider to its default
    idle();
    EXPECT_EQ(effect->getParameter(kSsMax), 1.0f);
    EXPECT_STREQ(editor->ssGroup->maxLabel->getText(), "127");

    hostWindow->drag(205, 130, 205, 90);  // hit min slider handle up by 40 of 79 pixels
    idle();
    EXPECT_EQ(effect->detector.hitMin.load(), static_cast<int32_t>(126.0f * (40.0f / 79.0f) + 1.0f + 0.5f));

    hostWindow->wheel(253, 248, /*up*/ true);  // side-stick note 37 -> 38
    idle();
    EXPECT_EQ(effect->detector.ssNote.load(), 38);

    hostWindow->click(253, 126);  // hit note field: type 45, Enter
    idle();
    hostWindow->typeText("45");
    hostWindow->pressKey("Return");
    idle();
    EXPECT_EQ(effect->detector.hitNote.load(), 45);
    EXPECT_STREQ(editor->hitGroup->noteField->getText(), "45");

    hostWindow->click(253, 126);  // type 50, then click elsewhere
    idle();
    hostWindow->typeText("50");
    hostWindow->click(400, 20);
    idle();
    EXPECT_EQ(effect->detector.hitNote.load(), 50);

    // What the window shows is what the editor drew.
    EXPECT_TRUE(hostWindow->screenshot(524, 269) == expectedPicture());
}

// A number typed right after the click that focuses a note field, and the first
// Enter, commit it: whether the keys reach the editor's window or the host keeps
// the keyboard and forwards them through effEditKeyDown, and whether the host
// names Enter by its virtual key or only by the character it types. The click
// still waits in the editor's window queue when the first forwarded key comes.
struct TypedNoteCase {
    const char* name;
    bool hostKeepsKeyboard;
    bool virtualKeys;  // the host forwards VKEY_RETURN; else only the character '\r'
};

class TypedNote : public X11EditorTest, public ::testing::WithParamInterface<TypedNoteCase> {};

TEST_P(TypedNote, TheFirstEnterRightAfterTheFieldGetsFocusCommits) {
    const TypedNoteCase& c = GetParam();
    effect->setParameter(kDefaultsApplied, 1.0f);
    ASSERT_TRUE(editor->open(hostWindow->handle()));
    idle();
    if (c.hostKeepsKeyboard) hostWindow->holdKeyboardFocus();

    hostWindow->click(253, 126);  // hit note field; no idle before the keys
    hostWindow->typeText("45");
    hostWindow->pressKey("Return");
    if (c.hostKeepsKeyboard) {
        const auto keys = hostWindow->takeForwardedKeys();
        ASSERT_EQ(keys.size(), 3u) << "the host's focus window did not get the keys";
        for (const auto& key : keys)
            EXPECT_EQ(effect->dispatcher(effEditKeyDown, key.character, c.virtualKeys ? key.virtualKey : 0, nullptr,
                                         0.0f),
                      1)
                << "key " << key.character << " not taken";
    }
    idle();
    EXPECT_EQ(effect->detector.hitNote.load(), 45);
    EXPECT_FALSE(editor->hitGroup->noteField->isEditing());
    EXPECT_STREQ(editor->hitGroup->noteField->getText(), "45");
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedNote,
                         ::testing::Values(TypedNoteCase{"ToTheEditorWindow", false, true},
                                           TypedNoteCase{"ForwardedWithVirtualKeys", true, true},
                                           TypedNoteCase{"ForwardedAsCharacters", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11EditorTest, AStrokeLightsTheHitPictureAndEightyMillisecondsLaterItIsDark) {
    effect->setParameter(kDefaultsApplied, 1.0f);  // keep the machine's user defaults out
    effect->setParameter(kCalInput, 0.0f);         // fixed settings: detection armed at once
    effect->setParameter(kGain1, 0.0f);
    effect->setParameter(kSsScaler, 0.0f);
    effect->setParameter(kThresh, 0.01f);
    effect->setParameter(kShortSS, 0.5f / 1000.0f);  // side-sticks: first lobes of 0.5 to 1 ms
    effect->setParameter(kLongSS, 1.0f / 1000.0f);
    ASSERT_TRUE(editor->open(hostWindow->handle()));
    std::vector<float> quiet;
    appendSilence(quiet, 3000);
    host.run(*effect, quiet);
    idle();
    const std::string dark = display(hostWindow->screenshot(524, 269));

    std::vector<float> stroke;
    appendStroke(stroke, ringing({300, 0.5f}, 30, 0.7f, 10), 1.0f);
    appendSilence(stroke, 100);
    host.run(*effect, stroke);
    ASSERT_EQ(host.notesOn().size(), 1u);
    ASSERT_EQ(host.notesOn()[0].midi.midiData[1], 38);  // a head hit
    const int velocity = host.notesOn()[0].midi.midiData[2];
    idle();
    EXPECT_TRUE(editor->hitLit);
    EXPECT_EQ(editor->hitPicture->currentFrame(), static_cast<int>(5.0f * velocity / 127.0f + 0.5f));
    const std::string lit = hostWindow->screenshot(524, 269);
    EXPECT_TRUE(lit == expectedPicture());
    EXPECT_FALSE(display(lit) == dark);

    // 80 ms (whole milliseconds of samples) after the stroke ended: lit one
    // sample before, dark at the sample itself.
    const int32_t eighty = static_cast<int32_t>(effect->detector.samplesPerMs) * 80;
    const int32_t left = eighty - effect->detector.samplesSinceStroke;
    ASSERT_GT(left, 1);
    host.run(*effect, std::vector<float>(static_cast<size_t>(left - 1), 0.0f));
    idle();
    EXPECT_TRUE(editor->hitLit);
    EXPECT_FALSE(display(hostWindow->screenshot(524, 269)) == dark);
    host.run(*effect, std::vector<float>(1, 0.0f));
    idle();
    EXPECT_FALSE(editor->hitLit);
    EXPECT_TRUE(display(hostWindow->screenshot(524, 269)) == dark);
}

TEST_F(X11EditorTest, AParentThatIsNoWindowGivesAWindowlessEditor) {
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(uintptr_t{0x7ffffff0})));
    EXPECT_EQ(editor->getFrame()->getSystemWindow(), nullptr);
    editor->idle();
}

}  // namespace
