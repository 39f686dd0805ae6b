// The state document: its byte form, round trips, what a load restores, and the documents
// and values it must refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/plugin_core/processor/TestProcessor.h"
#include "tests/support/XmlStructureMutations.h"

namespace
{

using test::TestProcessor;

// Exercises the processor's saved state. getStateInformation writes a four-byte tag, a
// little-endian 32-bit length, that many bytes of UTF-8 XML with a state root, and a trailing zero
// byte, and setStateInformation reads it back. The helpers turn a processor into such a block and
// back, and convert between blocks and XmlElement trees, so a test can edit a document before
// loading it. The tests check the layout, byte-identical round trips, that damaged documents are
// dropped whole, and how stored parameter and editor values are checked, clamped or defaulted.
// handleUpdateNowIfNeeded is called around changes so that pending updates are applied before a
// state is taken or compared.
juce::MemoryBlock stateOf(TestProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

void load(TestProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), (int) block.getSize());
}

// Builds a block from an edited tree with juce::AudioProcessor::copyXmlToBinary; the tests load
// such blocks and expect them to apply.
juce::MemoryBlock documentOf(const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
}

// Moves a processor away from its defaults in every part the document carries.
void modify(TestProcessor& p)
{
    // Pending updates are handled before and after the changes, so that a state taken afterwards
    // includes them.
    p.handleUpdateNowIfNeeded();
    p.setPlain("threshold", -30.0f);
    p.setPlain("mode", 2.0f);
    p.setPlain("out_level", 0.6f);
    p.currentPresetUid = "{11111111-2222-3333-4444-555555555555}";
    p.editorWidth = 1100;
    p.editorHeight = 700;
    p.controlPanelX = 0.25f;
    p.controlPanelY = 0.75f;
    p.controlPanelCollapsed = true;
    // stateA gets a new tag name and an attribute directly, so a round trip must carry the element
    // whole, name included.
    p.stateA.setTagName("ab_state");
    p.stateA.setAttribute("threshold", 0.1);
    p.bState = true;
    p.handleUpdateNowIfNeeded();
}

juce::XmlElement* child(juce::XmlElement& root, const char* name)
{
    return root.getChildByName(name);
}

// Expects a params child to exist; for an unknown id the lookup returns null.
juce::XmlElement* paramChild(juce::XmlElement& root, const juce::String& id)
{
    return child(root, "params")->getChildByAttribute("id", id);
}

