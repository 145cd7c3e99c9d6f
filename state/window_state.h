#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The window's working data as a plain record: every control value the logic
// reads and writes, plus the plain values beside them. The Qt window mirrors
// it; the logic runs on it alone, without a window toolkit.
namespace korvane {

enum class Control {
    Caption,
    Text1,
    Text2,
    Text3,
    Text4,
    Text5,
    HScroll1,
    HScroll2,
    VScroll1,
    VScroll2,
    VScroll3,
    VScroll4,
    Label1,
    Label2,
    Label3,
    Label4,
    Label5,
    Label6,
    Label7,
    Label1Visible,
    Command2Visible,
    Command4Visible,
    SimulationScrollBarsEnabled,
    LineOverloaded,
};

class WindowState;

// A text or flag that tells the state when it changes.
template <typename T> class Field {
public:
    Field(WindowState& owner, Control id, T initial)
        : owner_(owner)
        , id_(id)
        , value_(std::move(initial))
    {
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    // Notifies only when the value really changes.
    void set(T value);

private:
    WindowState& owner_;
    Control id_;
    T value_;
};

// A 16-bit scroll bar value within [min, max].
class ScrollBar {
public:
    ScrollBar(WindowState& owner, Control id, std::int16_t min, std::int16_t max, std::int16_t initial,
        std::int16_t largeStep)
        : owner_(owner)
        , id_(id)
        , min_(min)
        , max_(max)
        , largeStep_(largeStep)
        , value_(initial)
    {
    }
    ScrollBar(const ScrollBar&) = delete;
    ScrollBar& operator=(const ScrollBar&) = delete;

    std::int16_t value() const { return value_; }
    std::int16_t min() const { return min_; }
    std::int16_t max() const { return max_; }
    std::int16_t largeStep() const { return largeStep_; }
    // Fails (false, value unchanged) outside [min, max]. Setting the value it
    // already has succeeds and notifies nothing.
    bool set(long value);

private:
    WindowState& owner_;
    Control id_;
    std::int16_t min_, max_, largeStep_, value_;
};

class WindowState {
public:
    WindowState();
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    using Observer = std::function<void(Control)>;
    // Observers hear every change, after the state's own reactions to it.
    int subscribe(Observer observer);
    void unsubscribe(int id);

    // Inputs of the simulation and the transmission.
    Field<std::string> text2 { *this, Control::Text2, "N5352.082" }; // latitude
    Field<std::string> text3 { *this, Control::Text3, "E01043.120" }; // longitude
    ScrollBar hScroll1 { *this, Control::HScroll1, 0, 360, 179, 45 }; // course
    ScrollBar vScroll1 { *this, Control::VScroll1, 0, 250, 220, 10 }; // speed
    ScrollBar vScroll2 { *this, Control::VScroll2, 0, 12, 8, 1 }; // satellites
    ScrollBar hScroll2 { *this, Control::HScroll2, 0, 20, 1, 1 }; // HDOP
    ScrollBar vScroll3 { *this, Control::VScroll3, -200, 200, 0, 10 }; // altitude
    Field<std::string> text4 { *this, Control::Text4, "1" }; // port number
    ScrollBar vScroll4 { *this, Control::VScroll4, 1, 15, 15, 1 }; // port spin partner
    Field<std::string> text5 { *this, Control::Text5, "500" }; // pacing interval

    // Outputs and switches. The window gives the labels, the caption and the
    // log their first words (ui/initial_captions.h); until then they are empty.
    Field<std::string> caption { *this, Control::Caption, "" };
    Field<std::string> label7 { *this, Control::Label7, "" };
    Field<std::string> label3 { *this, Control::Label3, "" };
    Field<std::string> label5 { *this, Control::Label5, "" };
    Field<std::string> label6 { *this, Control::Label6, "" };
    Field<std::string> label2 { *this, Control::Label2, "" };
    Field<std::string> label4 { *this, Control::Label4, "" };
    Field<std::string> label1 { *this, Control::Label1, "" };
    Field<bool> label1Visible { *this, Control::Label1Visible, false };
    Field<std::string> text1 { *this, Control::Text1, "" }; // the log
    Field<bool> command2Visible { *this, Control::Command2Visible, true };
    Field<bool> command4Visible { *this, Control::Command4Visible, false };
    // VScroll1, VScroll2, VScroll3, HScroll1 and HScroll2 together.
    Field<bool> simulationScrollBarsEnabled { *this, Control::SimulationScrollBarsEnabled, true };
    // The line falls behind: whole sentences are being held back.
    Field<bool> lineOverloaded { *this, Control::LineOverloaded, false };

    // Plain values.
    bool sendingActive = false;
    bool simulating = false;
    bool vtgSeen = false;
    std::string nmeaFilePath;

    // The log keeps the newest text: `text` goes in front, and everything
    // beyond the 800th character is dropped.
    static constexpr std::size_t logCapacity = 800;
    void prependToLog(const std::string& text);

private:
    template <typename T> friend class Field;
    friend class ScrollBar;
    void changed(Control id);

    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
};

template <typename T> void Field<T>::set(T value)
{
    if (value == value_)
        return;
    value_ = std::move(value);
    owner_.changed(id_);
}

} // namespace korvane
