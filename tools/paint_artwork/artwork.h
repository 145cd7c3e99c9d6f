#pragma once

#include <QImage>

// The window's own pictures, painted from code so that they are ours and the
// same on every run.

// The Earth seen from orbit: its limb across the lower left, an atmosphere
// glow along it, cloud bands, and dark space with stars above. 535 × 287.
QImage paintBackground();

// A small globe with a satellite sending to it, `size` pixels square.
QImage paintIcon(int size);
