#pragma once

#include <string>

namespace korvane::platform {

// Why a transmission could not start or go on, as a value: what went wrong,
// what it concerns and the system's own reason. Each channel says it in its
// own language: the window in the German dialogs it always had, the console
// in one English line that names the device or file.
struct Problem {
    enum class Kind {
        PortNotOpened, // the port entry names no device, or the device did not open
        FileNotOpened, // the NMEA file cannot be opened when the transmission starts
        FileNotReadable, // the NMEA file could not be read on while it played
        DeviceFailed, // the device went away or refused writes while sending
        Unexpected, // a part failed where it never should
    };
    Kind kind = Kind::Unexpected;
    // The device or file, as the user named it; "port 16" when the entry
    // names no device; empty for an unexpected failure.
    std::string subject;
    // The system's reason in English ("No such file or directory"), the
    // port's own report for a device that failed, or what failed unexpectedly.
    // May be empty when nothing more is known.
    std::string reason;
    // For an unexpected failure: whether it ended a running transmission.
    bool transmissionEnded = true;
};

} // namespace korvane::platform