TEST(StateDocument, ByteForm)
{
    TestProcessor p;
    const auto block = stateOf(p);
    const auto* bytes = static_cast<const char*>(block.getData());

    // Nine bytes is the fixed overhead: 4 for the tag, 4 for the length, 1 for the terminator. A
    // 300-byte block therefore carries a length of 291.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(juce::String(bytes, 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    // The text runs from offset 8 up to the terminator, and must be a single line with the XML
    // declaration followed by a space and the root.
    const auto text = juce::String::fromUTF8(bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <state>")) << text;
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    auto root = xmlOf(block);
    ASSERT_NE(root, nullptr);
    juce::StringArray children;
    for (auto* c : root->getChildIterator())
        children.add(c->getTagName());
    EXPECT_EQ(children, juce::StringArray({ "params", "otherState", "OV_Sorvane", "OV_Sorvane" }));

    auto* other = child(*root, "otherState");
    juce::StringArray attributes;
    for (int i = 0; i < other->getNumAttributes(); ++i)
        attributes.add(other->getAttributeName(i));
    EXPECT_EQ(attributes, juce::StringArray({ "preset_uid", "wnd.x", "wnd.y", "ctrl.x", "ctrl.y", "ctrl.min", "b_state" }));
    EXPECT_EQ(other->getNumChildElements(), 12); // the editor values are written, never read

    // Plain values in the parameter tree.
    EXPECT_NEAR(paramChild(*root, "threshold")->getDoubleAttribute("value"), -18.0, 1e-6);
}

TEST(StateDocument, RoundTripRestoresEverythingByteForByte)
{
    TestProcessor source;
    modify(source);
    source.saveStateHook = [](juce::XmlElement& e) { e.setAttribute("show.test", 5); };
    const auto document = stateOf(source);

    TestProcessor target;
    int loadedShow = -1;
    // The target gets the same save hook; without it, its re-save would lack show.test and the
    // byte comparisons below would fail.
    target.loadStateHook = [&](juce::XmlElement& e) { loadedShow = e.getIntAttribute("show.test", -1); };
    target.saveStateHook = source.saveStateHook;
    load(target, document);

    EXPECT_FLOAT_EQ(target.getPlain("threshold"), -30.0f);
    EXPECT_FLOAT_EQ(target.getPlain("mode"), 2.0f);
    EXPECT_FLOAT_EQ(target.getPlain("out_level"), 0.6f);
    EXPECT_EQ(target.currentPresetUid, source.currentPresetUid);
    EXPECT_EQ(target.editorWidth, 1100);
    EXPECT_EQ(target.editorHeight, 700);
    EXPECT_FLOAT_EQ(target.controlPanelX, 0.25f);
    EXPECT_FLOAT_EQ(target.controlPanelY, 0.75f);
    EXPECT_TRUE(target.controlPanelCollapsed);
    EXPECT_TRUE(target.bState);
    EXPECT_EQ(loadedShow, 5);
    EXPECT_TRUE(target.stateA.isEquivalentTo(&source.stateA, false));
    EXPECT_EQ(target.stateA.getTagName(), "ab_state");
    EXPECT_TRUE(target.stateB.isEquivalentTo(&source.stateB, false));
    // A load must not leave an undo step behind.
    EXPECT_FALSE(target.undoManager.canUndo());

    EXPECT_EQ(stateOf(target), document);
    // The update that follows the load records into the current element and changes nothing.
    target.handleUpdateNowIfNeeded();
    EXPECT_EQ(stateOf(target), document);
}

// Each damaged document is ignored as a whole; nothing of the processor's state, its undo
// history included, is lost.
TEST(StateDocument, DamagedDocumentsChangeNothing)
{
    TestProcessor donor;
    modify(donor);
    const auto good = stateOf(donor);

    // Each edit works on its own copy of good, so every case starts from the intact document.
    const auto withBytes = [&](std::function<void(juce::MemoryBlock&)> edit) {
        auto copy = good;
        edit(copy);
        return copy;
    };
    // Writes the length least significant byte first at offset 4, the same layout that ByteForm
    // reads.
    const auto setLength = [](juce::MemoryBlock& b, juce::uint32 length) {
        auto* field = static_cast<char*>(b.getData()) + 4;
        for (int i = 0; i < 4; ++i)
            field[i] = (char) ((length >> (8 * i)) & 0xff);
    };
    const auto rooted = [&](const char* name) {
        auto root = xmlOf(good);
        root->setTagName(name);
        return documentOf(*root);
    };
    // Wraps arbitrary text in a well-formed header and terminator, so the failure lies in the text
    // alone.
    const auto rawDocument = [](const juce::String& text) {
        juce::MemoryOutputStream out;
        out.writeInt(0x21324356);
        out.writeInt((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte(0);
        return out.getMemoryBlock();
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock document;
    };
    // Text fills size-9 bytes. So a length of size-7 claims 8 + size-7 = size+1 bytes, one more
    // than the block holds. 0xffffffff is -1 read as signed. "header only" keeps the 8 header
    // bytes with no text. Offset 60 lies past the header, inside the XML text.
    const Case cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock(good.getData(), 8) },
        { "wrong magic", withBytes([](juce::MemoryBlock& b) { b[3] = 'X'; }) },
        { "zero length", withBytes([&](juce::MemoryBlock& b) { setLength(b, 0); }) },
        { "negative length", withBytes([&](juce::MemoryBlock& b) { setLength(b, 0xffffffffu); }) },
        { "length one past the end", withBytes([&](juce::MemoryBlock& b) { setLength(b, (juce::uint32) b.getSize() - 7); }) },
        { "truncated", juce::MemoryBlock(good.getData(), good.getSize() / 2) },
        { "wrong root", rooted("settings") },
        { "not xml", rawDocument("this is not a state") },
        { "malformed UTF-8", withBytes([](juce::MemoryBlock& b) { b[60] = (char) 0xff; }) },
        { "unclosed root", rawDocument("<state><params>") },
        // Would crash the recursive parser with a stack overflow, or stall it for minutes.
        { "30,000 levels", rawDocument("<state>" + sorvane_test::nestedElements(30000) + "</state>") },
        { "200,000 attributes", rawDocument([] {
              juce::MemoryOutputStream text;
              text << "<state><params";
              for (int i = 0; i < 200000; ++i)
                  text << " a" << i << "=\"0\"";
              text << "/></state>";
              return text.toString();
          }()) },
    };

    for (const auto& c : cases)
    {
        // Each case starts from a fresh processor with a non-default parameter, a non-default
        // editor width and an undo step, so a partial apply or a cleared history would show.
        TestProcessor p;
        p.handleUpdateNowIfNeeded();
        p.setPlain("threshold", 5.0f);
        p.editorWidth = 640;
        p.handleUpdateNowIfNeeded();
        p.undoManager.perform(new cmn::PluginProcessor::CopyABStatesAction(p));
        const auto before = stateOf(p);

        p.setStateInformation(c.document.getData(), (int) c.document.getSize());
        // Updates are flushed so that anything a load queued would reach the state compared below.
        p.handleUpdateNowIfNeeded();

        EXPECT_EQ(stateOf(p), before) << c.what;
        EXPECT_TRUE(p.undoManager.canUndo()) << c.what;
        EXPECT_FLOAT_EQ(p.getPlain("threshold"), 5.0f) << c.what;
    }
}

TEST(StateDocument, RootNameIsComparedWithoutCase)
{
    TestProcessor donor;
    modify(donor);
    auto root = xmlOf(stateOf(donor));
    root->setTagName("STATE");

    TestProcessor p;
    load(p, documentOf(*root));
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), -30.0f);
}

