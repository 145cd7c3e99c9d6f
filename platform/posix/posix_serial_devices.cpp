#include "platform/posix/posix_serial_devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

bool isAdapterName(const std::string& name)
{
    return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
}

} // namespace

PosixSerialDevices::PosixSerialDevices(std::string root)
    : root_(std::move(root))
{
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
}

std::string PosixSerialDevices::underRoot(const std::string& path) const
{
    if (root_ == "/" || path.empty() || path.front() != '/')
        return path;
    return root_ + path;
}

SerialDevices::Check PosixSerialDevices::check(const std::string& path)
{
    // Non-blocking: a modem line waiting for carrier must not hold the
    // listing; no controlling terminal: the listing must not adopt a port.
    int fd = ::open(underRoot(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A node without its device (ENXIO, ENODEV, or EIO on a UART that
        // is not fitted) is there: the reason tells the user more than
        // "missing" would.
        if (errno == ENOENT)
            return { Access::Missing, {} };
        return { Access::Refused, std::strerror(errno) };
    }
    ::close(fd);
    return { Access::Openable, {} };
}

std::vector<SerialDevices::Adapter> PosixSerialDevices::adapters()
{
    std::map<std::string, Adapter> byDevice;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(underRoot("/dev"), ec)) {
        const std::string name = entry.path().filename().string();
        if (isAdapterName(name))
            byDevice["/dev/" + name].device = "/dev/" + name;
    }
    // The stable names link to their device, usually as "../../ttyUSB0".
    // A link whose device is gone still names an adapter the user may look
    // for, so it is listed with the device it points at.
    const std::string byId = "/dev/serial/by-id";
    for (const auto& entry : fs::directory_iterator(underRoot(byId), ec)) {
        std::error_code linkError;
        fs::path target = fs::read_symlink(entry.path(), linkError);
        if (linkError)
            continue;
        fs::path device = target.is_absolute() ? target : (fs::path(byId) / target).lexically_normal();
        Adapter& adapter = byDevice[device.string()];
        adapter.device = device.string();
        adapter.stableNames.push_back(byId + "/" + entry.path().filename().string());
    }
    std::vector<Adapter> result;
    for (auto& [device, adapter] : byDevice) {
        std::sort(adapter.stableNames.begin(), adapter.stableNames.end());
        result.push_back(std::move(adapter));
    }
    return result;
}

} // namespace korvane::platform
