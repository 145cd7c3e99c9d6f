#pragma once

#include <cstddef>
#include <cstdint>

#include "state/window_state.h"

// The first bytes of a fuzz input set the scroll bars the window shows a
// reading on, each within its range, so every position is reachable.
// Bytes 0 to 4: VScroll2, HScroll2, VScroll3, HScroll1 (two bytes).
inline void setScrollBarsFromBytes(korvane::WindowState& state, const std::uint8_t* data, std::size_t size)
{
    auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0; };
    state.vScroll2.set(byte(0) % 13);
    state.hScroll2.set(byte(1) % 21);
    state.vScroll3.set(static_cast<long>(byte(2) * 401 / 256) - 200);
    state.hScroll1.set((byte(3) | byte(4) << 8) % 361);
}
