// The check that runs before JUCE's recursive XML parser sees a document from outside.

#include <gtest/gtest.h>

#include "plugin_core/processor/RegularFileReader.h"
#include "plugin_core/processor/XmlDocumentLimits.h"
#include "tests/support/FifoWatchdog.h"

namespace
{

using cmn::XmlDocumentLimits;

// Opens levels elements, puts innermost inside the deepest one and closes them all, so nested(5)
// has depth 5 and nested(4, "<b/>") also reaches depth 5 through the b.
juce::String nested(int levels, const juce::String& innermost = {})
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < levels; ++i)
        text << "<a>";
    text << innermost;
    for (int i = 0; i < levels; ++i)
        text << "</a>";
    return text.toUTF8();
}

// One empty element carrying count attributes named n0 upward, each with the value 1;
// withAttributes(2) gives <p n0="1" n1="1"/>.
juce::String withAttributes(int count)
{
    juce::MemoryOutputStream text;
    text << "<p";
    for (int i = 0; i < count; ++i)
        text << " n" << i << "=\"1\"";
    text << "/>";
    return text.toUTF8();
}

// Depth of the tree JUCE builds: what the check must bound.
int depthOf(const juce::XmlElement& e)
{
    // Counts the element itself, so a leaf has depth 1 and an element with only leaf children has
    // depth 2.
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        deepest = juce::jmax(deepest, depthOf(*child));
    return deepest + 1;
}

TEST(XmlDocumentLimits, DocumentsJuceWritesAreReadAsWritten)
{
    juce::XmlElement root("PRESET");
    // Markup characters, both quote kinds, a newline, a tab and non-ASCII text force toString to
    // escape; the check must accept what JUCE itself writes.
    root.setAttribute("name", juce::String::fromUTF8("Odd <\"names\"> & 'quotes'\n\ttab \xc3\xa9\xe2\x82\xac"));
    root.setAttribute("threshold", 0.25);
    auto* child = root.createNewChildElement("otherState");
    child->addTextElement("text & <markup> ]]>");
    child->createNewChildElement("deep")->setAttribute("x", "\x01\x1f");

    const auto text = root.toString();
    ASSERT_TRUE(cmn::checkXmlDocumentLimits(text).wasOk()) << cmn::checkXmlDocumentLimits(text).getErrorMessage();
    const auto parsed = cmn::parseXmlWithinLimits(text);
    ASSERT_NE(parsed, nullptr);
    // Comparing the text written again with the original shows the check and the parse changed
    // nothing.
    EXPECT_EQ(parsed->toString(), text);

    // Header, comments, processing instructions, CDATA and character references, as a user
    // editing a preset by hand may write them.
    const juce::String edited = "<?xml version=\"1.0\"?>\n<!-- mine -->\n<?pi x?>"
                                "<r a = 'x&#x41;&#66;&AMP;' <!-- c --> b=\"&lt;&gt;&quot;&apos;\">"
                                "<![CDATA[<not><an><element>]]><e/><!-- <x> --></r> trailing <<<";
    ASSERT_TRUE(cmn::checkXmlDocumentLimits(edited).wasOk()) << cmn::checkXmlDocumentLimits(edited).getErrorMessage();
    const auto e = cmn::parseXmlWithinLimits(edited);
    ASSERT_NE(e, nullptr);
    // The parser resolves the hexadecimal and decimal character references and the entity written
    // as &AMP;, giving x, A, B and & in turn.
    EXPECT_EQ(e->getStringAttribute("a"), "xAB&");
    EXPECT_EQ(e->getStringAttribute("b"), "<>\"'");
    // Only r and its child e are elements: the CDATA section and the comments add no depth.
    EXPECT_EQ(depthOf(*e), 2);
}

