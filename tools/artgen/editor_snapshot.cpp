// Opens the editor of a new plug-in instance without a window and writes what
// it shows to a PNG file: `editor-snapshot docs/editor.png`.
#include <cstdio>
#include <memory>

#include "core/again.h"
#include "editor/again_editor.h"
#include "platform/gui/cframe.h"
#include "platform/gui/snapshot.h"

namespace {
VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: editor-snapshot <file.png>\n");
        return 2;
    }
    auto effect = std::make_unique<AGain>(quietHost);
    AGainEditor* editor = effect->agEditor();
    if (!editor || !editor->open(nullptr)) return 1;
    editor->idle();
    const bool ok = writeSnapshot(*editor->getFrame(), argv[1]);
    editor->close();
    if (!ok) std::fprintf(stderr, "editor-snapshot: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
