/*
 * Gives a frame a back end that discards pictures, reports no input and keeps the inherited null
 * handle.
 */
#include "platform/gui/window_backend.h"

namespace {
class HeadlessBackend final : public WindowBackend {
public:
    void present(const RgbaImage&, const CRect&) override {}
    void pollEvents(WindowEventSink&) override {}
};
}  // namespace

std::unique_ptr<WindowBackend> createHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
