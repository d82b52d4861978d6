// The note field: its number parsing on any text (checked against the C
// library's strtoll, clamped to int), the texts shown for any parameter value,
// and the field itself fed with typed keys, wheel steps and redraws.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/again_editor.h"
#include "editor/custom_text_edit.h"
#include "editor/editor_groups.h"
#include "editor/note_text.h"
#include "fuzz_host.h"
#include "platform/gui/coffscreencontext.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text, long long a, long long b) {
    std::fprintf(stderr, "note field: %s for \"%s\" (%lld, %lld)\n", what, text.c_str(), a, b);
    std::abort();
}

// What the field's number rule gives: leading white space and one sign, the
// digits up to the first other character, 0 without digits, saturated to int.
long long referenceNumber(const std::string& text) {
    errno = 0;
    long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    return n;
}

bool isPlainDecimal(const char* text, int lo, int hi) {
    const std::string s = text;
    if (s == "0") return lo == 0;
    if (s.empty() || s.size() > 3 || s[0] == '0') return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const int n = std::stoi(s);
    return n >= lo && n <= hi;
}

struct CountingListener : CControlListener {
    int calls = 0;
    void valueChanged(CControl*) override { ++calls; }
};

}  // namespace

// The plug-in with its editor open off screen, made once: opening decodes
// every picture.
AGain& pluginWithEditor() {
    static AGain* fx = [] {
        auto* effect = new AGain(fuzz::hostCallback());
        effect->setParameter(kDefaultsApplied, 1.0f);
        effect->getAeffect()->dispatcher(effect->getAeffect(), effEditOpen, 0, 0, nullptr, 0.0f);
        return effect;
    }();
    return *fx;
}

// A typed text committed in the editor's own note field: a number from 1 to
// 127 becomes the note, anything else leaves the note and shows it again.
void commitInEditor(const std::string& typed, bool sideStick) {
    AGain& fx = pluginWithEditor();
    auto* editor = fx.agEditor();
    VelocityGroup* group = sideStick ? editor->ssGroup : editor->hitGroup;
    if (!group || !group->noteField) fail("editor not open", typed, 0, 0);
    const int32_t before = sideStick ? fx.detector.ssNote : fx.detector.hitNote;
    group->noteField->setText(typed.c_str());
    editor->valueChanged(group->noteField);
    const long long n = referenceNumber(typed);
    const int32_t after = sideStick ? fx.detector.ssNote : fx.detector.hitNote;
    const int32_t expected = n >= 1 && n <= 127 ? static_cast<int32_t>(n) : before;
    if (after != expected) fail("note after commit", typed, after, expected);
    if (!isPlainDecimal(group->noteField->getText(), 0, 127)) fail("field text after commit", group->noteField->getText(), 0, 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);

    // Parsing: any text, including one that no key press could type.
    const std::string text = in.ConsumeRandomLengthString(64);
    const long long parsed = parseNoteNumber(text.c_str());
    if (parsed != referenceNumber(text)) fail("parsed number", text, parsed, referenceNumber(text));

    commitInEditor(text, size > 0 && data[0] % 2 == 1);

    // The texts shown for a parameter value, whatever value the host sends.
    float value;
    if (in.ConsumeBool()) {
        uint32_t bits = in.ConsumeIntegral<uint32_t>();
        std::memcpy(&value, &bits, sizeof value);
    } else {
        value = in.ConsumeProbability<float>();
    }
    const std::string shown = noteText(value);
    (void)velocityText(value);
    if (value >= 0.0f && value <= 1.0f && !isPlainDecimal(shown.c_str(), 0, 127))
        fail("note text of an in-range value", shown, 0, 0);

    // The field: typed keys, wheel steps, redraws.
    CountingListener listener;
    CustomTextEdit field(CRect{0, 0, 25, 13}, &listener, 0x686979, text.c_str());
    COffscreenContext picture(nullptr, 25, 13);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
            case 0: {
                const int before = listener.calls;
                const float distance = in.ConsumeBool() ? in.ConsumeFloatingPoint<float>() : 0.0f;
                CPoint where{12, 6};
                if (!field.onWheel(where, distance, 0)) fail("wheel not taken", field.getText(), 0, 0);
                if (!isPlainDecimal(field.getText(), 1, 127)) fail("wheel text", field.getText(), 0, 0);
                if (listener.calls != before + 1) fail("wheel did not notify", field.getText(), 0, 0);
                break;
            }
            case 1: field.takeFocus(); break;
            case 2: {
                KeyEvent key;
                key.character = in.ConsumeIntegral<int32_t>();
                key.virtualKey = in.ConsumeIntegralInRange<int32_t>(-1, 25);
                key.modifiers = in.ConsumeIntegral<int32_t>();
                const int before = listener.calls;
                field.onKeyDown(key);
                // A committed text reads as some number: the editor applies it only
                // when it is a note from 1 to 127.
                if (listener.calls != before) {
                    const std::string typed = field.getText();
                    if (parseNoteNumber(typed.c_str()) != referenceNumber(typed))
                        fail("parsed typed number", typed, parseNoteNumber(typed.c_str()), referenceNumber(typed));
                }
                break;
            }
            case 3: field.setText(in.ConsumeRandomLengthString(40).c_str()); break;
            default: field.draw(&picture); break;
        }
    }
    return 0;
}
