// Checks that the JUCE library the whole system links is the expected release and that the
// codecs and back ends the system relies on are compiled in.
#include <JuceHeader.h>
#include <gtest/gtest.h>

TEST(JuceBuild, IsTheExpectedRelease)
{
    EXPECT_EQ(juce::SystemStats::getJUCEVersion(), juce::String("JUCE v7.0.5"));
}

TEST(JuceBuild, PngRoundTripKeepsPixels)
{
    juce::Image img(juce::Image::ARGB, 4, 3, true);
    img.setPixelAt(1, 2, juce::Colour(0xff336699));

    juce::MemoryOutputStream out;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(img, out));
    auto back = juce::ImageFileFormat::loadFrom(out.getData(), out.getDataSize());
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.getPixelAt(1, 2).getARGB(), 0xff336699u);
    EXPECT_EQ(back.getPixelAt(0, 0).getAlpha(), 0);
}

TEST(JuceBuild, LinuxAudioBackEndsAreCompiledIn)
{
    juce::AudioDeviceManager manager;
    juce::StringArray names;
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add(type->getTypeName());
    EXPECT_TRUE(names.contains("ALSA")) << names.joinIntoString(",").toStdString();
    EXPECT_TRUE(names.contains("JACK")) << names.joinIntoString(",").toStdString();
}
