// Generates the factory-preset archive.
//
//   sorvane_presetgen <presets.json> <archive.zip>
//
// The JSON holds a list "presets" in archive order; each has a "path" ("Folder/Sub/Name") and
// "values" in plain units: any compressor parameter by ID (dB, ms, %, ratio; bools as true /
// false; "sc_processing" as its choice text), "in_level" / "out_level" in dB, and per band
// prefix ("SC_Lo", "SC_Mid", "SC_Hi") an object with "used", "powered", "type", "slope", "freq",
// "gain", "q". Everything not given keeps the processor's default state (the three starting
// bands: used, switched off, High Pass 100 Hz, Peak 700 Hz, Low Pass 5000 Hz).
#include <juce_cryptography/juce_cryptography.h>
#include <JuceHeader.h>

#include "controls/level/LevelFaderRange.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "product/processor/band_params/BandParameters.h"
#include "product/processor/params/PluginParameters.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
using ParamList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Rebuilds the parameter set that presets describe, in the order later written as XML attributes:
// input level, bypass, output level, compressor parameters, then side-chain band parameters. The
// level default 0.7408182 is what setPlain produces for 0 dB.
ParamList makeParameters()
{
    ParamList params;
    const auto levelRange = cmn::makeLevelFaderRange<float>();
    params.push_back(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "in_level", 1 }, "Input", levelRange, 0.7408182f));
    params.push_back(std::make_unique<juce::AudioParameterBool>(juce::ParameterID { "bypass", 1 }, "Bypass", false));
    params.push_back(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "out_level", 1 }, "Output", levelRange, 0.7408182f));
    for (auto& p : createCompressorParameters())
        params.push_back(std::move(p));
    for (auto& p : createSideChainBandParameters())
        params.push_back(std::move(p));
    return params;
}

// Linear search by ID; returns null when no parameter has that ID.
juce::RangedAudioParameter* find(const ParamList& params, const juce::String& id)
{
    for (auto& p : params)
        if (p->paramID == id)
            return p.get();
    return nullptr;
}

// Sets one parameter from a JSON value in plain units, returning false for an unknown ID, an
// unknown choice text or an unusable value type. Branch order matters: a string on a choice
// parameter becomes its index, any bool becomes 0 or 1, numbers on the two level IDs go through
// the dB law, and other numbers are taken as plain values.
bool setPlain(const ParamList& params, const juce::String& id, const juce::var& value)
{
    auto* p = find(params, id);
    if (p == nullptr)
        return false;

    // plain is converted to 0..1 by the parameter's own range at the end. For the levels it is
    // exp((dB - 6) * 0.05), so 6 dB gives 1.0 and 0 dB gives about 0.7408.
    float plain = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(p); choice != nullptr && value.isString())
    {
        const int index = choice->choices.indexOf(value.toString());
        if (index < 0)
            return false;
        plain = (float) index;
    }
    else if (value.isBool())
        plain = (bool) value ? 1.0f : 0.0f;
    else if (id == "in_level" || id == "out_level")
        plain = (float) std::exp(((double) value - 6.0) * 0.05); // dB through the fader's gain law
    else if (value.isDouble() || value.isInt() || value.isInt64())
        plain = (float) (double) value;
    else
        return false;

    static_cast<juce::AudioProcessorParameter*>(p)->setValue(p->convertTo0to1(plain));
    return true;
}

// Runs before every preset so that no value carries over from the previous one: every parameter
// goes back to its default, then the three bands are set. The results of setPlain are not checked
// here.
void setStartingState(const ParamList& params)
{
    for (auto& p : params)
        static_cast<juce::AudioProcessorParameter*>(p.get())->setValue(p->getDefaultValue());

    const char* types[] = { "High Pass", "Peak", "Low Pass" };
    const char* slopes[] = { "24 dB/oct", "12 dB/oct", "24 dB/oct" };
    const double freqs[] = { 100.0, 700.0, 5000.0 };
    for (unsigned long band = 0; band < 3; ++band)
    {
        auto id = [band](const char* name) { return juce::String(peq::makeBandParamID(name, band)); };
        setPlain(params, id("used"), true);
        setPlain(params, id("powered"), false);
        setPlain(params, id("type"), types[band]);
        setPlain(params, id("slope"), slopes[band]);
        setPlain(params, id("freq"), freqs[band]);
        setPlain(params, id("gain"), 0.0);
        setPlain(params, id("q"), 0.707);
    }
}

// A fixed GUID-shaped uid for a preset path, upper-case hex.
juce::String uidFor(const juce::String& path)
{
    // MD5 of the UTF-8 path as 32 upper-case hex digits, split 8-4-4-4-12 inside braces, so the
    // same path always yields the same uid.
    const auto hex = juce::MD5(path.toUTF8()).toHexString().toUpperCase();
    return "{" + hex.substring(0, 8) + "-" + hex.substring(8, 12) + "-" + hex.substring(12, 16) + "-"
         + hex.substring(16, 20) + "-" + hex.substring(20, 32) + "}";
}

