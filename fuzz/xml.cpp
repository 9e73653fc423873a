// XML data tables (`BaseXMLReader`) as packages bring them: parsing, every index builder and the lookups
// over what they built. The first input byte picks whether tag names are kept; the rest is the file.

#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/FuzzSupport.h"
#include "src/res/BaseXMLReader.h"

namespace {

// Looks up each indexed item and sub-item (the first few) and one id that is not there.
void lookUp(BaseXMLReader& reader) {
    int looked = 0;
    for (const auto& [id, properties] : reader.GetAllFirstProperty()) {
        if (++looked > 16)
            break;
        reader.FindAttribute(id, "name");
        BaseXMLReader::HasProps(*properties, "id");
        for (const auto& [subKey, sub] : reader.GetAllSecondProperty(id)) {
            reader.FindAttribute(id, subKey, "bonus");
            reader.FindAttributeBySecond(subKey, "lv");
            reader.FindFirstAttributeBySecond(subKey, "name");
            BaseXMLReader::GetProps(*sub, "ID", "");
        }
        reader.GetChildCount(id);
    }
    reader.FindPropertyMap(-12345);
    reader.FindPropertyMap(-12345, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string folder = fuzz::resPath() + "xml";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    fuzz::check(fuzz::writeFile(folder + "/fuzz.xml", fuzz::text(data + 1, size - 1)), "the table is written");
    const bool keepTagNames = (data[0] & 1) != 0;

    BaseXMLReader byId;
    byId.initXmlParse("xml/fuzz.xml", keepTagNames);
    byId.initMap("id");
    byId.initMapWithLevl("id", "lv");
    lookUp(byId);

    BaseXMLReader byPosition;
    byPosition.initXmlParse("xml/fuzz.xml", keepTagNames);
    byPosition.initMapWithLevl("", 5);
    lookUp(byPosition);

    BaseXMLReader oneItem;
    oneItem.initXmlParse("xml/fuzz.xml", keepTagNames);
    oneItem.initMapLevel("id", 3, "lv");
    oneItem.initMapLevel("id", 7, "lv", "bonus");
    lookUp(oneItem);
    return 0;
}
