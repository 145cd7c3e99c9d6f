#pragma once

class QWidget;

namespace korvane::platform {

// Keeps the frame of `dialog` centred on the frame of the window `dialog`
// belongs to. Qt places a dialog by the window's client area and a guess at
// the frames, which a window manager then adds: the dialog sat higher than
// the middle by the title bar, and one shown while the window itself was
// still being placed stayed where the window had been. So the dialog is
// centred again whenever its own frame size or its window's frame changes,
// as the event loop reports it; a move the user makes to the dialog stands.
// Does nothing for a dialog without a parent.
void keepFrameCentredOnWindow(QWidget& dialog);

} // namespace korvane::platform