// Every stored plain value passes the shared check: not a finite number counts as missing
// (the present value stays), anything else is clamped to the parameter's range.
TEST(StateDocument, StoredValuesAreCheckedBeforeTheParametersSeeThem)
{
    struct Case
    {
        const char* stored;
        float expectedThreshold;
    };
    // Range examples: 25 clamps to 10 and -1e9 to -60. 1e999 overflows to infinity and counts as
    // missing like nan, keeping the 5 set before the load. "abc" parses as 0, which is finite and
    // applies. A removed value gives the default of -18.
    const Case cases[] = {
        { "nan", 5.0f },   { "-nan", 5.0f },  { "inf", 5.0f },  { "-inf", 5.0f }, { "1e999", 5.0f },
        { "25", 10.0f },   { "-1e9", -60.0f }, { "-7", -7.0f },  { "abc", 0.0f },   { nullptr, -18.0f },
    };

    for (const auto& c : cases)
    {
        TestProcessor donor;
        auto root = xmlOf(stateOf(donor));
        auto* threshold = paramChild(*root, "threshold");
        if (c.stored != nullptr)
            threshold->setAttribute("value", c.stored);
        else
            threshold->removeAttribute("value"); // a missing value takes the default
        // out_level gets the same string, or nan when the threshold value is removed, so a second
        // parameter also receives each odd value.
        paramChild(*root, "out_level")->setAttribute("value", c.stored != nullptr ? c.stored : "nan");

        TestProcessor p;
        p.handleUpdateNowIfNeeded();
        p.setPlain("threshold", 5.0f);
        p.setPlain("out_level", 0.5f);
        p.handleUpdateNowIfNeeded();
        load(p, documentOf(*root));
        p.handleUpdateNowIfNeeded();

        const auto label = juce::String(c.stored != nullptr ? c.stored : "(missing)");
        EXPECT_FLOAT_EQ(p.getPlain("threshold"), c.expectedThreshold) << label;
        // Normalised values, not plain ones, must be finite and within 0 to 1.
        for (auto* parameter : p.getParameters())
        {
            EXPECT_TRUE(std::isfinite(parameter->getValue())) << label;
            EXPECT_GE(parameter->getValue(), 0.0f) << label;
            EXPECT_LE(parameter->getValue(), 1.0f) << label;
        }
        for (const auto& entry : p.parameterRamps)
            EXPECT_TRUE(std::isfinite(entry.second.getTarget())) << label << " " << entry.first;

        // A short block at 1000 Hz runs processing on the loaded values; every output sample must
        // be finite.
        p.prepareToPlay(1000.0, 64);
        auto buffer = test::constantBuffer(4, 64, 0.5f);
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i))) << label;
    }
}

TEST(StateDocument, EditorValuesAndTheirDefaults)
{
    struct Case
    {
        const char* what;
        std::function<void(juce::XmlElement&)> edit;
        std::function<void(TestProcessor&)> check;
    };
    // Missing wnd.x gives a width of -1 while the height keeps 700, so the two are read
    // separately. ctrl values clamp to 0 to 1. " yes" with a leading space reads as true. A
    // missing ctrl.min reads as false even though the donor was collapsed.
    const Case cases[] = {
        { "no preset_uid", [](auto& e) { e.removeAttribute("preset_uid"); },
          [](auto& p) { EXPECT_EQ(p.currentPresetUid, ""); } },
        { "no wnd.x", [](auto& e) { e.removeAttribute("wnd.x"); },
          [](auto& p) { EXPECT_EQ(p.editorWidth, -1); EXPECT_EQ(p.editorHeight, 700); } },
        { "no ctrl.x", [](auto& e) { e.removeAttribute("ctrl.x"); },
          [](auto& p) { EXPECT_FLOAT_EQ(p.controlPanelX, 0.6f); EXPECT_FLOAT_EQ(p.controlPanelY, 0.75f); } },
        { "ctrl.x nan", [](auto& e) { e.setAttribute("ctrl.x", "nan"); },
          [](auto& p) { EXPECT_FLOAT_EQ(p.controlPanelX, 0.6f); } },
        { "ctrl out of range", [](auto& e) { e.setAttribute("ctrl.x", 7.0); e.setAttribute("ctrl.y", -2.0); },
          [](auto& p) { EXPECT_FLOAT_EQ(p.controlPanelX, 1.0f); EXPECT_FLOAT_EQ(p.controlPanelY, 0.0f); } },
        { "flags as words", [](auto& e) { e.setAttribute("b_state", " yes"); e.removeAttribute("ctrl.min"); },
          [](auto& p) { EXPECT_TRUE(p.bState); EXPECT_FALSE(p.controlPanelCollapsed); } },
    };

    // The donor is modified once; each case parses a fresh copy, so edits do not accumulate.
    TestProcessor donor;
    modify(donor);
    for (const auto& c : cases)
    {
        auto root = xmlOf(stateOf(donor));
        c.edit(*child(*root, "otherState"));

        TestProcessor p;
        // Set before the load, so the cases that drop or spoil ctrl.x show the value is left as it
        // was.
        p.controlPanelX = 0.6f;
        load(p, documentOf(*root));
        SCOPED_TRACE(c.what);
        c.check(p);
    }
}

