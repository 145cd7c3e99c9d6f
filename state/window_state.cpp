#include "state/window_state.h"

#include "state/port_pair.h"

namespace korvane {

WindowState::WindowState() = default;

bool ScrollBar::set(long value)
{
    if (value < min_ || value > max_)
        return false;
    if (value == value_)
        return true;
    value_ = static_cast<std::int16_t>(value);
    owner_.changed(id_);
    return true;
}

int WindowState::subscribe(Observer observer)
{
    int id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void WindowState::unsubscribe(int id)
{
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void WindowState::prependToLog(const std::string& text)
{
    std::string log = text + text1.get();
    if (log.size() > logCapacity)
        log.resize(logCapacity);
    text1.set(std::move(log));
}

void WindowState::changed(Control id)
{
    // The port field and its spin arrows keep each other in step.
    if (id == Control::Text4)
        portPairTextChanged(*this);
    else if (id == Control::VScroll4)
        portPairScrollChanged(*this);
    // Copy: an observer may subscribe or unsubscribe while being told.
    auto observers = observers_;
    for (auto& [_, observer] : observers)
        observer(id);
}

} // namespace korvane
