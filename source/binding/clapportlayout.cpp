/*
 * Turns configuration ids and host requests into portlayout values, and those into port type names
 * and JUCE channel sets. Listed ids go straight through layoutforconfig. Requests are judged one
 * by one in layoutforrequest, and layoutforrequests accepts them only if they agree, then gives
 * the result the id of a listed configuration it equals. That id matters afterwards, because
 * channelset tells 5.1 and 7.1 by it and not by the speakers.
 */
#include "source/binding/clapportlayout.h"

#include <cmath>
#include <cstring>

namespace velloranclap
{
namespace
{
// Index is the channel, value the speaker. Layouts compare in this order, so a host map naming the
// same six speakers in another order does not become configuration 3.
constexpr std::array<uint8_t, 6> surround51 { clap_surround_fl, clap_surround_fr, clap_surround_fc,
                                              clap_surround_lfe, clap_surround_bl, clap_surround_br };
constexpr std::array<uint8_t, 8> surround71 { clap_surround_fl,  clap_surround_fr, clap_surround_fc,
                                              clap_surround_lfe, clap_surround_bl, clap_surround_br,
                                              clap_surround_sl,  clap_surround_sr };

// The channel count comes from the array's size, so count and speaker map cannot disagree. The
// array must not exceed maxlayoutchannels, or the copy would overrun speakers.
template <size_t n>
portlayout surroundlayout (clap_id id, const std::array<uint8_t, n>& speakers)
{
    portlayout l;
    l.configid = id;
    l.channels = n;
    l.kind = portkind::surround;
    std::copy (speakers.begin(), speakers.end(), l.speakers.begin());
    return l;
}

portlayout simplelayout (clap_id id, uint32_t channels, portkind kind)
{
    portlayout l;
    l.configid = id;
    l.channels = channels;
    l.kind = kind;
    return l;
}

bool issquare (uint32_t n)
{
    // Rounding before squaring keeps the test in integers: 9 gives 3 and 3 * 3 matches, while 8
    // also rounds to 3 and fails.
    const auto root = static_cast<uint32_t> (std::lround (std::sqrt (static_cast<double> (n))));
    return root * root == n;
}

bool sametype (const char* a, const char* b)
{
    return a == b || (a != nullptr && b != nullptr && std::strcmp (a, b) == 0);
}

// One request's layout, or nothing.
std::optional<portlayout> layoutforrequest (const clap_audio_port_configuration_request& r)
{
    const uint32_t n = r.channel_count;
    // The upper bound also protects the speakers array, which is indexed by channel further down.
    if (r.port_index != 0 || n < 1 || n > maxlayoutchannels)
        return std::nullopt;
    const char* type = r.port_type;
    // Without a type the count alone decides, so six channels become discrete here, not surround.
    if (type == nullptr)
        return simplelayout (clap_invalid_id, n, n == 1 ? portkind::mono : n == 2 ? portkind::stereo : portkind::discrete);
    if (std::strcmp (type, clapids::portmono) == 0)
        return n == 1 ? std::optional (simplelayout (clap_invalid_id, 1, portkind::mono)) : std::nullopt;
    if (std::strcmp (type, clapids::portstereo) == 0)
        return n == 2 ? std::optional (simplelayout (clap_invalid_id, 2, portkind::stereo)) : std::nullopt;
    if (std::strcmp (type, clapids::portambisonic) == 0)
    {
        // What port_details points to depends on the port type, so the cast is valid only inside
        // this branch. Null leaves ordering and normalization unchecked.
        const auto* config = static_cast<const clap_ambisonic_config*> (r.port_details);
        if (! issquare (n) || (config != nullptr && (config->ordering != clap_ambisonic_ordering_acn
                                                     || config->normalization != clap_ambisonic_normalization_sn3d)))
            return std::nullopt;
        return simplelayout (clap_invalid_id, n, portkind::ambisonic);
    }
    if (std::strcmp (type, clapids::portsurround) == 0)
    {
        // The map carries no length of its own: the host must supply at least n entries.
        const auto* map = static_cast<const uint8_t*> (r.port_details);
        if (map == nullptr)
        {
            if (n == surround51.size())
                return surroundlayout (clap_invalid_id, surround51);
            if (n == surround71.size())
                return surroundlayout (clap_invalid_id, surround71);
            return std::nullopt;
        }
        portlayout l = simplelayout (clap_invalid_id, n, portkind::surround);
        // One bit per speaker already used. The range test comes before the shift, so an unknown
        // position never reaches it. For a map 0, 1, 0 the mask is binary 11 after two channels,
        // and the third is refused as a duplicate.
        uint32_t seen = 0;
        for (uint32_t c = 0; c < n; ++c)
        {
            if (map[c] >= clap_surround_positions || (seen & (1u << map[c])) != 0)
                return std::nullopt;
            seen |= 1u << map[c];
            l.speakers[c] = map[c];
        }
        return l;
    }
    return std::nullopt;
}
} // namespace

const char* portlayout::porttype() const
{
    switch (kind)
    {
        case portkind::mono: return clapids::portmono;
        case portkind::stereo: return clapids::portstereo;
        case portkind::surround: return clapids::portsurround;
        case portkind::ambisonic: return clapids::portambisonic;
        case portkind::discrete: break;
    }
    return nullptr;
}

juce::AudioChannelSet portlayout::channelset() const
{
    const int n = static_cast<int> (channels);
    switch (kind)
    {
        case portkind::mono: return juce::AudioChannelSet::mono();
        case portkind::stereo: return juce::AudioChannelSet::stereo();
        case portkind::surround:
            // A requested layout has this id only if layoutforrequests matched it to the listed
            // one, speaker order included.
            if (configid == 3)
                return juce::AudioChannelSet::create5point1();
            if (configid == 4)
                return juce::AudioChannelSet::create7point1();
            break; // any other speaker set: the processor needs only the count
        case portkind::ambisonic:
        {
            // JUCE names orders up to 5 (36 channels).
            const int order = static_cast<int> (std::lround (std::sqrt (static_cast<double> (n)))) - 1;
            // The count is (order + 1) squared: 16 channels give 4 - 1 = order 3. With 49 channels
            // the order is 6, so the set falls back to 49 discrete channels.
            if (order >= 0 && order <= 5)
                return juce::AudioChannelSet::ambisonic (order);
            break;
        }
        case portkind::discrete: break;
    }
    return juce::AudioChannelSet::discreteChannels (n);
}

bool portlayout::operator== (const portlayout& other) const
{
    // Counts are compared before speakers, so one length serves both arrays. Entries past the
    // count are ignored.
    return configid == other.configid && channels == other.channels && kind == other.kind
           && (kind != portkind::surround || std::equal (speakers.begin(), speakers.begin() + channels, other.speakers.begin()));
}

// Every id here needs a case in layoutforconfig, since callers dereference its result for these
// ids without checking.
const std::array<portconfig, 7>& portconfigs()
{
    static const std::array<portconfig, 7> configs { {
        { 1, "Mono" },
        { 2, "Stereo" },
        { 3, "5.1 Surround" },
        { 4, "7.1 Surround" },
        { 5, "Ambisonic, 1st order" },
        { 6, "Ambisonic, 2nd order" },
        { 7, "Ambisonic, 3rd order" },
    } };
    return configs;
}

std::optional<portlayout> layoutforconfig (clap_id id)
{
    switch (id)
    {
        case 1: return simplelayout (1, 1, portkind::mono);
        case 2: return simplelayout (2, 2, portkind::stereo);
        case 3: return surroundlayout (3, surround51);
        case 4: return surroundlayout (4, surround71);
        case 5: return simplelayout (5, 4, portkind::ambisonic);
        case 6: return simplelayout (6, 9, portkind::ambisonic);
        case 7: return simplelayout (7, 16, portkind::ambisonic);
        default: break;
    }
    return std::nullopt;
}

std::optional<portlayout> layoutforrequests (const clap_audio_port_configuration_request* requests, uint32_t count)
{
    if (requests == nullptr || count == 0)
        return std::nullopt;
    std::optional<portlayout> result;
    const char* type = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto l = layoutforrequest (requests[i]);
        // Types are compared as well as layouts: a request for two channels without a type and one
        // for "stereo" yield equal layouts but are refused together.
        if (! l || (result && (! (*l == *result) || ! sametype (type, requests[i].port_type))))
            return std::nullopt;
        result = l;
        type = requests[i].port_type;
    }
    // A request that describes a listed configuration is that configuration.
    for (const auto& config : portconfigs())
    {
        auto listed = layoutforconfig (config.id);
        // Equality includes the id, and requested layouts carry none yet, so it is cleared for the
        // comparison. Six surround channels without a map then equal configuration 3 and take its
        // id.
        listed->configid = clap_invalid_id;
        if (*listed == *result)
            result->configid = config.id;
    }
    return result;
}
} // namespace velloranclap
