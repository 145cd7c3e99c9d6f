/*
 * Builds the checksum a sentence carries as "*HH" from the XOR of its characters after the first,
 * and frames text with CR LF.
 */
#include "base/checksum.h"

namespace korvane::text {

std::uint8_t checksum(std::string_view sentence)
{
    std::uint8_t sum = 0;
    // Starts at index 1 whatever the first character is; an empty or one-character text gives 0.
    for (std::size_t i = 1; i < sentence.size(); ++i)
        sum ^= static_cast<std::uint8_t>(sentence[i]);
    return sum;
}

std::string withChecksum(std::string_view sentence)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::uint8_t sum = checksum(sentence);
    std::string out(sentence);
    out += '*';
    out += hex[sum >> 4];
    out += hex[sum & 0x0f];
    return out;
}

std::string framed(std::string_view text)
{
    std::string out(text);
    out += "\r\n";
    return out;
}

} // namespace korvane::text
