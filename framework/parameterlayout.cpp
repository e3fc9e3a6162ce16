#include "framework/parameterlayout.h"

#include <algorithm>
#include <cmath>

namespace
{
// A host may ask for the text of any value it holds, one that is not a
// number included (VST3 passes the host's value on as it came): the text is
// that of the nearest value in the range, the bottom for one that is not a number.
std::unique_ptr<juce::RangedAudioParameter> makecontinuous (const parameterentry& e)
{
    const auto totext = e.totext;
    const auto lowest = e.minimum, highest = e.maximum;
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([totext, lowest, highest] (float v, int maximumlength)
                                                        { return totext (std::isnan (v) ? lowest : std::clamp (v, lowest, highest), maximumlength); })
                          .withValueFromStringFunction (e.fromtext);
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { e.id, 1 }, e.name,
                                                        juce::NormalisableRange<float> (e.minimum, e.maximum), e.defaultvalue,
                                                        std::move (attributes));
}

// JUCE's integer parameter calls itself continuous (isDiscrete is false), so
// the VST3 wrapper gives it no step count and hosts show a plain 0..1 control.
// Stepped parameters are discrete: every value is a whole number with its own text.
class steppedparameter final : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};

std::unique_ptr<juce::RangedAudioParameter> makestepped (const parameterentry& e)
{
    const auto totext = e.totext;
    const auto fromtext = e.fromtext;
    auto attributes = juce::AudioParameterIntAttributes()
                          .withStringFromValueFunction ([totext] (int v, int maximumlength) { return totext (static_cast<float> (v), maximumlength); })
                          .withValueFromStringFunction ([fromtext] (const juce::String& text) { return static_cast<int> (fromtext (text)); });
    return std::make_unique<steppedparameter> (juce::ParameterID { e.id, 1 }, e.name, static_cast<int> (e.minimum),
                                                     static_cast<int> (e.maximum), static_cast<int> (e.defaultvalue),
                                                     std::move (attributes));
}

std::unique_ptr<juce::RangedAudioParameter> makechoice (const parameterentry& e)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { e.id, 1 }, e.name, e.choices(),
                                                         static_cast<int> (e.defaultvalue));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout parameterlayout (const parameterentry* entries, size_t count)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (size_t j = 0; j < count; ++j)
    {
        const auto& e = entries[j];
        switch (e.kind)
        {
            case parameterkind::continuous: layout.add (makecontinuous (e)); break;
            case parameterkind::stepped: layout.add (makestepped (e)); break;
            case parameterkind::choice: layout.add (makechoice (e)); break;
        }
    }
    return layout;
}
