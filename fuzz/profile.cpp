// The profile of another player as the UserInfo reply brings it (`UerInfoResponse`): the photo entries
// "name$url" split into photos, the names the wall would turn into cache paths, the birth and place texts, the
// pull-downs set to the reply's ids, and the signature in the rich text and cut as typed text. An input that is
// no such reply is taken as one photo entry and as the signature.

#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "fuzz/FuzzSupport.h"
#include "proto/game.pb.h"
#include "src/net/UPYunHelper.h"
#include "src/social/BadgePop.h"
#include "src/social/InputBox.h"
#include "src/social/PulldownMenu.h"
#include "src/store/BaseDB.h"
#include "src/store/IdentityDB.h"
#include "src/ui/AutoText.h"

namespace {

// The ids have gaps, so a reply can name an option that does not exist: horoscope 2 lies between
// the rows 1 and 3. The city rows point to provinces and the province rows to countries.
const char* const kOptions = "CREATE TABLE horoscope (id INTEGER PRIMARY KEY, name TEXT);"
                             "INSERT INTO horoscope VALUES (1, 'Aries'), (3, 'Gemini');"
                             "CREATE TABLE country (id INTEGER PRIMARY KEY, name TEXT);"
                             "INSERT INTO country VALUES (1, 'China'), (2, 'Elsewhere');"
                             "CREATE TABLE province (id INTEGER PRIMARY KEY, name TEXT, country_id INTEGER);"
                             "INSERT INTO province VALUES (11, 'Beijing', 1), (90, 'Overseas', 2);"
                             "CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT, province_id INTEGER);"
                             "INSERT INTO city VALUES (1101, 'Dongcheng', 11), (9001, 'Abroad', 90);";

// Steps back over the trailing continuation bytes to the lead byte and compares their count with
// what that lead needs. For a text ending in E4 BD the count is 1 and E4 needs 2, so it ends
// inside a character. Empty text gives false.
bool endsInsideACharacter(const std::string& text) {
    // The last lead byte's sequence must be complete.
    size_t at = text.size();
    int continuation = 0;
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80 && continuation < 4) {
        --at;
        ++continuation;
    }
    if (at == 0)
        return false;
    const unsigned char lead = static_cast<unsigned char>(text[at - 1]);
    const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    return continuation < needed;
}

// Checks the shape only: each lead byte must be followed by as many continuation bytes as it
// announces. That is enough for the cut check, which depends on sequence lengths alone.
bool isUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // Tested before the inner loop, which would otherwise read past the end on a truncated
        // last sequence.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::resetEngineState();
    // Static, so the database is written once per process and not for each input. The directory
    // must exist first, hence the order around &&.
    static const bool options = engine::FileUtils::getInstance()->createDirectory(fuzz::resPath() + "data") &&
                                BaseDB::executeSql(fuzz::resPath() + IdentityDB::kDatabaseFile, kOptions, nullptr);
    fuzz::check(options, "the option database is written");

    protodata::UerInfoResponse reply;
    if (!reply.ParseFromArray(data, static_cast<int>(size))) {
        // A failed parse can leave some fields filled, so the message is emptied before the raw
        // bytes go in.
        reply.Clear();
        reply.add_photourls(std::string(fuzz::text(data, size)));
        reply.set_sign(std::string(fuzz::text(data, size)));
    }

    const std::vector<std::string> entries(reply.photourls().begin(), reply.photourls().end());
    const std::vector<PhotoInfo> photos = BadgePop::photosFromEntries(entries);
    fuzz::check(photos.size() <= entries.size(), "no more photos than entries");
    const std::string cache = engine::FileUtils::getInstance()->writablePath() + "photo";
    for (const PhotoInfo& photo : photos) {
        // The path is checked only for names that `isPhotoName` accepts.
        if (UPYunHelper::isPhotoName(photo.name))
            fuzz::check(!engine::FileUtils::confinedPath(cache, photo.name + "_ico.png").empty(),
                        "a photo name stays inside the photo cache");
    }

    BadgePop::birthText(reply.year(), reply.horoscope());
    BadgePop::placeText(reply.province(), reply.city());
    // Indexed by the pull-down type below, so the order here must follow the enum, with year at 0
    // and city at 4.
    const int ids[] = {reply.year(), reply.horoscope(), reply.country(), reply.province(), reply.city()};
    for (int type = PulldownType_Year; type <= PulldownType_City; ++type) {
        PulldownMenu* menu = PulldownMenu::create(static_cast<_PulldownType>(type));
        menu->setValue(ids[type]);
        const int value = menu->getValue();
        // 0 passes without being listed; any other value must be the id of an option the menu
        // offers.
        bool listed = value == 0;
        for (const IdentityData& option : menu->getOptions())
            listed = listed || option.id == value;
        fuzz::check(listed, "a pull-down's value is 0 or one of its options");
        // Set after the check, so the value was judged against the options the menu had before
        // this call.
        menu->setParentId(reply.country());
    }

    AutoText::create(reply.sign(), "&");
    // The signature also replaces the text of an existing object, a different path from creating
    // one with it.
    AutoText::create(reply.place(), "#")->setText(reply.sign());
    const std::string cut = InputBox::cutAtCharacter(reply.sign(), InputBox::kMaxBytes);
    fuzz::check(cut.size() <= InputBox::kMaxBytes && reply.sign().compare(0, cut.size(), cut) == 0,
                "a cut text is a prefix of at most 75 bytes");
    // A signature that is not UTF-8 may already end in a broken sequence, so it is left out. With
    // 38 two-byte characters, 76 bytes in all, a cut at byte 75 would split the last one; the cut
    // has to stop at 74 or earlier.
    if (isUtf8(reply.sign()))
        fuzz::check(!endsInsideACharacter(cut), "a cut UTF-8 text ends on a character");
    return 0;
}
