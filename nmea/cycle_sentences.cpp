/*
 * Builds the texts of one output cycle from one fix. The marks (talker, mode, navigation status)
 * and the differential data are settled first, then the sky is drawn: one GPS sky in the classic
 * form, one sky per system in NMEA 4.11. The loop then walks the form's sentence list and hands
 * each type its builder, so every sentence of the cycle repeats the same fix and sky. `random` is
 * only passed to differentialFor, which is skipped for a simulated-marked fix that has a fix.
 */
#include "nmea/cycle_sentences.h"

#include <algorithm>
#include <utility>

#include "nmea/gnss_sky.h"

namespace korvane::nmea {
namespace {

// Whether any satellite of this system is in the fix: this decides a system's GNS mode letter and
// whether it gets a GNGSA.
bool inUse(const SystemSky& sky)
{
    return std::any_of(sky.satellites.begin(), sky.satellites.end(), [](const SatelliteInView& v) { return v.used; });
}

} // namespace

std::vector<std::string> cycleSentences(const CycleFix& cycle, const OutputForm& form, RandomSource& random)
{
    // NMEA 4.11 adds the mode and navigation status fields and draws the four-system sky; the
    // classic form leaves both marks empty.
    const bool modern = form.dialect == Dialect::Nmea411;
    Marks marks;
    marks.talker = positionTalker(form);
    marks.simulatedQuality = form.markSimulated;
    if (modern) {
        marks.mode = modeIndicator(cycle.gga.fix, form.markSimulated);
        // "V" when there is no fix, "S" otherwise.
        marks.navStatus = cycle.gga.fix == receiver::FixState::None ? "V" : "S";
    }
    // A fix marked simulated has no differential corrections to age.
    const Differential differential = form.markSimulated && cycle.gga.fix != receiver::FixState::None
        ? Differential {}
        : differentialFor(cycle.gga.fix, cycle.speedKmh, random);

    // Only one of the two is filled; `skies` stays empty in the classic form, so the loops over it
    // below add nothing there.
    std::vector<SatelliteInView> gpsSky;
    std::vector<SystemSky> skies;
    if (modern)
        skies = skyOfEverySystem(cycle.secondsOfDay, cycle.satellites);
    else
        gpsSky = satellitesInView(cycle.secondsOfDay, cycle.satellites);

    // One mode letter for each system, as the GNS writes them: a system with
    // no satellite in the fix has none.
    std::string gnsModes = modeIndicator(cycle.gga.fix, form.markSimulated);
    // The classic form keeps the single letter; 4.11 writes one letter per system, in the order
    // skyOfEverySystem returns them.
    if (modern) {
        gnsModes.clear();
        for (const auto& sky : skies) {
            gnsModes += inUse(sky) ? modeIndicator(cycle.gga.fix, form.markSimulated) : "N";
        }
    }

    std::vector<std::string> sentences;
    // Appends a group of sentences, such as the several GSV messages of one sky, in their own
    // order.
    auto add = [&sentences](std::vector<std::string> more) {
        for (auto& sentence : more)
            sentences.push_back(std::move(sentence));
    };
    // The output order is the form's list; a type named twice is written twice.
    for (const SentenceType type : sentencesOf(form)) {
        switch (type) {
        case SentenceType::Vtg:
            sentences.push_back(vtgSentence(cycle.course, cycle.speedKmh, marks));
            break;
        case SentenceType::Gga:
            sentences.push_back(
                ggaSentence(cycle.gga, cycle.satellites, cycle.hdop, cycle.altitude, differential, marks));
            break;
        case SentenceType::Rmc:
            sentences.push_back(rmcSentence(
                cycle.gga, cycle.course, cycle.speedKmh, cycle.date.day, cycle.date.month, cycle.date.year, marks));
            break;
        case SentenceType::Gsv:
            // Classic GSV uses the builder's default talker; in 4.11 each system writes its own
            // talker and signal ID.
            if (!modern)
                add(gsvSentences(gpsSky));
            for (const auto& sky : skies)
                add(gsvSentences(sky.satellites, systemTalker(sky.system), signalId(sky.system)));
            break;
        case SentenceType::Gsa:
            if (!modern)
                sentences.push_back(gsaSentence(cycle.satellites, gpsSky, cycle.hdop));
            for (const auto& sky : skies) {
                // A system whose satellites are all out of the fix sends no
                // GSA; with none in the fix at all, GPS says so.
                if (inUse(sky) || (cycle.satellites == 0 && sky.system == SatelliteSystem::Gps))
                    sentences.push_back(
                        gsaSentence(cycle.satellites, sky.satellites, cycle.hdop, "GN", systemId(sky.system)));
            }
            break;
        case SentenceType::Gll:
            sentences.push_back(gllSentence(cycle.gga, marks));
            break;
        case SentenceType::Zda:
            sentences.push_back(
                zdaSentence(cycle.gga.time, cycle.date.day, cycle.date.month, cycle.date.year, marks.talker));
            break;
        case SentenceType::Gns:
            sentences.push_back(
                gnsSentence(cycle.gga, gnsModes, cycle.satellites, cycle.hdop, cycle.altitude, differential, marks));
            break;
        case SentenceType::Hdt:
            sentences.push_back(hdtSentence(cycle.course, marks.talker));
            break;
        }
    }

    // The texts carry no checksums.
    return sentences;
}

} // namespace korvane::nmea
