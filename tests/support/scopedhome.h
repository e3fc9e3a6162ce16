#pragma once
// Points HOME at a fresh empty folder for the life of the object, so that the
// per-user settings file the processor opens is the test's own
// (~/.config/Velloran/Velloran.settings below it).
#include <juce_core/juce_core.h>

#include <cstdlib>

class scopedhome
{
public:
    scopedhome()
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("velloran-home-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~scopedhome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File settingsfile() const { return folder.getChildFile (".config/Velloran/Velloran.settings"); }
    void writesettings (const juce::String& text) const
    {
        settingsfile().getParentDirectory().createDirectory();
        settingsfile().replaceWithText (text, false, false, "\n");
    }
    static juce::String xml (const juce::String& values)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values + "\n</PROPERTIES>\n";
    }

    juce::File folder;

private:
    juce::String previous;
};