TEST(XmlDocumentLimits, BoundsHoldExactly)
{
    // The three bounds as the cases below exercise them: 4096 characters of text, a depth of 5 and
    // 3 attributes.
    const XmlDocumentLimits limits { 4096, 5, 3 };
    EXPECT_TRUE(cmn::checkXmlDocumentLimits(nested(5), limits).wasOk());
    EXPECT_FALSE(cmn::checkXmlDocumentLimits(nested(6), limits).wasOk());
    EXPECT_TRUE(cmn::checkXmlDocumentLimits(nested(4, "<b/>"), limits).wasOk());
    // The b now sits inside five a elements, at depth 6, one over the bound.
    EXPECT_FALSE(cmn::checkXmlDocumentLimits(nested(5, "<b/>"), limits).wasOk());
    // Siblings do not add depth.
    EXPECT_TRUE(cmn::checkXmlDocumentLimits("<a>" + nested(4) + nested(4) + "<b/><b/></a>", limits).wasOk());

    // Three attributes fit; a fourth is one too many.
    EXPECT_TRUE(cmn::checkXmlDocumentLimits(withAttributes(3), limits).wasOk());
    EXPECT_FALSE(cmn::checkXmlDocumentLimits(withAttributes(4), limits).wasOk());
    // No element has more than two attributes, yet the document holds four, so the attribute bound
    // counts over the whole document, not per element.
    EXPECT_FALSE(cmn::checkXmlDocumentLimits("<a x='1'><b y='1'/><c z='1' w='1'/></a>", limits).wasOk());

    // "<a>" and "</a>" take 7 characters, so padded is exactly 4096 long; one more space goes
    // over.
    const auto padded = "<a>" + juce::String::repeatedString(" ", 4096 - 7) + "</a>";
    EXPECT_TRUE(cmn::checkXmlDocumentLimits(padded, limits).wasOk());
    EXPECT_FALSE(cmn::checkXmlDocumentLimits(padded + " ", limits).wasOk());
}

TEST(XmlDocumentLimits, RefusesWhatCouldCrashOrMisleadTheParser)
{
    // Default limits, so each case below is refused for its form rather than its size.
    const XmlDocumentLimits limits;
    const std::pair<const char*, juce::String> cases[] = {
        { "30,000 levels", nested(30000) },
        { "200,000 attributes", withAttributes(200000) },
        { "document type", "<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>" },
        { "system document type", "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"/etc/hostname\"><r/>" },
        { "unknown entity", "<r>&e;</r>" },
        { "entity in a value", "<r a=\"&e;\"/>" },
        // Character references the parser reads past their end: its view of the quotes would
        // no longer match the check's.
        { "empty hex reference", "<r a=\"&#x\" b=\"><a><a>\"/>" },
        { "decimal reference into a quote", "<r a=\"&#1\" b=\"/>" },
        { "long reference", "<r>&#x000000041;</r>" },
        { "zero reference", "<r>&#0;</r>" },
        { "surrogate reference", "<r>&#xd800;</r>" },
        { "unquoted value", "<r a=1/>" },
        { "value missing", "<r a/>" },
        { "unclosed value", "<r a=\"1/>" },
        { "unclosed element", "<r><a></a>" },
        { "unclosed comment", "<r><!-- </r>" },
        { "unclosed CDATA", "<r><![CDATA[ </r>" },
        { "no name", "< r/>" },
        { "text before root", "x<r/>" },
        { "empty", "" },
        { "byte-order mark inside a text", juce::String::fromUTF8("\xef\xbb\xbf<r/>") },
    };
    // Each case names itself in the failure message, so a case that slips through is identified.
    for (const auto& [what, text] : cases)
        EXPECT_FALSE(cmn::checkXmlDocumentLimits(text, limits).wasOk()) << what;

    // The parse refuses rather than recursing 30,000 times.
    EXPECT_EQ(cmn::parseXmlWithinLimits(nested(30000)), nullptr);

    // Malformed UTF-8 and a zero byte that ends the text early, as raw bytes.
    const char overlong[] = "<r a=\"\xc0\xbc\"/>";
    // The length is passed explicitly and leaves out only the array's terminating zero, so the
    // check sees every byte, an embedded zero included.
    EXPECT_FALSE(cmn::checkXmlDocumentLimits(overlong, sizeof(overlong) - 1).wasOk());
    const char truncated[] = "<r a=\"\xe2\x82\"/>";
    EXPECT_FALSE(cmn::checkXmlDocumentLimits(truncated, sizeof(truncated) - 1).wasOk());
    const char early[] = "<r>\0</r>";
    // A zero before the root element closes ends the text with the element still open, so it is
    // refused.
    EXPECT_FALSE(cmn::checkXmlDocumentLimits(early, sizeof(early) - 1).wasOk());
    const char complete[] = "<r/>\0garbage";
    // A zero after a complete root ends the text there, and the bytes after it are never judged.
    EXPECT_TRUE(cmn::checkXmlDocumentLimits(complete, sizeof(complete) - 1).wasOk());
}

