/*
 * Writes the starting words into the window state one field at a time through set: the caption,
 * seven labels and the log.
 */
#include "ui/initial_captions.h"

namespace korvane {

void showInitialCaptions(WindowState& state)
{
    state.caption.set("lumatrek - Korvane");
    state.label7.set("Zeit");
    state.label3.set("- Sat");
    state.label5.set("- m");
    state.label6.set("Empfang");
    state.label2.set("- km/h");
    state.label4.set("Richtung: ");
    state.label1.set("GPS Daten Datei");
    state.text1.set("GPS Daten");
}

} // namespace korvane
