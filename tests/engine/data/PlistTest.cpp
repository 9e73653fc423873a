#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/SpriteSheet.h"
#include "tests/engine/data/LogCapture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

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
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->isDict());
    ASSERT_EQ(root->size(), 2u); // the repeated "b" replaced the first, in its place
    EXPECT_EQ(root->entries()[0].key, "b");
    EXPECT_EQ(root->entries()[1].key, "a");
    EXPECT_EQ(root->find("b")->intValue(), 9);
    EXPECT_EQ(root->find("a")->size(), 0u);
    EXPECT_EQ(root->find("missing"), nullptr);

    auto arr = PlistReader::parse(R"(<plist><array><integer> -3 </integer><real>1.25</real><true/>
        <string>a &amp; b</string><string/></array></plist>)");
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->size(), 5u);
    EXPECT_EQ(arr->at(0)->intValue(), -3);
    EXPECT_DOUBLE_EQ(arr->at(1)->realValue(), 1.25);
    EXPECT_EQ(arr->at(1)->intValue(), 1);
    EXPECT_TRUE(arr->at(2)->boolValue());
    EXPECT_EQ(arr->at(3)->stringValue(), "a & b");
    EXPECT_EQ(arr->at(4)->stringValue(), "");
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
        "<plist><array><data>AAEC</data></array></plist>",      // unsupported type
    };
    for (const char* xml : bad) {
        LogCapture log;
        EXPECT_EQ(PlistReader::parse(xml), nullptr) << xml;
        EXPECT_EQ(log.errors.size(), 1u) << xml;
    }
    LogCapture log;
    EXPECT_EQ(PlistReader::readFile(path("absent.plist")), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(PlistTest, ReadsProjectSheetLayout) {
    auto root = PlistReader::parse(kSheetXml);
    ASSERT_TRUE(root);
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
        auto root = PlistReader::parse(c.xml);
        ASSERT_TRUE(root) << c.name;
        LogCapture log;
        EXPECT_FALSE(SpriteSheet::fromPlist(*root)) << c.name;
        EXPECT_EQ(log.errors.size(), 1u) << c.name;
    }
}

// The fixture writer's output reads back as the same sheet, escaping included.
TEST_F(PlistTest, WrittenSheetReadsBack) {
    SpriteSheet sheet;
    sheet.textureFileName = "car_ani/car_1 & <2>.png";
    sheet.addFrame("car/body.png", 0, 0, 64, 32).addFrame("wheel.png", 64, 0, 12.5f, 12);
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
    EXPECT_FALSE(sheet.writeFile(path("no/such/folder/x.plist")));
}

TEST_F(PlistTest, GenericValueRoundTrip) {
    PlistValue v = PlistValue::dict();
    v.set("s", PlistValue::string("x < y > \"z\""));
    PlistValue& a = v.set("a", PlistValue::array());
    a.push(PlistValue::integer(-9000000000));
    a.push(PlistValue::real(0.1));
    a.push(PlistValue::boolean(false));
    auto back = PlistReader::parse(PlistWriter::write(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->find("s")->stringValue(), "x < y > \"z\"");
    EXPECT_EQ(back->find("a")->at(0)->intValue(), -9000000000);
    EXPECT_DOUBLE_EQ(back->find("a")->at(1)->realValue(), 0.1);
    EXPECT_EQ(back->find("a")->at(2)->type(), PlistValue::Type::Boolean);
}

// Sheets are read on a worker thread while the engine thread reads others.
TEST_F(PlistTest, ReadsConcurrentlyFromWorkerThreads) {
    SpriteSheet sheet;
    sheet.textureFileName = "t.png";
    for (int i = 0; i < 50; ++i)
        sheet.addFrame("f" + std::to_string(i) + ".png", i, 0, 1, 1);
    ASSERT_TRUE(sheet.writeFile(path("big.plist")));

    bool ok[4] = {};
    std::thread workers[4];
    for (int t = 0; t < 4; ++t)
        workers[t] = std::thread([&, t] {
            bool good = true;
            for (int n = 0; n < 20 && good; ++n) {
                auto s = SpriteSheet::readFile(path("big.plist"));
                good = s && s->frames.size() == 50 && s->frames[49].name == "f49.png";
            }
            ok[t] = good;
        });
    for (auto& w : workers)
        w.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}

} // namespace
} // namespace engine
