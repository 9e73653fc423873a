/*
 * Checks the helpers for splitting, ids, number texts, packing, timing, random texts and gray
 * sprites, mostly with tables of input and expected output. The packing tests go through both
 * directions and compare with the input. The later tests depend on shared engine state: they fix
 * the clock, point the file search at a temporary folder or register sprite frames. They put that
 * state back at their end, since other tests in the same process would meet it.
 */
#include "src/util/Tools.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/WallClock.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/testing/LogCapture.h"
#include "tests/support/TestFolder.h"

namespace {

using Pieces = std::vector<std::string>;

// Every delimiter character separates; runs and ends give no empty piece; text stops at a zero byte.
TEST(ToolsTest, DelimitedVecTable) {
    // The text is a std::string so that the row with a zero byte keeps its six characters; the
    // splitter has to stop at the zero by itself.
    struct Case {
        std::string text, delimiters;
        Pieces expected;
    } cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {",a,", ",", {"a"}},
        {"1_2;3", "_;", {"1", "2", "3"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
        {std::string("a,b\0,c", 6), ",", {"a", "b"}},
        {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tools::getDelimitedVec(c.text, c.delimiters, true), c.expected) << c.text;
    }
}

// The id is the city times ten plus the number after the first "#": "12#3" gives 12 * 10 + 3 =
// 123. A missing part counts as 0, and a third part is ignored.
TEST(ToolsTest, PlaceId) {
    EXPECT_EQ(Tools::getPlaceId("12#3"), 123);
    EXPECT_EQ(Tools::getPlaceId("12"), 120);
    EXPECT_EQ(Tools::getPlaceId("12#3#4"), 123);
    EXPECT_EQ(Tools::getPlaceId("#"), 0);
}

// Ids past the int range clamp instead of overflowing (the city is multiplied by ten first).
TEST(ToolsTest, PlaceIdClampsToTheIntRange) {
    // The rows sit on both sides of the limits: 214748364#7 gives exactly 2147483647, while
    // -214748364#-9 gives -2147483649, one below the smallest int. The sum therefore needs a check
    // of its own besides the product.
    struct Case {
        const char* text;
        int expected;
        const char* reason;
    } cases[] = {
        {"214748364#7", INT_MAX, "the largest id that fits"},
        {"214748364#8", INT_MAX, "one past it"},
        {"214748365", INT_MAX, "city times ten overflows"},
        {"-214748365", INT_MIN, "negative city times ten overflows"},
        {"99999999999999999999#1", INT_MAX, "city beyond 64 bits"},
        {"1#99999999999", INT_MAX, "part beyond the int range"},
        {"-214748364#-9", INT_MIN, "negative sum one past the range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(Tools::getPlaceId(c.text), c.expected) << c.text;
    }
}

// The key is passed without its "~" mark. Inserted text is not searched again; otherwise the third
// case, which puts two new marks in for one, would never end.
TEST(ToolsTest, ReplaceStrGoesLeftToRightWithoutReexpanding) {
    EXPECT_EQ(Tools::replaceStr("~N and ~N", "N", "10"), "10 and 10");
    EXPECT_EQ(Tools::replaceStr("only ~S", "N", "10"), "only ~S");
    EXPECT_EQ(Tools::replaceStr("x~Ny", "N", "~N~N"), "x~N~Ny");
    EXPECT_EQ(Tools::replaceStr("~N~N", "N", ""), "");
}

// True means that the name is accepted. A space refuses it wherever it stands, while characters of
// several bytes are fine in themselves.
TEST(ToolsTest, NameFilter) {
    EXPECT_TRUE(Tools::nameFilter("Alice"));
    EXPECT_TRUE(Tools::nameFilter("小明"));
    EXPECT_FALSE(Tools::nameFilter("Al ice"));
    EXPECT_FALSE(Tools::nameFilter(" "));
    EXPECT_FALSE(Tools::nameFilter("我是敏感词啊"));
}

TEST(ToolsTest, CountTextTable) {
    // The unit is chosen before rounding, so 999950 stays in thousands and reads 1000.0k instead
    // of 1.0M. Halves do not all go the same way: 1250 goes up to 1.3k but 1050 stays at 1.0k, as
    // 1.25 has an exact binary value and 1.05 has not.
    struct Case {
        int n;
        const char* text;
    } cases[] = {
        {-5, "-5"},        {999, "999"},           {1000, "1.0k"},       {1050, "1.0k"},       {1051, "1.1k"},
        {1150, "1.1k"},    {1250, "1.3k"},         {9999, "10.0k"},      {999950, "1000.0k"},  {1000000, "1.0M"},
        {1250000, "1.3M"}, {999949999, "1000.0M"}, {1000000000, "1.0B"}, {2147483647, "2.1B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tools::get_K_String(c.n), c.text) << c.n;
    }
}

TEST(ToolsTest, FoundString) {
    EXPECT_EQ(Tools::getFoundString(1.234f, 2), "1.23");
    // The float nearest to 1.05 lies slightly below it, so simply cutting its digits after two
    // places would give 1.04.
    EXPECT_EQ(Tools::getFoundString(1.05f, 2), "1.05");
    // With no decimals asked for, the whole part is kept without rounding and ".0" follows it.
    EXPECT_EQ(Tools::getFoundString(5.7f, 0), "5.0");
    EXPECT_EQ(Tools::getFoundString(2.5f, 3), "2.500");
}

TEST(ToolsTest, BytesByString) {
    // The key '0' leaves the bytes as they are; another key is added to each byte, so 1 turns 'A'
    // into 'B'. One zero byte is put at the end in both cases.
    EXPECT_EQ(Tools::getBytesByString("AB", '0'), (std::vector<unsigned char>{'A', 'B', 0}));
    EXPECT_EQ(Tools::getBytesByString("AB", 1), (std::vector<unsigned char>{'B', 'C', 0}));
    // The addition wraps at eight bits: 255 + 1 gives 0, and the second 0 is the end mark.
    EXPECT_EQ(Tools::getBytesByString("\xff", 1), (std::vector<unsigned char>{0, 0}));
    const unsigned char raw[] = {'a', 0, 'b'};
    // The length decides how much is copied, so the zero in the middle is kept.
    EXPECT_EQ(Tools::getStringByBytes(raw, 3), std::string("a\0b", 3));
    EXPECT_EQ(Tools::getStringByBytes(raw, 0), "");
}

TEST(ToolsTest, EncryptAndCompressRoundTrips) {
    std::string small = "hello, grove";
    // Bytes that barely compress and are far larger than the customary 65535-byte buffers.
    std::string large;
    unsigned seed = 7;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same bytes in each
        // run and a failure can be repeated. The shift takes higher bits because the lowest bits
        // of such a generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        large += static_cast<char>(seed >> 16);
    }
    for (const std::string* text : {&small, &large}) {
        for (char key : {'0', '\x03'}) {
            int encodedLength = 0;
            std::string encoded = Tools::encryptAndCompress(*text, encodedLength, key);
            ASSERT_EQ(encodedLength, static_cast<int>(encoded.size()));
            unsigned long plainLength = 0;
            std::vector<unsigned char> plain =
                Tools::unEncryptAndUnCompress(encoded.c_str(), encodedLength, plainLength, key);
            ASSERT_EQ(plainLength, text->size());
            // The buffer has one zero byte more than the reported length, so it can be read as a C
            // string. The comparison below leaves that byte out.
            ASSERT_EQ(plain.size(), text->size() + 1);
            EXPECT_EQ(plain.back(), 0);
            EXPECT_EQ(std::string(plain.begin(), plain.end() - 1), *text);
        }
    }
}

TEST(ToolsTest, UnEncryptRejectsBadInput) {
    // A start value other than 0 proves that a refusal writes the length too.
    unsigned long length = 99;
    EXPECT_TRUE(Tools::unEncryptAndUnCompress("!!!!", 4, length, '0').empty());
    EXPECT_EQ(length, 0u);
    int encodedLength = 0;
    std::string encoded = Tools::encryptAndCompress("some text that is long enough", encodedLength, '0');
    // Half of the encoded text must give nothing at all, not the part that could still be
    // unpacked.
    EXPECT_TRUE(Tools::unEncryptAndUnCompress(encoded.c_str(), encodedLength / 2, length, '0').empty());
}

// The span is logged; one more than 200 ms adds a warning. Readings wrap in 32 bits.
TEST(ToolsTest, TimedSpanOnAFixedClock) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the span is a Debug line
    engine::testing::LogCapture log;
    log.install();
    for (int span : {200, 201}) {
        log.clear();
        // The start is 100 ms before 2^32. For the span of 200 the readings are 4294967196 and
        // 100, and their difference modulo 2^32 is again 200.
        engine::WallClock::setFixed(4294967296LL - 100); // the reading wraps inside the span
        Tools::startTime();
        engine::WallClock::advance(span);
        Tools::endTime("login");
        std::vector<engine::testing::LogLine> lines = log.lines();
        // Stops here on an empty log, because the next line reads the first element.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].message, "msg=login,   run time =====" + std::to_string(span) + ".000000");
        EXPECT_EQ(lines.size(), span > 200 ? 2u : 1u);
    }
    // The fixed clock is shared state and would otherwise stay in force for later tests.
    engine::WallClock::reset();
}

TEST(ToolsTest, RandomNameAndTipComeFromTheTextStore) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the name's trace line is a Debug line
    testing_support::TestFolder folder;
    folder.useAsWritablePath(folder.path);
    // One name in each file leaves the random choice a single outcome, so the result can be
    // compared exactly.
    folder.write("data/firstName.txt", "An");
    folder.write("data/secondName.txt", "Li");
    EXPECT_EQ(Tools::ramdonName(), "AnLi");
    EXPECT_EQ(Tools::ramdonPrompt(), ""); // no tips in an empty text database
    EXPECT_TRUE(folder.logged("-------randName----##############"));
    engine::ResetRegistry::resetAll();
}

// Each opaque pixel becomes (0.3 B + 0.6 G) + 0.1 R in all three colour bytes.
TEST(ToolsTest, GraySpriteOfAFrame) {
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
    engine::Image* image = engine::Image::createWithRawData(rgba, sizeof rgba, 4, 1);
    ASSERT_NE(image, nullptr);
    engine::Texture2D* texture = engine::Texture2D::createWithImage(image);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 4, 1)), "medal_gold.png");
    engine::Sprite* gray = Tools::createSpiteGray("medal_gold.png");
    ASSERT_NE(gray, nullptr);
    ASSERT_NE(gray->getTexture(), nullptr);
    const std::vector<uint8_t>& pixels = gray->getTexture()->getPixels();
    // Fractions are cut, not rounded: red gives 25.5 and so 25, blue gives 76.5 and so 76. The
    // fourth pixel gives 9 + 12 + 1 = 22.
    const std::vector<uint8_t> expected = {25, 25, 25, 255, 153, 153, 153, 255, 76, 76, 76, 255, 22, 22, 22, 255};
    EXPECT_EQ(pixels, expected);
    EXPECT_EQ(Tools::createSpiteGray("no_such_frame.png"), nullptr);
    engine::AutoreleasePool::drain();
    engine::ResetRegistry::resetAll();
}

