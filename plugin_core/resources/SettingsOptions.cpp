#include "plugin_core/resources/SettingsOptions.h"

#include "plugin_core/resources/FrameworkKeys.h"

namespace cmn
{

namespace
{
    // On Linux JUCE puts a settings file into a folder directly under the home folder. The
    // per-user configuration folder is where such files belong: $XDG_CONFIG_HOME when it names
    // an absolute folder, ~/.config otherwise. Giving the options an absolute folder name makes
    // JUCE use it as it is.
    juce::String settingsFolderName (const juce::String& maker)
    {
       #if JUCE_LINUX || JUCE_BSD
        auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        const auto base = juce::File::isAbsolutePath (configHome) ? juce::File (configHome)
                                                                  : juce::File ("~/.config");
        return base.getChildFile (maker).getFullPathName();
       #else
        return maker;
       #endif
    }
}

juce::String cleanNameForFileSystem (const juce::String& name)
{
    return juce::File::createLegalFileName (name).replaceCharacter (' ', '_');
}

juce::PropertiesFile::Options makeSettingsOptions (const juce::String& nameSuffix,
                                                   const juce::String& fileExtension)
{
    juce::PropertiesFile::Options options;
    options.applicationName          = cleanNameForFileSystem (keys::productName) + nameSuffix;
    options.filenameSuffix           = fileExtension.startsWithChar ('.') ? fileExtension
                                                                          : "." + fileExtension;
    options.folderName               = settingsFolderName (keys::makerName);
    options.osxLibrarySubFolder      = "Application Support";
    options.commonToAllUsers         = false;
    options.ignoreCaseOfKeyNames     = false;
    options.doNotSave                = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat            = juce::PropertiesFile::storeAsXML;
    options.processLock              = nullptr;
    return options;
}

} // namespace cmn
