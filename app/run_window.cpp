#include "app/run_window.h"

#include <utility>

#include "base/text_rules.h"
#include "state/control_scales.h"
#include "ui/reading_display.h"

namespace korvane::app {

RunWindow::RunWindow(Runtime& runtime, bool scenario)
    : runtime_(runtime)
    , form_(runtime.state(), runtime.transmission(), runtime.settings())
    , receiverControls_(runtime.state(), runtime.receiver())
{
    (void)scenario;
    runtime_.onPlaybackPosition
        = [this](long line, const std::string& recorded) { form_.showPlaybackPosition(line, recorded); };
}

RunWindow::~RunWindow()
{
    runtime_.onPlaybackPosition = nullptr;
}

} // namespace korvane::app