// A trimmed frame inside a larger sheet, with translucent and clear texels: the gray picture is the one the
// render gives, made once per frame picture and shared, and made again for a new picture under the same name.
TEST(ToolsTest, GraySpriteOfATrimmedFrameIsMadeOncePerPicture) {
    // Builds a 6 by 4 sheet and registers a 3 by 2 part of it under a fixed name, so a second call
    // replaces the frame. The shift lowers green alone; with 0 or 20 the values stay between 19
    // and 200 and the cast loses nothing.
    const auto sheetOf = [](int shift) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 6 * 4; ++i) {
            // The test for five comes first, so texel 15, which both conditions match, is clear
            // and not translucent.
            const int alpha = i % 5 == 0 ? 0 : i % 3 == 0 ? 128 : 255;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(200 - i * 7 - shift),
                                     static_cast<uint8_t>(i * i % 256), static_cast<uint8_t>(alpha)});
        }
        engine::Image* image = engine::Image::createWithRawData(rgba.data(), rgba.size(), 6, 4);
        engine::Texture2D* sheet = image != nullptr ? engine::Texture2D::createWithImage(image) : nullptr;
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(sheet, engine::Rect(1, 1, 3, 2), engine::Vec2(0.5f, -0.5f),
                                                   engine::Size(5, 4)),
            "medal_trim.png");
        return sheet;
    };
    engine::Texture2D* first = sheetOf(0);
    ASSERT_NE(first, nullptr);
    // A weak pointer watches the pixels of the first sheet without keeping them alive.
    const std::weak_ptr<const std::vector<uint8_t>> firstPixels = first->getSharedPixels();
    engine::RefPtr<engine::Sprite> gray(Tools::createSpiteGray("medal_trim.png"));
    ASSERT_NE(gray.get(), nullptr);
    ASSERT_NE(gray->getTexture(), nullptr);
    ASSERT_EQ(gray->getTexture()->getPixelsWide(), 5);
    ASSERT_EQ(gray->getTexture()->getPixelsHigh(), 4);
    std::vector<uint8_t> expected(5 * 4 * 4, 0);
    const uint8_t drawn[] = {112, 112, 112, 255, 113, 113, 113, 255, 115, 115, 115, 128, 0, 0, 0, 0,
                             0,   0,   0,   0,   129, 129, 129, 255, 134, 134, 134, 255, 0, 0, 0, 0};
    // Byte 44 is pixel 11, which is row 2, column 1 of the 5 by 4 picture. Texels 7, 8 and 9 of
    // the sheet land there and 13, 14 and 15 in the row below. Texel 9 keeps its alpha of 128 with
    // its gray not scaled by it, and the clear texel 15 becomes four zeros.
    std::copy(std::begin(drawn), std::end(drawn), expected.begin() + 44);
    EXPECT_EQ(gray->getTexture()->getPixels(), expected);

    engine::RefPtr<engine::Sprite> again(Tools::createSpiteGray("medal_trim.png"));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(again->getTexture(), gray->getTexture()) << "the gray picture was made again";

    // Lowering green by 20 takes 0.6 * 20 = 12 off the gray.
    ASSERT_NE(sheetOf(20), nullptr); // a darker green: a darker gray
    engine::RefPtr<engine::Sprite> redrawn(Tools::createSpiteGray("medal_trim.png"));
    ASSERT_NE(redrawn.get(), nullptr);
    EXPECT_NE(redrawn->getTexture(), gray->getTexture());
    EXPECT_NE(redrawn->getTexture()->getPixels(), expected) << "the gray of the old picture was shown";
    // Must run before the check, as the pool may still hold the first sheet. The gray sprites are
    // still held at this point, so the check shows that they do not keep the old pixels.
    engine::AutoreleasePool::drain();
    EXPECT_TRUE(firstPixels.expired()) << "the replaced sheet is kept alive by its gray picture";
    // The sprites are let go before the last drain and the reset, so none of them outlives the
    // shared state.
    gray = nullptr;
    again = nullptr;
    redrawn = nullptr;
    engine::AutoreleasePool::drain();
    engine::ResetRegistry::resetAll();
}

} // namespace
