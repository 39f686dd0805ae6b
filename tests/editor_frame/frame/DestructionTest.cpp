/*
 * Checks what happens when the editor goes away after audio has run and while the GPU renderer is
 * active. Open dialogs must end before the processor writes its state, and the analysers must stop
 * after that write. Opening and closing several times must start and stop the analysers once per
 * editor. The processor hooks onWriteState and onStopAnalysers record the order of these calls
 * during editor.reset().
 */
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "editor_frame/status_bar/PluginStatusBar.h"

namespace frametest
{
namespace
{

// The processor runs, so the level measurers have channels and the faders draw their bars on
// the render thread.
class Destruction : public FrameFixture
{
protected:
    // Prepares at 44.1 kHz with 512-sample blocks unless told not to, then processes one block of
    // +0.5 on the left channel and -0.5 on the right.
    void runAudio(bool prepare = true)
    {
        if (prepare)
            processor->prepareToPlay(44100.0, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(0, i, 0.5f), buffer.setSample(1, i, -0.5f);
        processor->processBlock(buffer, midi);
    }
};

// The modal manager calls this with the dialog's result. attachCallback hands the object to the
// manager, which deletes it when done.
struct ResultRecorder : juce::ModalComponentManager::Callback
{
    explicit ResultRecorder(std::vector<int>& r) : results(r) {}
    void modalStateFinished(int result) override { results.push_back(result); }
    std::vector<int>& results;
};

TEST_F(Destruction, DialogsCloseBeforeTheStateIsWrittenAndAnalysersStopLast)
{
    runAudio();
    const auto startsBefore = processor->analyserStarts;
    auto& e = makeEditor(true);
    // Context creation can be slow, so this waits up to 30 seconds.
    ASSERT_TRUE(pumpUntil([&] { return e.getRenderManager().isContextCreated(); }, 30000))
        << "the renderer runs while the editor goes";
    runAudio(false);
    EXPECT_TRUE(pumpUntil([&] { return e.getRenderManager().getNumRegistered() >= 2; }))
        << "the status bar's faders draw their bars on the GPU";
    // Opening the editor starts the analysers exactly once.
    EXPECT_EQ(processor->analyserStarts, startsBefore + 1);

    std::vector<int> results;
    auto* content = new juce::Component();
    content->setSize(200, 100);
    auto dialog = cmn::FullClientDialog::launch(&e, "Question", content, {});
    ASSERT_NE(dialog, nullptr);
    juce::ModalComponentManager::getInstance()->attachCallback(dialog, new ResultRecorder(results));

    // B is the current element and ratio has changed, so the written state must carry the new
    // value in stateB.
    processor->bState = true;
    processor->parameters.getParameter("ratio")->setValueNotifyingHost(0.125f);

    std::vector<std::string> order;
    processor->onWriteState = [&] {
        order.push_back(juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0 ? "write, no dialog"
                                                                                              : "write, dialog open");
    };
    processor->onStopAnalysers = [&] { order.push_back("stop analysers"); };

    editor.reset();
    processor->onWriteState = nullptr;
    processor->onStopAnalysers = nullptr;

    // The dialog is already gone when the state is written, and the analysers stop only after the
    // write.
    EXPECT_EQ(order, (std::vector<std::string> { "write, no dialog", "stop analysers" }));
    EXPECT_NEAR(processor->stateB.getDoubleAttribute("ratio"), 0.125, 1e-6) << "the current (B) element is written";
    EXPECT_EQ(processor->inputAnalyser, nullptr);
    EXPECT_EQ(processor->outputAnalyser, nullptr);

    ASSERT_TRUE(pumpUntil([&] { return ! results.empty(); }));
    // The dismissed dialog reports 0 through the message queue, and its handle reads null
    // afterwards.
    EXPECT_EQ(results, std::vector<int> { 0 });
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(Destruction, OpeningAndClosingRepeatedlyWithTheRendererRunning)
{
    runAudio();
    const auto startsBefore = processor->analyserStarts;
    const auto stopsBefore = processor->analyserStops;
    for (int i = 0; i < 3; ++i)
    {
        auto& e = makeEditor(true);
        ASSERT_TRUE(pumpUntil([&] { return e.getRenderManager().isContextCreated(); }, 30000));
        e.getSidePanel()->showOrHide(true);
        drainMessages(50);
        editor.reset();
        drainMessages();
    }
    // Each of the three editors starts and stops the analysers exactly once.
    EXPECT_EQ(processor->analyserStarts - startsBefore, 3);
    EXPECT_EQ(processor->analyserStops - stopsBefore, 3);
}

} // namespace
} // namespace frametest