int fail(const juce::String& message)
{
    std::cerr << "sorvane_presetgen: " << message << std::endl;
    return 1;
}
} // namespace

// Any error returns 1 before the target is touched; the archive is deleted and rewritten only
// after every preset has been built.
int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: sorvane_presetgen <presets.json> <archive.zip>");

    const juce::File source(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File target(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));

    const auto json = juce::JSON::parse(source.loadFileAsString());
    // Unparsable JSON, a missing presets property or one that is not an array all give a null
    // array here.
    const auto* presets = json.getProperty("presets", {}).getArray();
    if (presets == nullptr)
        return fail("no \"presets\" list in " + source.getFullPathName());

    const auto params = makeParameters();
    // One fixed timestamp for every entry, so the same input yields the same entry times.
    const juce::Time stamp(2024, 0, 1, 12, 0, 0, 0, false);
    juce::ZipFile::Builder builder;
    juce::StringArray folders;
    juce::StringArray paths;
    juce::StringArray uids;

    for (const auto& preset : *presets)
    {
        const auto path = preset.getProperty("path", {}).toString();
        if (path.isEmpty() || paths.contains(path))
            return fail("missing or repeated preset path: " + path);
        paths.add(path);

        // Folder entries precede the first file inside them.
        auto tokens = juce::StringArray::fromTokens(path, "/", {});
        // For "A/B/Name" this adds "A/" and then "A/B/", each only once across the whole archive,
        // as empty entries stored with compression 0.
        juce::String folder;
        for (int i = 0; i < tokens.size() - 1; ++i)
        {
            folder += tokens[i] + "/";
            if (! folders.contains(folder))
            {
                folders.add(folder);
                builder.addEntry(new juce::MemoryInputStream(nullptr, 0, false), 0, folder, stamp);
            }
        }

        setStartingState(params);
        const auto values = preset.getProperty("values", {});
        if (auto* object = values.getDynamicObject())
        {
            for (const auto& property : object->getProperties())
            {
                const auto key = property.name.toString();
                // An object value names a band; any other value is a plain parameter ID.
                if (auto* bandObject = property.value.getDynamicObject())
                {
                    // Maps the key to band 0, 1 or 2 by its position in bandPrefixes, or to -1
                    // when none matches.
                    const int band = peq::bandPrefixes[0] == key.toStdString()   ? 0
                                   : peq::bandPrefixes[1] == key.toStdString() ? 1
                                   : peq::bandPrefixes[2] == key.toStdString() ? 2
                                                                               : -1;
                    if (band < 0)
                        return fail(path + ": unknown band " + key);
                    for (const auto& bandValue : bandObject->getProperties())
                        if (! setPlain(params, peq::makeBandParamID(bandValue.name.toString().toStdString(), (unsigned long) band),
                                       bandValue.value))
                            return fail(path + ": bad band value " + key + "." + bandValue.name.toString());
                }
                else if (! setPlain(params, key, property.value))
                    return fail(path + ": bad value " + key);
            }
        }

        // Stores each parameter's normalised 0..1 value under its ID, plus the uid and the last
        // path token as the preset name.
        juce::XmlElement element("OV_Sorvane");
        for (auto& p : params)
            element.setAttribute(p->paramID, (double) p->getValue());
        const auto uid = uidFor(path);
        // Distinct paths can still produce the same MD5, so uids are checked for repeats
        // separately.
        if (uids.contains(uid))
            return fail("repeated uid for " + path);
        uids.add(uid);
        element.setAttribute("uid", uid);
        element.setAttribute("preset_name", tokens[tokens.size() - 1]);

        const auto text = element.toString(juce::XmlElement::TextFormat());
        juce::MemoryBlock bytes(text.toRawUTF8(), text.getNumBytesAsUTF8());
        // The entry is named by the path plus the extension and deflated at level 9; the stream
        // keeps its own copy of the bytes.
        builder.addEntry(new juce::MemoryInputStream(bytes, true), 9, path + ".ovsv_preset", stamp);
    }

    // FileOutputStream appends to an existing file, so the old archive is removed first.
    target.deleteFile();
    juce::FileOutputStream out(target);
    if (out.failedToOpen() || ! builder.writeToStream(out, nullptr))
        return fail("cannot write " + target.getFullPathName());
    out.flush();
    // The exit code is 0 only if flushing left the stream without an error.
    return out.getStatus().wasOk() ? 0 : fail("cannot write " + target.getFullPathName());
}
