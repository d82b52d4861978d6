// Opening and closing the editor, and its snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <stb/stb_image.h>

#include "core/again.h"
#include "editor/again_editor.h"
#include "platform/gui/cframe.h"
#include "platform/gui/snapshot.h"
#include "support/fake_host.h"

namespace {

TEST(EditorOpen, OpensAndClosesRepeatedly) {
    FakeHost host;
    auto effect = host.makeEffect();
    AGainEditor* editor = effect->agEditor();
    // Many rounds on one editor show that close leaves nothing that hinders the next open. The
    // frame and control pointers must read null afterwards, since the views they named are gone.
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(editor->open(nullptr));
        ASSERT_NE(editor->getFrame(), nullptr);
        editor->idle();
        editor->close();
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(editor->hitGroup, nullptr);
        EXPECT_EQ(editor->autoInputButton, nullptr);
        editor->idle();  // closed: nothing to do
    }
    // Opening twice without a close in between rebuilds the window.
    ASSERT_TRUE(editor->open(nullptr));
    ASSERT_TRUE(editor->open(nullptr));
    // If the second open had added to the first window, the count would exceed 31.
    EXPECT_EQ(editor->getFrame()->getNbViews(), 31);
    // The effect goes away with its editor still open: nothing is left behind.
}

TEST(EditorOpen, DefaultSnapshotMatchesTheCommittedPicture) {
    FakeHost host;
    auto effect = host.makeEffect();
    AGainEditor* editor = effect->agEditor();
    ASSERT_TRUE(editor->open(nullptr));
    // Paints the window; the picture read below is what this pass drew.
    editor->idle();
    const auto path = std::filesystem::temp_directory_path() / "tamborix-editor-snapshot.png";
    ASSERT_TRUE(writeSnapshot(*editor->getFrame(), path.string().c_str()));

    int w = 0, h = 0, n = 0;
    // Four channels are requested whatever the file holds, so the rows have the same layout as the
    // frame's picture; n receives the file's own count.
    unsigned char* written = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(w, 524);
    EXPECT_EQ(h, 269);
    const RgbaImage& shown = editor->getFrame()->getPicture();
    // PNG is lossless, so all 524 x 269 x 4 = 563824 bytes must survive the round trip.
    EXPECT_EQ(std::memcmp(written, shown.data(), static_cast<size_t>(w) * h * 4), 0);
    stbi_image_free(written);
    std::filesystem::remove(path);

    unsigned char* committed = stbi_load(TAMBORIX_DOCS_SNAPSHOT, &w, &h, &n, 4);
    ASSERT_NE(committed, nullptr) << TAMBORIX_DOCS_SNAPSHOT;
    // The pixel count must agree before memcmp runs, or it could read past the end of a smaller
    // picture.
    ASSERT_EQ(w * h, 524 * 269);
    EXPECT_EQ(std::memcmp(committed, shown.data(), static_cast<size_t>(w) * h * 4), 0)
        << "docs/editor.png is out of date: run build/default/tools/artgen/editor-snapshot docs/editor.png";
    stbi_image_free(committed);
    editor->close();
}

}  // namespace