// Random trees written by JUCE: every one within the limits is accepted and comes back from
// the parser unchanged; every deeper one is refused.
TEST(XmlDocumentLimits, RandomTreesAgreeWithTheParser)
{
    // A fixed seed makes the 300 trees the same on every run.
    juce::Random rng(2112);
    // The size bound is far above what these trees reach; and a tree within depth 6 has at most 1
    // + 2 + 4 + 8 + 16 + 32 = 63 elements with up to 3 attributes each, 189 in all, under 200, so
    // depth alone decides acceptance.
    const XmlDocumentLimits limits { 1 << 20, 6, 200 };
    // Each value needs escaping or encoding when written, so the round trip also tests that the
    // check follows the quoting.
    const juce::String values[] = { "", "a&b", "<x>", "\"'", juce::String::fromUTF8("\xc3\xa9"), "]]>", "&#65;", "\n" };

    std::function<void(juce::XmlElement&, int)> grow = [&](juce::XmlElement& e, int depth) {
        // Zero to three attributes per element, keys k0 to k2, values drawn from the list above.
        for (int a = rng.nextInt(4); --a >= 0;)
            e.setAttribute("k" + juce::String(a), values[rng.nextInt((int) std::size(values))]);
        // Children stop being added at depth 8, so trees can reach two levels past the depth bound
        // of 6.
        if (depth < 8)
            for (int c = rng.nextInt(3); --c >= 0;)
                grow(*e.createNewChildElement("n" + juce::String(depth)), depth + 1);
    };

    int accepted = 0, refused = 0;
    for (int round = 0; round < 300; ++round)
    {
        juce::XmlElement root("root");
        grow(root, 1);
        const auto text = root.toString();
        const auto ok = cmn::checkXmlDocumentLimits(text, limits).wasOk();
        // The check must agree with the depth of the tree actually built, in both directions.
        EXPECT_EQ(ok, depthOf(root) <= limits.maxDepth) << text;
        if (ok)
        {
            ++accepted;
            const auto parsed = cmn::parseXmlWithinLimits(text, limits);
            ASSERT_NE(parsed, nullptr) << text;
            // Passing false keeps attribute order significant, so the parsed tree must match the
            // built one in order as well.
            EXPECT_TRUE(parsed->isEquivalentTo(&root, false)) << text;
        }
        else
        {
            ++refused;
        }
    }
    // Both counts above zero prove the seed produced trees on each side of the bound.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST(XmlDocumentLimits, FilesAreReadBoundedOnce)
{
    // The temporary file does not exist until written, which the first two checks rely on.
    juce::TemporaryFile temp(".xml");
    const auto& file = temp.getFile();
    // A small bound of 64 bytes, depth 4 and 8 attributes, so short files reach each limit.
    const XmlDocumentLimits limits { 64, 4, 8 };

    EXPECT_FALSE(cmn::checkXmlFileLimits(file, limits).wasOk()); // not there
    EXPECT_EQ(cmn::parseXmlFileWithinLimits(file, limits), nullptr);

    // A byte-order mark at the start of a file is accepted, unlike one inside a text in the
    // previous test.
    ASSERT_TRUE(file.replaceWithData("\xef\xbb\xbf<r a=\"1\"/>", 14));
    EXPECT_TRUE(cmn::checkXmlFileLimits(file, limits).wasOk());
    const auto parsed = cmn::parseXmlFileWithinLimits(file, limits);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getIntAttribute("a"), 1);

    // 3 + 58 + 4 makes 65 bytes, one over the 64-byte bound; the size check confirms nothing was
    // added when writing.
    ASSERT_TRUE(file.replaceWithText("<r>" + juce::String::repeatedString(" ", 58) + "</r>"));
    EXPECT_EQ(file.getSize(), 65);
    EXPECT_FALSE(cmn::checkXmlFileLimits(file, limits).wasOk());
    EXPECT_EQ(cmn::parseXmlFileWithinLimits(file, limits), nullptr);

    // Depth 5 against a bound of 4.
    ASSERT_TRUE(file.replaceWithText(nested(5)));
    EXPECT_FALSE(cmn::checkXmlFileLimits(file, limits).wasOk());

    // A UTF-16 file is converted and then checked like any other.
    juce::MemoryOutputStream utf16;
    // The two marker bytes come first, then each character of the text as a 16-bit value.
    utf16.writeByte((char) 0xff);
    utf16.writeByte((char) 0xfe);
    for (auto c : juce::String("<r b=\"2\"/>"))
        utf16.writeShort((short) c);
    ASSERT_TRUE(file.replaceWithData(utf16.getData(), utf16.getDataSize()));
    const auto wide = cmn::parseXmlFileWithinLimits(file, limits);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getIntAttribute("b"), 2);
}

