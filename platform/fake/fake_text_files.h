#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_files.h"

namespace korvane::platform {

// Files held in memory as whole contents; reading splits them into lines by
// the same rules as the real reader (LF or CR LF, last line without an end,
// a lone CR kept). Lines are not cut into pieces: keep test lines short.
class FakeTextFiles : public TextFiles {
public:
    std::unique_ptr<LineReader> openForReading(const std::string& path) override;
    bool writeLines(const std::string& path, const std::vector<std::string>& lines) override;

    std::map<std::string, std::string> contents;
    // Paths that exist but cannot be written (a read-only directory).
    std::vector<std::string> unwritable;
    int openReaders = 0; // readers not yet destroyed
};

} // namespace korvane::platform
