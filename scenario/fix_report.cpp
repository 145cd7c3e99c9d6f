#include "scenario/fix_report.h"

#include "base/checksum.h"

namespace korvane::scenario {
namespace {

// Replaces field `index` (0 is the address "$GPGGA") of a sentence with its
// checksum; false when it has no such field.
bool replaceField(std::string& sentence, std::size_t index, const std::string& value)
{
    std::string body = sentence.substr(0, sentence.rfind('*'));
    std::size_t begin = 0;
    for (std::size_t i = 0; i < index; ++i) {
        begin = body.find(',', begin);
        if (begin == std::string::npos)
            return false;
        ++begin;
    }
    const std::size_t end = body.find(',', begin);
    body.replace(begin, (end == std::string::npos ? body.size() : end) - begin, value);
    sentence = text::withChecksum(body);
    return true;
}

} // namespace

void reportFix(std::vector<std::string>& sentences, FixMode fix)
{
    const std::string quality = fix == FixMode::None ? "0" : fix == FixMode::Dgps ? "2" : "1";
    const std::string status = fix == FixMode::None ? "V" : "A";
    const std::string mode = fix == FixMode::None ? "1" : fix == FixMode::TwoD ? "2" : "3";
    for (std::string& sentence : sentences) {
        const std::string address = sentence.substr(0, 6);
        if (address == "$GPGGA") {
            replaceField(sentence, 6, quality);
            // A 2D fix has no height: the field stays empty, its unit too.
            if (fix == FixMode::TwoD) {
                replaceField(sentence, 9, "");
                replaceField(sentence, 10, "");
            }
        } else if (address == "$GPRMC")
            replaceField(sentence, 2, status);
        else if (address == "$GPGSA")
            replaceField(sentence, 2, mode);
    }
}

} // namespace korvane::scenario
