#pragma once

#include <JuceHeader.h>

namespace cmn
{

// Makes a name safe for use as a file or folder name: removes each of the characters
// " # @ , ; : < > * ^ | ? \ /  (juce::File::createLegalFileName, which also shortens names
// longer than 128 characters) and then turns every space into "_".
// "OV Sorvane" becomes "OV_Sorvane".
juce::String cleanNameForFileSystem (const juce::String& name);

// Options of the per-user settings file. The file is named after the product (cleaned as
// above) followed by `nameSuffix`, with `fileExtension` as its suffix ("." is added in front
// when missing), and lives in the maker's folder of the user's application-data folder:
// makeSettingsOptions ("_app", ".cfg") names ~/.config/Orvalis/OV_Sorvane_app.cfg
// ($XDG_CONFIG_HOME in place of ~/.config when set; on Linux `folderName` is therefore that
// absolute folder rather than the bare maker name). Stored as XML, saved 3 s after a change.
juce::PropertiesFile::Options makeSettingsOptions (const juce::String& nameSuffix,
                                                   const juce::String& fileExtension);

} // namespace cmn
