/*
 * Free helpers for preset files. They locate the preset and "User" folders, make path-based uids,
 * pick fresh file names, resolve symbolic links, filter dropped files by extension, read and clean
 * preset documents, and turn a typed "save as" name into a folder and name kept inside "User". The
 * message-box hooks are default std::function values that open native warning boxes and can be
 * replaced.
 */
#include "plugin_core/presets/PresetFiles.h"

#include "plugin_core/processor/ParameterValueCheck.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "plugin_core/processor/XmlDocumentLimits.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "plugin_core/resources/SettingsOptions.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdlib>
#include <cstring>

namespace cmn
{

std::function<bool(const juce::String&, const juce::String&)> PresetFileDialogs::askOkCancel =
    [](const juce::String& title, const juce::String& message)
{
    // With no callback, the box blocks until answered, and its bool result is returned directly as
    // the choice of "OK".
    return juce::NativeMessageBox::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, title, message, nullptr,
                                                   nullptr);
};

std::function<void(const juce::String&, const juce::String&)> PresetFileDialogs::showWarning =
    [](const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message, nullptr);
};

juce::File getPresetFolder()
{
    const auto relative = cleanNameForFileSystem(keys::makerName) + "/Plugin_Presets/"
                        + cleanNameForFileSystem(keys::productName);
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(relative);
}

juce::File getUserPresetFolder()
{
    return getPresetFolder().getChildFile(keys::userFolder);
}

juce::String makePresetUid(const juce::String& text)
{
    // A fixed suffix is appended before hashing. The 32 hex digits of the MD5 are then split
    // 8-4-4-4-12 between braces.
    const auto salted = text + "_wopfnerk";
    const auto hex = juce::MD5(salted.toUTF8()).toHexString();
    return "{" + hex.substring(0, 8) + "-" + hex.substring(8, 12) + "-" + hex.substring(12, 16) + "-"
         + hex.substring(16, 20) + "-" + hex.substring(20, 32) + "}";
}

juce::File getChildFileNamed(const juce::File& folder, const juce::String& relativePath)
{
    // getChildFile takes a leading "~" for the home folder; behind "./" it is a plain character.
    return folder.getChildFile(relativePath.startsWithChar('~') ? "./" + relativePath : relativePath);
}

juce::File getNonexistentPresetFile(const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    auto prefix = juce::File::createLegalFileName(name);
    // createLegalFileName removes characters a file name cannot hold. The "./" keeps a leading "~"
    // from being read as the home folder by getNonexistentChildFile. Passing true asks for
    // bracketed numbers when the name is taken.
    if (prefix.startsWithChar('~'))
        prefix = "./" + prefix;
    return folder.getNonexistentChildFile(prefix, extension, true);
}

juce::String getResolvedPath(const juce::File& file)
{
    auto existing = file;
    juce::String rest;
    // Walks up to the nearest part that exists, or is a link even when dangling, and collects the
    // missing tail. For example, ".../User/New/Sub" with only "User" present resolves "User" and
    // appends "/New/Sub".
    while (! existing.exists() && ! existing.isSymbolicLink())
    {
        const auto parent = existing.getParentDirectory();
        // The root is its own parent, so the walk stops there.
        if (parent == existing)
            break;
        rest = "/" + existing.getFileName() + rest;
        existing = parent;
    }

    // realpath allocates the result with malloc, hence std::free. A null result (a dangling link,
    // no permission) gives an empty path.
    char* resolved = ::realpath(existing.getFullPathName().toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return {};
    juce::String path = juce::CharPointer_UTF8(resolved);
    std::free(resolved);
    // A resolved root "/" becomes empty, so the appended tail does not start with "//".
    return (path == "/" ? juce::String() : path) + rest;
}

bool isInterestedInFileDrag(PluginProcessor& processor, const juce::StringArray& paths)
{
    const auto extension = processor.getPresetFileExtension();
    for (const auto& path : paths)
        if (juce::File(path).getFileExtension().equalsIgnoreCase(extension))
            return true;
    return false;
}

std::unique_ptr<juce::XmlElement> readPresetFile(const juce::File& file, juce::String* problem)
{
    return parseXmlFileWithinLimits(file, {}, problem);
}

void sanitisePresetElement(PluginProcessor& processor, juce::XmlElement& element)
{
    for (auto* parameter : processor.getParameters())
    {
        // Only parameters with an id can be matched to an attribute. Parameters absent from the
        // element are left alone.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
        if (withId == nullptr || ! element.hasAttribute(withId->paramID))
            continue;

        // The checked value is written back, or the attribute is removed when the check yields
        // nothing.
        const auto checked = checkStoredParameterValue(element.getDoubleAttribute(withId->paramID), 0.0f, 1.0f);
        if (checked.has_value())
            element.setAttribute(withId->paramID, static_cast<double>(*checked));
        else
            element.removeAttribute(withId->paramID);
    }
}

PresetSaveTarget resolvePresetSaveTarget(const juce::File& userFolder, const juce::String& typedName)
{
    // Backslashes are turned into "/" so both separators split. The single quote is the quote
    // character that keeps a "/" inside a token.
    const auto text = typedName.trim().replaceCharacter('\\', '/');

    juce::StringArray tokens;
    tokens.addTokens(text, "/", "'");
    for (int i = tokens.size(); --i >= 0;)
        if (tokens[i].trim().isEmpty())
            tokens.remove(i);

    PresetSaveTarget target;
    target.folder = userFolder;
    // The last non-blank token is the name. For example, "Bass/Deep/Sub" gives the name "Sub" and
    // the folder "User/Bass/Deep".
    target.name = tokens.isEmpty() ? juce::String() : tokens[tokens.size() - 1];

    // Without a name the file would be named by its extension alone: a hidden file listed
    // without a name.
    if (target.name.trim().isEmpty())
    {
        target.problem = "Please type a name for the preset.";
        return target;
    }
    if (juce::File::createLegalFileName(target.name).trim().isEmpty())
    {
        target.problem = "The name '" + target.name + "' has no character that a file name can hold.";
        return target;
    }

    // The message about leaving the folder is set before the remaining checks, so each early
    // return below carries it. It is cleared only on success.
    target.problem = "The name '" + typedName.trim()
                   + "' would leave the User preset folder. Folder names \".\" and \"..\" are not allowed.";

    for (const auto& token : tokens)
    {
        // A token between quotes may still hold "/" and so several path steps.
        juce::StringArray steps;
        // A token is split again here, so a quoted token such as "'a/..'" is still caught as a
        // ".." step.
        steps.addTokens(token.replaceCharacter('\\', '/'), "/", {});
        for (const auto& step : steps)
            if (step.trim() == "." || step.trim() == "..")
                return target;
    }

    // All tokens but the last become nested folders. getChildFileNamed treats a leading "~" as an
    // ordinary character.
    for (int i = 0; i < tokens.size() - 1; ++i)
        target.folder = getChildFileNamed(target.folder, tokens[i]);

    // Compared once symbolic links are resolved: a link inside "User" may lead anywhere.
    const auto resolvedUser = getResolvedPath(userFolder);
    const auto resolvedFolder = getResolvedPath(target.folder);
    // An empty resolved path counts as leaving. Otherwise the target must equal the resolved
    // "User" path or lie below it. The trailing "/" stops a sibling such as "User2" from passing.
    if (resolvedUser.isEmpty() || resolvedFolder.isEmpty()
        || (resolvedFolder != resolvedUser && ! resolvedFolder.startsWith(resolvedUser + "/")))
        return target;

    target.valid = true;
    target.problem.clear();
    return target;
}

} // namespace cmn
