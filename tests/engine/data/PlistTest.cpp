/*
 * Takes plist XML through PlistReader into a PlistValue tree, and from there into a SpriteSheet or
 * back to text through PlistWriter, often reading the result once more to compare. Input that must
 * be refused is checked in two ways: the result is null or false, and a LogCapture opened just
 * before the call has gathered one Error line. Files live in a folder that the fixture makes
 * before a test and removes after it. FaultFileSystem makes single steps of a file write fail, to
 * show what is left on disk.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/SpriteSheet.h"
#include "tests/engine/data/LogCapture.h"
#include "tests/engine/fs/FaultFileSystem.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The folder name holds the name of the running test, so tests of this fixture do not meet in one
// folder even when they run side by side. create_directories() accepts a folder that is already
// there, for instance one left by a run that was stopped.
class PlistTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("plist_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The first frame gives all its fields and mixes <integer> with <real>, so both must be accepted
// for a size. The second has the four rectangle fields alone and relies on defaults for the rest.
// Its name contains slashes, which are part of the key and not a path to walk.
const char* kSheetXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>star_04.png</key>
        <dict>
            <key>x</key><integer>2</integer>
            <key>y</key><integer>4</integer>
            <key>w</key><integer>30</integer>
            <key>h</key><real>28.5</real>
            <key>offsetX</key><real>-1</real>
            <key>offsetY</key><integer>2</integer>
            <key>originalWidth</key><integer>32</integer>
            <key>originalHeight</key><integer>32</integer>
        </dict>
        <key>furniture/furniture_1_2_3.png</key>
        <dict>
            <key>x</key><integer>40</integer>
            <key>y</key><integer>0</integer>
            <key>w</key><integer>16</integer>
            <key>h</key><integer>8</integer>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>textureFileName</key><string>ui/preload.png</string>
        <key>premultiplied</key><false/>
    </dict>
</dict>
</plist>
)";

TEST_F(PlistTest, ParsesValueTreeInDocumentOrder) {
    auto root = PlistReader::parse(R"(<plist version="1.0"><dict>
        <key>b</key><array><integer>-3</integer><real>1.25</real><true/><string>a &amp; b</string><string/></array>
        <key>a</key><dict/>
        <key>b</key><integer>9</integer>
    </dict></plist>)");
    // ASSERT leaves the test at once when root is null, where EXPECT would go on and dereference
    // it. The same holds for the other pointer checks below.
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->isDict());
    ASSERT_EQ(root->size(), 2u); // the repeated "b" replaced the first, in its place
    EXPECT_EQ(root->entries()[0].key, "b");
    EXPECT_EQ(root->entries()[1].key, "a");
    EXPECT_EQ(root->find("b")->intValue(), 9);
    EXPECT_EQ(root->find("a")->size(), 0u);
    EXPECT_EQ(root->find("missing"), nullptr);

    // The array under the first "b" was replaced by the 9, so the same elements are read again
    // here as a document of their own.
    auto arr = PlistReader::parse(R"(<plist><array><integer> -3 </integer><real>1.25</real><true/>
        <string>a &amp; b</string><string/></array></plist>)");
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->size(), 5u);
    // The blanks around -3 are dropped before the number is read; in a string they would be kept.
    EXPECT_EQ(arr->at(0)->intValue(), -3);
    EXPECT_DOUBLE_EQ(arr->at(1)->realValue(), 1.25);
    // A real can be asked for as an integer: 1.25 loses its fraction and gives 1.
    EXPECT_EQ(arr->at(1)->intValue(), 1);
    EXPECT_TRUE(arr->at(2)->boolValue());
    EXPECT_EQ(arr->at(3)->stringValue(), "a & b");
    EXPECT_EQ(arr->at(4)->stringValue(), "");
    // An index equal to the size gives null, not an error, and the loops that walk down a tree
    // lean on this.
    EXPECT_EQ(arr->at(5), nullptr);
}

TEST_F(PlistTest, MalformedInputIsNullWithOneLogLine) {
    const char* bad[] = {
        "",
        "<plist><dict><key>a</key>",                            // unclosed
        "<plist></plist>",                                      // no value
        "<plist><dict><key>a</key></dict></plist>",             // key without value
        "<plist><dict><string>x</string></dict></plist>",       // value without key
        "<plist><array><integer>12x</integer></array></plist>", // bad number
        "<plist><array><real></real></array></plist>",          // empty number
        "<plist><array><integer>1e3</integer></array></plist>", // an integer written as a real
        "<plist><array><vector/></array></plist>",              // unsupported element
    };
    for (const char* xml : bad) {
        // A new capture for each input starts the count at zero, so a second line from one input
        // cannot make up for a silent other.
        LogCapture log;
        EXPECT_EQ(PlistReader::parse(xml), nullptr) << xml;
        EXPECT_EQ(log.errors.size(), 1u) << xml;
    }
    LogCapture log;
    EXPECT_EQ(PlistReader::readFile(path("absent.plist")), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

// Outside XML that is not well-formed, or that declares entities, is refused whole with one log line: nothing
// is expanded (a billion laughs stays a few hundred bytes) and nothing named by the document is fetched.
TEST_F(PlistTest, HostileOrMalformedXmlIsRefusedWithOneLogLine) {
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY l0 \"ha\">";
    // Each entity from l1 to l9 names the one before it ten times, so expanding &l9; would give
    // 10^9 copies of "ha", which is 2,000,000,000 bytes.
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><plist><string>&l9;</string></plist>";
    // The <plist> counts as the first level, which is why the loops start at 1: nested(98) holds
    // 97 arrays and nested(99) holds 98. The innermost array is empty.
    const auto nested = [](int depth) {
        std::string xml = "<plist>";
        for (int i = 1; i < depth; ++i)
            xml += "<array>";
        for (int i = 1; i < depth; ++i)
            xml += "</array>";
        return xml + "</plist>";
    };
    struct Case {
        const char* why;
        std::string xml;
    } const cases[] = {
        {"billion laughs", laughs},
        {"an external entity", "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                               "<plist><string>&e;</string></plist>"},
        {"an external parameter entity",
         "<!DOCTYPE plist [<!ENTITY % p SYSTEM \"file:///etc/hostname\"> %p;]><plist><true/></plist>"},
        {"an unused entity declaration", "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><true/></plist>"},
        {"an undeclared entity", "<plist><string>&e;</string></plist>"},
        {"an undeclared entity under an external DTD",
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
         "<plist><string>&e;</string></plist>"},
        {"a bare ampersand", "<plist><string>a & b</string></plist>"},
        {"a second root", "<plist><true/></plist><plist><true/></plist>"},
        {"a mismatched end tag", "<plist><array><true/></dict></plist>"},
        {"a byte that is not UTF-8", "<plist><string>\xff</string></plist>"},
        {"elements nested 99 deep", nested(99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LogCapture log;
        EXPECT_EQ(PlistReader::parse(c.xml), nullptr);
        EXPECT_EQ(log.errors.size(), 1u);
    }
    // The depth limit is tested from both sides: 99 levels are refused in the cases above, and 98
    // must still read.
    auto deepest = PlistReader::parse(nested(98));
    ASSERT_TRUE(deepest);
    int arrays = 0;
    // Steps into the first element each time; the innermost array has none, so at(0) gives null
    // and ends the loop.
    for (const PlistValue* v = deepest.get(); v && v->isArray(); v = v->at(0))
        ++arrays;
    EXPECT_EQ(arrays, 97); // under the <plist>
}

// The text of a string, key or number is all the character data written in it, however the parser hands it
// over: entities decoded, CDATA and text around comments and elements joined (an element inside is not
// read), blanks kept, line ends made "\n".
TEST_F(PlistTest, ElementTextReadsWhole) {
    const std::string longText(40000, 'q');
    // In the first case &#65; and &#x42; are A and B in decimal and hex, and &#xe9; becomes the
    // two UTF-8 bytes c3 a9. In the line end case \r\n counts as one line end and a lone \r as
    // another, so both turn into a single \n.
    struct Case {
        const char* why;
        std::string written;
        std::string read;
    } const cases[] = {
        {"predefined entities and character references", "&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#xe9;",
         "<>&\"'AB\xc3\xa9"},
        {"CDATA", "a<![CDATA[<b> & c]]>d", "a<b> & cd"},
        {"a comment inside", "a<!-- no -->b", "ab"},
        {"an element inside, of an undeclared namespace", "a<n:b>not read</n:b>b", "ab"},
        {"blanks only", "  \t ", "  \t "},
        {"line ends", "a\r\nb\rc\n", "a\nb\nc\n"},
        {"text longer than any buffer", longText, longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The same text is written as key and as string, since both must be gathered by the same
        // rules.
        auto root = PlistReader::parse("<plist><dict><key>" + c.written + "</key><string>" + c.written +
                                       "</string></dict></plist>");
        ASSERT_TRUE(root);
        ASSERT_EQ(root->size(), 1u);
        EXPECT_EQ(root->entries()[0].key, c.read);
        EXPECT_EQ(root->entries()[0].value.stringValue(), c.read);
    }
    // A declared encoding is not applied: the bytes are read as UTF-8, as they are written.
    auto latin = PlistReader::parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xc3\xa9</string>"
                                    "</plist>");
    ASSERT_TRUE(latin);
    // Had the declared Latin-1 been applied, the two bytes would count as two characters and come
    // out as four bytes of UTF-8.
    EXPECT_EQ(latin->stringValue(), "\xc3\xa9");
}

// A DOCTYPE naming an external DTD is read past, the DTD never opened (here it would not parse).
TEST_F(PlistTest, ExternalDtdIsNotRead) {
    {
        // The inner block closes the stream, so the broken DTD is on disk before the parse that
        // must not open it.
        std::ofstream dtd(path("bad.dtd"));
        dtd << "<!ENTITY broken";
    }
    LogCapture log;
    auto root =
        PlistReader::parse("<!DOCTYPE plist SYSTEM \"" + path("bad.dtd") + "\"><plist><integer>7</integer></plist>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->intValue(), 7);
    EXPECT_TRUE(log.errors.empty());
}

// A file is read in pieces: one of any length around a piece's size reads whole, and one cut short does not.
TEST_F(PlistTest, ReadFileOfEveryLengthAroundItsPieces) {
    const std::string head = "<plist><dict><key>k</key><string>";
    const std::string tail = "</string></dict></plist>";
    // The sizes lie one below, at and one above 16384 and 32768, then at and one above 65536 and
    // 262144. An error in joining pieces would show as a lost or doubled byte at one of these
    // edges.
    for (std::size_t size : {16383, 16384, 16385, 32767, 32768, 32769, 65536, 65537, 262144, 262145}) {
        SCOPED_TRACE(size);
        // The filler makes up what head and tail leave, so the whole file has exactly the wanted
        // size: 16384 - 33 - 24 gives 16327 letters.
        const std::string text(size - head.size() - tail.size(), 'v');
        {
            // Binary mode keeps the bytes as written, so the size check below holds on platforms
            // that translate line ends too.
            std::ofstream out(path("sized.plist"), std::ios::binary);
            out << head << text << tail;
        }
        ASSERT_EQ(fs::file_size(path("sized.plist")), size);
        auto root = PlistReader::readFile(path("sized.plist"));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->find("k")->stringValue(), text);

        // Half of the 24-byte tail goes, so the file now stops inside </dict>. The long string is
        // complete, and the reader has to notice the missing end tags rather than return what it
        // has so far.
        fs::resize_file(path("sized.plist"), size - tail.size() / 2);
        LogCapture log;
        EXPECT_EQ(PlistReader::readFile(path("sized.plist")), nullptr);
        EXPECT_EQ(log.errors.size(), 1u);
    }
}

// Large dictionaries look keys up through an index: every key is found, a repeated key replaces the value
// in its first place, and a copy keeps its own working index. The second of two alike dictionaries is read
// into room made ahead for it.
TEST_F(PlistTest, LargeDictionaryFindsEveryKeyInDocumentOrder) {
    std::string dict = "<dict>";
    for (int i = 0; i < 300; ++i)
        dict += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    // The repeated k7 and k250 give new values but no new entries, and the empty key is an entry
    // like the others: 300 + 1 makes 301.
    dict += "<key>k7</key><integer>-7</integer><key>k250</key><integer>-250</integer><key></key><true/>";
    dict += "</dict>";
    auto both = PlistReader::parse("<plist><array>" + dict + dict + "</array></plist>");
    ASSERT_TRUE(both);
    ASSERT_EQ(both->size(), 2u);
    for (const PlistValue& read : both->elements()) {
        ASSERT_EQ(read.size(), 301u);
        // Entry i must be "k" followed by i even at 7 and 250, where a repeat that was moved to
        // the end would shift all the keys after it.
        for (int i = 0; i < 300; ++i) {
            const std::string key = "k" + std::to_string(i);
            ASSERT_EQ(read.entries()[size_t(i)].key, key);
            const PlistValue* v = read.find(key);
            ASSERT_TRUE(v) << key;
            EXPECT_EQ(v->intValue(), i == 7 || i == 250 ? -i : i) << key;
        }
        EXPECT_TRUE(read.find("")->boolValue());
        EXPECT_EQ(read.entries().back().key, "");
        // "k300" is one past the last key and "k" is the shared start of the keys, so a lookup
        // that matched by prefix would fail here.
        EXPECT_EQ(read.find("k300"), nullptr);
        EXPECT_EQ(read.find("k"), nullptr);
    }
    auto root = PlistReader::parse("<plist>" + dict + "</plist>");
    ASSERT_TRUE(root);

    // The index of the copy must lead to the copy's own entries. Replacing k3, then growing by 700
    // keys, would expose an index still tied to the original.
    PlistValue copy = *root;
    copy.set("k3", PlistValue::string("three"));
    for (int i = 300; i < 1000; ++i)
        copy.set("k" + std::to_string(i), PlistValue::integer(i));
    // 301 entries plus k300 to k999 make 1001; setting k3 replaced a value and added none.
    EXPECT_EQ(copy.size(), 1001u);
    EXPECT_EQ(copy.find("k3")->stringValue(), "three");
    EXPECT_EQ(copy.entries()[3].key, "k3");
    EXPECT_EQ(copy.find("k999")->intValue(), 999);
    EXPECT_EQ(copy.find("k250")->intValue(), -250);
    EXPECT_EQ(root->find("k3")->intValue(), 3);
    EXPECT_EQ(root->find("k999"), nullptr);
}

// Room is made in a dictionary for as many entries as its last sibling held; a sibling that ends up smaller
// or larger, with repeated keys, still finds every key it holds and nothing it does not.
TEST_F(PlistTest, DictionariesAfterSiblingsOfOtherSizesFindTheirKeys) {
    // The last key repeats the first with the value -1, so a dictionary made for count keys ends
    // with count entries and -1 in its first place. For a count of 1 that single entry is the
    // repeated one.
    const auto dict = [](int count, const std::string& prefix) {
        std::string xml = "<dict>";
        for (int i = 0; i < count; ++i)
            xml += "<key>" + prefix + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
        return xml + "<key>" + prefix + "0</key><integer>-1</integer></dict>";
    };
    // The order gives both falls and rises: 3 after 40 leaves much room unused, 20 after 3 has to
    // outgrow it, and 16 after 17 differs by one.
    const int sizes[] = {40, 3, 20, 64, 17, 16, 1, 100};
    std::string xml = "<plist><array>";
    // The size is part of the prefix, which makes the keys of one dictionary differ from those of
    // its siblings. A key found in the wrong one can then only be left over from another.
    for (int size : sizes)
        xml += dict(size, "k" + std::to_string(size) + "_");
    auto root = PlistReader::parse(xml + "</array></plist>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->size(), std::size(sizes));
    for (std::size_t d = 0; d < std::size(sizes); ++d) {
        SCOPED_TRACE(sizes[d]);
        const PlistValue& read = root->elements()[d];
        const std::string prefix = "k" + std::to_string(sizes[d]) + "_";
        ASSERT_EQ(read.size(), std::size_t(sizes[d]));
        for (int i = 0; i < sizes[d]; ++i) {
            const PlistValue* v = read.find(prefix + std::to_string(i));
            ASSERT_TRUE(v) << i;
            EXPECT_EQ(v->intValue(), i == 0 ? -1 : i);
            EXPECT_EQ(read.entries()[std::size_t(i)].key, prefix + std::to_string(i));
        }
        EXPECT_EQ(read.find(prefix + std::to_string(sizes[d])), nullptr);
        // k40_1 belongs to the first dictionary, at index 1, and there find() must return the
        // address of the stored value itself. In the later ones it must be absent, though their
        // room was made after siblings that came before.
        EXPECT_EQ(read.find("k40_1"), d == 0 ? &read.entries()[1].value : nullptr);
    }
}

// A copy holds its own tree, of every kind of value: changing it leaves the original as it was.
TEST_F(PlistTest, CopiesHoldTheirOwnTree) {
    auto root = PlistReader::parse("<plist><dict><key>s</key><string>text</string><key>e</key><string/>"
                                   "<key>a</key><array><integer>1</integer><real>2.5</real><false/><data>AA==</data>"
                                   "<dict><key>in</key><string>deep</string></dict></array></dict></plist>");
    ASSERT_TRUE(root);
    PlistValue copy = *root;
    // Taken before anything changes, this text is what the original is compared with at the end;
    // comparing whole texts covers each value in the tree.
    const std::string written = PlistWriter::write(*root);
    EXPECT_EQ(PlistWriter::write(copy), written);

    copy.set("s", PlistValue::string("changed"));
    // set() returns a reference to the value now stored in copy, so the push below grows that
    // array to 6 elements while the one in root keeps 5. The reference must not be used once copy
    // is assigned again.
    PlistValue& array = copy.set("a", PlistValue(*root->find("a")));
    array.push(PlistValue::integer(7));
    PlistValue assigned = PlistValue::integer(3);
    // The target already holds a value of another kind, so assignment has to replace an integer
    // with a whole tree.
    assigned = copy;
    // Dropping the tree of copy comes after the assignment on purpose: had assigned shared any
    // part of it, the checks below would fail.
    copy = PlistValue::array();
    EXPECT_EQ(PlistWriter::write(*root), written);
    EXPECT_EQ(root->find("a")->size(), 5u);
    EXPECT_EQ(assigned.find("s")->stringValue(), "changed");
    EXPECT_EQ(assigned.find("a")->size(), 6u);
    EXPECT_EQ(assigned.find("a")->at(3)->unreadableText(), "AA==");
    EXPECT_EQ(assigned.find("a")->at(4)->find("in")->stringValue(), "deep");
    EXPECT_TRUE(copy.isArray());
    EXPECT_EQ(copy.size(), 0u);
}

// The log line of XML that does not parse names the line where it broke.
TEST_F(PlistTest, MalformedXmlIsLoggedWithItsLine) {
    const char* xml = "<plist>\n<array>\n<true/>\n<string>a & b</string>\n</array>\n</plist>";
    LogCapture log;
    EXPECT_EQ(PlistReader::parse(xml), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("line 4: "), std::string::npos) << log.errors[0];
}

// A file that opens but cannot be read (a folder) is refused with one log line.
TEST_F(PlistTest, UnreadableFileIsNullWithOneLogLine) {
    LogCapture log;
    EXPECT_EQ(PlistReader::readFile(dir_.string()), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    // Empty text is also refused with one line, so the count alone could not tell a failed read
    // from a file taken to be empty. The message settles it.
    EXPECT_NE(log.errors[0].find("cannot read plist file"), std::string::npos) << log.errors[0];
}

// <data>, <date> and numbers beyond their type's range are standard plist: the read keeps them in place as
// unreadable values, and the writer puts them back as they were.
TEST_F(PlistTest, UnreadableElementsKeptInPlaceAndWrittenBack) {
    // What is kept depends on the element: <data> keeps its blanks and line ends, while a number
    // loses the blanks around it but keeps its sign and digits. 9223372036854775808 is one more
    // than a signed 64-bit integer can hold, and 1e999 and -2e308 lie outside the range of a
    // double.
    struct Case {
        const char* element;
        const char* written;
        PlistValue::Element kept;
        const char* text;
    } const cases[] = {
        {"data", "\n  AAEC/w==\n", PlistValue::Element::Data, "\n  AAEC/w==\n"},
        {"date", "2024-02-29T12:00:00Z", PlistValue::Element::Date, "2024-02-29T12:00:00Z"},
        {"data", "", PlistValue::Element::Data, ""},
        {"integer", " 9223372036854775808 ", PlistValue::Element::Integer, "9223372036854775808"},
        {"integer", "-99999999999999999999", PlistValue::Element::Integer, "-99999999999999999999"},
        {"integer", "+9223372036854775808", PlistValue::Element::Integer, "+9223372036854775808"},
        {"real", "1e999", PlistValue::Element::Real, "1e999"},
        {"real", "-2e308", PlistValue::Element::Real, "-2e308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.written);
        // The odd element sits between two plain integers, so finding 2 under "b" later shows that
        // reading went on correctly after it.
        const std::string xml = std::string("<plist><dict><key>a</key><integer>1</integer><key>odd</key><") +
                                c.element + ">" + c.written + "</" + c.element +
                                "><key>b</key><integer>2</integer></dict></plist>";
        LogCapture log;
        auto root = PlistReader::parse(xml);
        ASSERT_TRUE(root);
        // Unlike a number such as 12x, which makes the reader refuse the document, an out-of-range
        // one is no error at this stage.
        EXPECT_TRUE(log.errors.empty());
        ASSERT_EQ(root->size(), 3u);
        const PlistValue* odd = root->find("odd");
        ASSERT_TRUE(odd);
        EXPECT_TRUE(odd->isUnreadable());
        // Even an <integer> kept this way is not a number. Callers that skip the check get the
        // defaults "" and 0 from the getters, so a caller that must tell a real 0 from an
        // unreadable value has to ask isUnreadable().
        EXPECT_FALSE(odd->isNumber());
        EXPECT_EQ(odd->unreadableElement(), c.kept);
        EXPECT_STREQ(odd->unreadableElementName(), c.element);
        EXPECT_EQ(odd->unreadableText(), c.text);
        EXPECT_EQ(odd->stringValue(), "");
        EXPECT_EQ(odd->intValue(), 0);
        EXPECT_EQ(root->find("b")->intValue(), 2);

        const std::string written = PlistWriter::write(*root);
        auto again = PlistReader::parse(written);
        ASSERT_TRUE(again);
        ASSERT_TRUE(again->find("odd"));
        EXPECT_EQ(again->find("odd")->unreadableElement(), c.kept);
        EXPECT_EQ(again->find("odd")->unreadableText(), c.text);
        // Writing the tree that was read back gives the same text again, so repeated loading and
        // saving does not slowly change a file.
        EXPECT_EQ(PlistWriter::write(*again), written);
    }
}

TEST_F(PlistTest, ReadsProjectSheetLayout) {
    auto root = PlistReader::parse(kSheetXml);
    ASSERT_TRUE(root);
    // The sheet is built from a finished tree, not from the XML, so the reader knows nothing of
    // frames or their fields.
    auto sheet = SpriteSheet::fromPlist(*root);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->textureFileName, "ui/preload.png");
    ASSERT_EQ(sheet->frames.size(), 2u);

    const SpriteSheetFrame& star = sheet->frames[0];
    EXPECT_EQ(star.name, "star_04.png");
    EXPECT_FLOAT_EQ(star.x, 2);
    EXPECT_FLOAT_EQ(star.y, 4);
    EXPECT_FLOAT_EQ(star.width, 30);
    EXPECT_FLOAT_EQ(star.height, 28.5f);
    EXPECT_FLOAT_EQ(star.offsetX, -1);
    EXPECT_FLOAT_EQ(star.offsetY, 2);
    EXPECT_FLOAT_EQ(star.originalWidth, 32);
    EXPECT_FLOAT_EQ(star.originalHeight, 32);

    // Untrimmed frame: original size defaults to the rectangle, offset to zero.
    const SpriteSheetFrame* f = sheet->findFrame("furniture/furniture_1_2_3.png");
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->originalWidth, 16);
    EXPECT_FLOAT_EQ(f->originalHeight, 8);
    EXPECT_FLOAT_EQ(f->offsetX, 0);
    EXPECT_EQ(sheet->findFrame("nope.png"), nullptr);
}

// A missing field or one of the wrong kind refuses the whole sheet, whereas the bad values of the
// next test cost just their own frame. Code that changes fromPlist() has to keep the two outcomes
// apart.
TEST_F(PlistTest, SheetWithoutFramesOrWithIncompleteFrameRejected) {
    struct Case {
        const char* name;
        const char* xml;
    } cases[] = {
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames not a dict", "<plist><dict><key>frames</key><array/></dict></plist>"},
        {"frame lacks h",
         "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>x</key><integer>0</integer>"
         "<key>y</key><integer>0</integer><key>w</key><integer>1</integer></dict></dict></dict></plist>"},
        {"w is text", "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>x</key><integer>0</integer>"
                      "<key>y</key><integer>0</integer><key>w</key><string>1</string><key>h</key><integer>1</integer>"
                      "</dict></dict></dict></plist>"},
    };
    for (const auto& c : cases) {
        // The XML itself is valid and is parsed before the capture opens, so the counted line
        // comes from fromPlist().
        auto root = PlistReader::parse(c.xml);
        ASSERT_TRUE(root) << c.name;
        LogCapture log;
        EXPECT_FALSE(SpriteSheet::fromPlist(*root)) << c.name;
        EXPECT_EQ(log.errors.size(), 1u) << c.name;
    }
}

// A frame with a number that is no finite float, or holding an element the reader keeps no value of, is left
// out with one log line naming it; the frames around it are read. Such a value outside any frame is no fault.
TEST_F(PlistTest, SheetLeavesOutABadFrameAndKeepsTheRest) {
    const auto frame = [](const std::string& name, const std::string& body) {
        return "<key>" + name + "</key><dict>" + body + "</dict>";
    };
    // A complete rectangle that is good by itself. Cases that append to it break the frame through
    // the added element alone; those about x, y or w spell out all four fields instead.
    const std::string xywh = "<key>x</key><integer>1</integer><key>y</key><integer>2</integer>"
                             "<key>w</key><integer>3</integer><key>h</key><integer>4</integer>";
    // The reader accepts nan and inf as reals, so the sheet has to refuse them. 1e39 is fine as a
    // double but beyond the largest float, about 3.4e38, while 1e400 is too large for a double and
    // arrives as an unreadable value with a different message. Keys such as "hash" and "more" are
    // no frame fields, yet an unreadable value under them, even inside an array and a dict, still
    // drops the frame.
    struct Case {
        const char* why;
        std::string body; // the middle frame's
        const char* logged;
    } const cases[] = {
        {"NaN width",
         "<key>x</key><integer>1</integer><key>y</key><integer>2</integer><key>w</key><real>nan</real>"
         "<key>h</key><integer>4</integer>",
         "its w is not a finite number"},
        {"infinite x",
         "<key>x</key><real>inf</real><key>y</key><integer>2</integer><key>w</key><integer>3</integer>"
         "<key>h</key><integer>4</integer>",
         "its x is not a finite number"},
        {"negative infinite offset", xywh + "<key>offsetX</key><real>-infinity</real>",
         "its offsetX is not a finite number"},
        {"NaN original height", xywh + "<key>originalHeight</key><real>-nan</real>",
         "its originalHeight is not a finite number"},
        {"beyond the float range", xywh + "<key>originalWidth</key><real>1e39</real>",
         "its originalWidth is not a finite number"},
        {"integer out of range",
         "<key>x</key><integer>1</integer><key>y</key><integer>99999999999999999999</integer>"
         "<key>w</key><integer>3</integer><key>h</key><integer>4</integer>",
         "<integer> 99999999999999999999 is out of range"},
        {"real out of range", xywh + "<key>offsetY</key><real>1e400</real>", "<real> 1e400 is out of range"},
        {"a data element", xywh + "<key>hash</key><data>AAEC</data>", "it holds a <data> element"},
        {"a date element", "<key>made</key><date>2024-01-01T00:00:00Z</date>" + xywh, "it holds a <date> element"},
        {"a data element deeper", xywh + "<key>more</key><array><dict><key>d</key><data/></dict></array>",
         "it holds a <data> element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The bad frame stands in the middle, so last.png shows that the reading continues after
        // it and leaves no gap in frames.
        const std::string xml = "<plist><dict><key>frames</key><dict>" + frame("first.png", xywh) +
                                frame("bad.png", c.body) + frame("last.png", xywh) + "</dict></dict></plist>";
        auto root = PlistReader::parse(xml);
        ASSERT_TRUE(root);
        LogCapture log;
        auto sheet = SpriteSheet::fromPlist(*root);
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->frames.size(), 2u);
        EXPECT_EQ(sheet->frames[0].name, "first.png");
        EXPECT_EQ(sheet->frames[1].name, "last.png");
        EXPECT_FLOAT_EQ(sheet->frames[1].height, 4);
        ASSERT_EQ(log.errors.size(), 1u);
        // Looking for the name with its quotes ties the line to the frame, and the second search
        // ties it to the reason.
        EXPECT_NE(log.errors[0].find("\"bad.png\""), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(c.logged), std::string::npos) << log.errors[0];
    }

    // The frame is itself a <data> element; the metadata holds a date: only the frame goes.
    auto root = PlistReader::parse("<plist><dict><key>frames</key><dict>" + frame("first.png", xywh) +
                                   "<key>blob.png</key><data>AAEC</data></dict><key>metadata</key><dict>"
                                   "<key>made</key><date>2024-01-01T00:00:00Z</date><key>textureFileName</key>"
                                   "<string>t.png</string></dict></dict></plist>");
    ASSERT_TRUE(root);
    LogCapture log;
    auto sheet = SpriteSheet::fromPlist(*root);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->textureFileName, "t.png");
    ASSERT_EQ(sheet->frames.size(), 1u);
    EXPECT_EQ(sheet->frames[0].name, "first.png");
    // The line is for blob.png; the date under metadata adds none, since it is outside the frames.
    EXPECT_EQ(log.errors.size(), 1u);
}

// The fixture writer's output reads back as the same sheet, escaping included.
TEST_F(PlistTest, WrittenSheetReadsBack) {
    SpriteSheet sheet;
    // The name contains &, < and >, which would break the XML if they were written unescaped.
    sheet.textureFileName = "car_ani/car_1 & <2>.png";
    sheet.addFrame("car/body.png", 0, 0, 64, 32).addFrame("wheel.png", 64, 0, 12.5f, 12);
    // Both values differ from what an untrimmed frame would default to, offset 0 and width 12.5,
    // so losing either in the file would show.
    sheet.frames[1].offsetX = 0.75f;
    sheet.frames[1].originalWidth = 14;
    ASSERT_TRUE(sheet.writeFile(path("car_1.plist")));

    auto back = SpriteSheet::readFile(path("car_1.plist"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->textureFileName, sheet.textureFileName);
    ASSERT_EQ(back->frames.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto &a = sheet.frames[i], &b = back->frames[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_FLOAT_EQ(a.x, b.x);
        EXPECT_FLOAT_EQ(a.width, b.width);
        EXPECT_FLOAT_EQ(a.height, b.height);
        EXPECT_FLOAT_EQ(a.offsetX, b.offsetX);
        EXPECT_FLOAT_EQ(a.originalWidth, b.originalWidth);
        EXPECT_FLOAT_EQ(a.originalHeight, b.originalHeight);
    }
    // writeFile() does not create missing folders; it reports failure by its return value.
    EXPECT_FALSE(sheet.writeFile(path("no/such/folder/x.plist")));
}

// A plist file is replaced whole: a write that fails on the way leaves the old file as it was and no
// temporary behind; one that succeeds leaves the new text on the device.
TEST_F(PlistTest, WriteFileReplacesTheFileWholeOrLeavesItAsItWas) {
    // Opens the file anew on each call, so it shows what is on disk at that moment. The empty
    // braces stand for the end iterator, and binary mode keeps the bytes exact.
    const auto contents = [this] {
        std::ifstream in(path("sheet.plist"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    SpriteSheet before;
    before.addFrame("before.png", 0, 0, 1, 1);
    ASSERT_TRUE(before.writeFile(path("sheet.plist")));
    const std::string old = contents();
    SpriteSheet after;
    after.textureFileName = "after.png";
    // With 200 frames the new text is far longer than the old, so a partly written file could not
    // pass for either.
    for (int i = 0; i < 200; ++i)
        after.addFrame("after_" + std::to_string(i) + ".png", float(i), 0, 1, 1);

    using Op = fstest::FaultFileSystem::Op;
    // Each pass breaks one step of the write. Since all of them must leave the old text,
    // before.writeFile() is needed just once ahead of the loop.
    for (Op op : {Op::Open, Op::Write, Op::Sync, Op::Close, Op::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        fstest::FaultFileSystem faults;
        // The fault has to be set before writeFile() runs, and the fault file system has to
        // outlive that call.
        faults.failNext(op);
        LogCapture log;
        EXPECT_FALSE(after.writeFile(path("sheet.plist")));
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(contents(), old);
        // The new text goes through a file with .tmp added to the name; after a failure at any of
        // these steps it must be gone, as well as the target being untouched.
        EXPECT_FALSE(fs::exists(path("sheet.plist.tmp")));
    }
    fstest::FaultFileSystem faults;
    ASSERT_TRUE(after.writeFile(path("sheet.plist")));
    // contents() is what a running program sees, and afterPowerCut() what would remain after a
    // power cut. They must agree, so a successful return means more than text waiting in a cache.
    EXPECT_EQ(faults.afterPowerCut(path("sheet.plist")), contents());
    auto back = SpriteSheet::readFile(path("sheet.plist"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames.size(), 200u);
}

TEST_F(PlistTest, GenericValueRoundTrip) {
    PlistValue v = PlistValue::dict();
    v.set("s", PlistValue::string("x < y > \"z\""));
    // set() returns the stored value, so pushing into a fills the array inside v. No further set()
    // on v follows while the reference is in use.
    PlistValue& a = v.set("a", PlistValue::array());
    // -9000000000 does not fit in 32 bits, so both the writer and the reader must handle integers
    // at full width.
    a.push(PlistValue::integer(-9000000000));
    a.push(PlistValue::real(0.1));
    a.push(PlistValue::boolean(false));
    auto back = PlistReader::parse(PlistWriter::write(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->find("s")->stringValue(), "x < y > \"z\"");
    EXPECT_EQ(back->find("a")->at(0)->intValue(), -9000000000);
    // 0.1 has no exact binary form, so the writer must put out enough digits for the same double
    // to come back.
    EXPECT_DOUBLE_EQ(back->find("a")->at(1)->realValue(), 0.1);
    // Checking the type shows that false came back as a boolean and not as a number or text with a
    // similar meaning.
    EXPECT_EQ(back->find("a")->at(2)->type(), PlistValue::Type::Boolean);
}

// Sheets are read on a worker thread while the engine thread reads others.
TEST_F(PlistTest, ReadsConcurrentlyFromWorkerThreads) {
    SpriteSheet sheet;
    sheet.textureFileName = "t.png";
    for (int i = 0; i < 50; ++i)
        sheet.addFrame("f" + std::to_string(i) + ".png", i, 0, 1, 1);
    // The file is complete before the first thread starts, and from then on it is just read.
    ASSERT_TRUE(sheet.writeFile(path("big.plist")));

    // Each thread writes its own element, and join() comes before the results are read, so plain
    // bools need no lock.
    bool ok[4] = {};
    std::thread workers[4];
    for (int t = 0; t < 4; ++t)
        workers[t] = std::thread([&, t] {
            bool good = true;
            for (int n = 0; n < 20 && good; ++n) {
                auto s = SpriteSheet::readFile(path("big.plist"));
                // s is tested first, so a failed read makes good false without touching a null
                // sheet, and the loop then stops.
                good = s && s->frames.size() == 50 && s->frames[49].name == "f49.png";
            }
            ok[t] = good;
        });
    // A std::thread destroyed while still joinable ends the program, so each one is joined before
    // the array goes out of scope.
    for (auto& w : workers)
        w.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}

} // namespace
} // namespace engine