// Only regular files are read, a symbolic link to one included; nothing else is opened in a
// way that could wait (a pipe blocks an ordinary open until a writer comes).
TEST(XmlDocumentLimits, OnlyRegularFilesAreRead)
{
    // The temporary file only supplies a unique name; a directory is created at that path.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto regular = folder.getChildFile("regular.xml");
    ASSERT_TRUE(regular.replaceWithText("<r a=\"1\"/>"));
    const auto link = folder.getChildFile("link.xml");
    // A link to the regular file must be followed and read like the file itself.
    ASSERT_EQ(::symlink(regular.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto device = folder.getChildFile("device.xml");
    // A link whose name ends in .xml but which leads to a device must still be refused.
    ASSERT_EQ(::symlink("/dev/zero", device.getFullPathName().toRawUTF8()), 0);
    sorvane_test::FifoWatchdog pipe(folder.getChildFile("pipe.xml"));
    ASSERT_TRUE(pipe.wasMade());

    for (const auto& file : { regular, link })
    {
        EXPECT_TRUE(cmn::isRegularFile(file)) << file.getFileName();
        const auto parsed = cmn::parseXmlFileWithinLimits(file);
        ASSERT_NE(parsed, nullptr) << file.getFileName();
        EXPECT_EQ(parsed->getIntAttribute("a"), 1);
    }
    // A device, a pipe and a directory are each refused with the same message, by both the parse
    // and the check.
    for (const auto& file : { device, folder.getChildFile("pipe.xml"), folder })
    {
        EXPECT_FALSE(cmn::isRegularFile(file)) << file.getFileName();
        juce::String problem;
        // Default limits through {}, with problem receiving the reason the parse gave up.
        EXPECT_EQ(cmn::parseXmlFileWithinLimits(file, {}, &problem), nullptr) << file.getFileName();
        EXPECT_EQ(problem, "it is not a regular file") << file.getFileName();
        EXPECT_EQ(cmn::checkXmlFileLimits(file).getErrorMessage(), "it is not a regular file") << file.getFileName();
    }
    // The watchdog reports afterwards whether any read above got stuck on the pipe.
    EXPECT_FALSE(pipe.rescued()) << "a read waited on a pipe";
    folder.deleteRecursively();
}

} // namespace