TEST(StateDocument, ShortDocumentsApplyAsFarAsTheyGo)
{
    TestProcessor donor;
    modify(donor);
    auto root = xmlOf(stateOf(donor));
    // Removes everything after the first child, leaving only params.
    while (root->getNumChildElements() > 1)
        root->removeChildElement(root->getChildElement(1), true);

    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.editorWidth = 500;
    p.currentPresetUid = "{keep}";
    // These copies are taken before the load, for comparison afterwards.
    const juce::XmlElement stateA(p.stateA), stateB(p.stateB);
    load(p, documentOf(*root));

    EXPECT_FLOAT_EQ(p.getPlain("threshold"), -30.0f);
    // Without the other children, the editor values and preset uid keep what they had, bState
    // stays false, and stateB is untouched.
    EXPECT_EQ(p.editorWidth, 500);
    EXPECT_EQ(p.currentPresetUid, "{keep}");
    EXPECT_FALSE(p.bState);
    EXPECT_TRUE(p.stateB.isEquivalentTo(&stateB, false));
    // The parameters the load changed are recorded into the current element, A.
    p.handleUpdateNowIfNeeded();
    EXPECT_NEAR(p.stateA.getDoubleAttribute("threshold"), p.parameters.getParameter("threshold")->getValue(), 1e-7);
    // Recording parameters into A keeps A's own uid.
    EXPECT_EQ(p.stateA.getStringAttribute("uid"), stateA.getStringAttribute("uid"));
}

TEST(StateElement, ReadAppliesCheckedValuesAndTheUid)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.setPlain("threshold", 5.0f);

    juce::XmlElement element("preset");
    element.setAttribute("in_level", "nan");
    element.setAttribute("out_level", 7.0);
    element.setAttribute("mode", -1.0);
    // An empty uid is set here so the test can show it is ignored.
    element.setAttribute("uid", "");
    const auto uidBefore = p.currentPresetUid;
    p.readStateFromXml(element);

    EXPECT_FLOAT_EQ(p.getPlain("in_level"), 0.7408182f);   // not a number: unchanged
    EXPECT_FLOAT_EQ(p.getPlain("out_level"), 1.0f);        // clamped
    EXPECT_FLOAT_EQ(p.getPlain("mode"), 0.0f);             // clamped
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), 5.0f);        // missing: unchanged
    EXPECT_EQ(p.currentPresetUid, uidBefore);              // empty uid: unchanged

    element.setAttribute("uid", "{new}");
    p.readStateFromXml(element);
    EXPECT_EQ(p.currentPresetUid, "{new}");
}

TEST(StateElement, EqualityComparesEveryParameterAndNothingElse)
{
    TestProcessor p;
    EXPECT_TRUE(p.isStateEqualTo(p.getDefaultState()));

    juce::XmlElement extra(p.getDefaultState());
    extra.setAttribute("preset_name", "Anything");
    extra.setAttribute("uid", "{other}");
    EXPECT_TRUE(p.isStateEqualTo(extra));

    juce::XmlElement nearlyEqual(p.getDefaultState());
    const auto threshold = (float) nearlyEqual.getDoubleAttribute("threshold");
    // One float step above the stored value still counts as equal, so the comparison tolerates at
    // least that difference.
    nearlyEqual.setAttribute("threshold", (double) std::nextafter(threshold, 1.0f));
    EXPECT_TRUE(p.isStateEqualTo(nearlyEqual));

    juce::XmlElement missing(p.getDefaultState());
    // A missing parameter makes the states unequal rather than falling back to a default.
    missing.removeAttribute("mode");
    EXPECT_FALSE(p.isStateEqualTo(missing));

    // 0 differs from the default of -18, so the processor no longer matches its default state.
    p.setPlain("threshold", 0.0f);
    EXPECT_FALSE(p.isStateEqualTo(p.getDefaultState()));
}

} // namespace
