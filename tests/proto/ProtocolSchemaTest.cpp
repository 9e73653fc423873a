// Pins the generated protocol classes to the schema tables: a renumbered, renamed, retyped or relabelled field, a
// message out of order or a missing command id fails here before it reaches a peer.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "proto/base.data.pb.h"
#include "proto/base.enum.pb.h"
#include "proto/command.interface.pb.h"
#include "proto/daySign.pb.h"
#include "proto/game.pb.h"
#include "tests/proto/SchemaPins.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// The schema tests walk the descriptors that file() looks up in the generated pool and compare
// them with the pin tables in both directions: each pin against a message, then the message counts
// against the pins so that nothing is left over. The wire tests further down leave the tables
// aside and compare the bytes of single messages with literals, or parse them back. Each test
// stands alone, and none changes state that another one reads.
const char* const kFiles[] = {"base.enum.proto", "command.interface.proto", "base.data.proto", "game.proto",
                              "daySign.proto"};

// Makes sure every generated file is linked in and registered.
const FileDescriptor* file(const std::string& name) {
    // Naming a symbol from each generated header keeps the linker from dropping an object file
    // that nothing else refers to. A dropped file would not register itself and its lookup below
    // would give null.
    static const void* linked[] = {protodata::WebErrorType_descriptor(), &protodata::CommandRequest::default_instance(),
                                   &protodata::RoleData::default_instance(),
                                   &protodata::LoginGWRequest::default_instance(),
                                   &protodata::DaySignListReqest::default_instance()};
    (void)linked;
    // An unknown name gives null, so the tests assert on the pointer the first time they look a
    // file up.
    return DescriptorPool::generated_pool()->FindFileByName(name);
}

// Gives the label in the words the pin table uses, so a mismatch prints readable text instead of
// an enum number.
std::string labelName(const FieldDescriptor* f) {
    switch (f->label()) {
    case FieldDescriptor::LABEL_OPTIONAL:
        return "optional";
    case FieldDescriptor::LABEL_REQUIRED:
        return "required";
    case FieldDescriptor::LABEL_REPEATED:
        return "repeated";
    }
    // This matches no pin, so an unexpected label fails the comparison.
    return "?";
}

// message_type() is null for scalar fields, which then fall back to a name such as "int32". A
// message field gives its short name, "RoleData" and not "protodata.RoleData", so the pins are
// written without the package.
std::string typeName(const FieldDescriptor* f) {
    return f->message_type() ? f->message_type()->name() : std::string(f->type_name());
}

// The order of the table matters within a file, because the n-th pin of a file is held against its
// n-th declared message. Files may interleave, since each has its own counter.
TEST(ProtocolSchema, EveryMessageMatchesTheSchemaTable) {
    std::map<std::string, int> nextIndex;
    for (const auto& pin : schema_pins::messagePins()) {
        SCOPED_TRACE(std::string(pin.file) + " " + pin.message);
        const FileDescriptor* fd = file(pin.file);
        ASSERT_NE(fd, nullptr);
        // A file seen for the first time starts at 0. After the loop the entry holds the number of
        // pins for that file, which the last check relies on.
        const int index = nextIndex[pin.file]++;
        // Has to stop the test here: message_type() must not be called with an index past the end.
        ASSERT_LT(index, fd->message_type_count());
        const Descriptor* d = fd->message_type(index);
        EXPECT_EQ(d->name(), pin.message) << "declaration order";
        EXPECT_EQ(d->full_name(), std::string("protodata.") + pin.message);
        // No count can be negative, so a zero sum means each is zero. The pins have no place for
        // nested types or extensions, which would otherwise go unnoticed.
        EXPECT_EQ(d->nested_type_count() + d->enum_type_count() + d->extension_range_count(), 0);
        // The loop indexes pin.fields without a bounds check, so a differing count must end the
        // test first.
        ASSERT_EQ(d->field_count(), static_cast<int>(pin.fields.size()));
        for (int i = 0; i < d->field_count(); ++i) {
            // field(i) follows declaration order and not field numbers, so the rows of a pin must
            // do the same.
            const FieldDescriptor* f = d->field(i);
            const auto& want = pin.fields[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(f->name(), want.name);
            EXPECT_EQ(f->number(), want.number);
            EXPECT_EQ(labelName(f), want.label);
            EXPECT_EQ(typeName(f), want.type);
            // Packing and defaults have no column in the pins; the same answer is required of each
            // field.
            EXPECT_FALSE(f->is_packed());
            EXPECT_FALSE(f->has_default_value());
        }
    }
    // Every declared message is pinned: no extra message hides at the end of a file.
    for (const auto& [name, count] : nextIndex) {
        // A file without pins has no entry in this map; the total in the next test covers that
        // case.
        EXPECT_EQ(file(name)->message_type_count(), count) << name;
    }
}

TEST(ProtocolSchema, FilesHold137MessagesAnd2EnumsWithTheirImports) {
    // The vectors are compared element by element, so the imports must be listed in the order the
    // schema file declares them.
    const std::map<std::string, std::vector<std::string>> imports = {
        {"base.enum.proto", {}},
        {"command.interface.proto", {"base.enum.proto"}},
        {"base.data.proto", {"command.interface.proto"}},
        {"game.proto", {"command.interface.proto", "base.data.proto"}},
        {"daySign.proto", {"command.interface.proto", "base.data.proto"}},
    };
    int messages = 0;
    int enums = 0;
    for (const char* name : kFiles) {
        const FileDescriptor* fd = file(name);
        ASSERT_NE(fd, nullptr) << name;
        EXPECT_EQ(fd->package(), "protodata");
        EXPECT_EQ(fd->syntax(), FileDescriptor::SYNTAX_PROTO2);
        messages += fd->message_type_count();
        enums += fd->enum_type_count();
        std::vector<std::string> got;
        for (int i = 0; i < fd->dependency_count(); ++i) {
            got.push_back(fd->dependency(i)->name());
        }
        // at() throws for a name without an entry, so a file added to kFiles needs a line in the
        // imports table too.
        EXPECT_EQ(got, imports.at(name)) << name;
    }
    EXPECT_EQ(messages, 137);
    // Ties the table to the descriptors: with equal totals, a message in a file that has no pins
    // cannot slip through.
    EXPECT_EQ(static_cast<int>(schema_pins::messagePins().size()), 137);
    EXPECT_EQ(enums, 2);
    // No null check is needed here, as the loop above has already asserted both files.
    EXPECT_EQ(file("base.enum.proto")->enum_type(0)->name(), "WebErrorType");
    EXPECT_EQ(file("base.data.proto")->enum_type(0)->name(), "WebCommand");
}

TEST(ProtocolSchema, EnumValuesAreTheCommandIdsAndErrorTypes) {
    const auto* webCommand = protodata::WebCommand_descriptor();
    const auto& pins = schema_pins::webCommandPins();
    // Guards the indexing of pins below; values are compared in declaration order.
    ASSERT_EQ(webCommand->value_count(), static_cast<int>(pins.size()));
    for (int i = 0; i < webCommand->value_count(); ++i) {
        EXPECT_EQ(webCommand->value(i)->name(), pins[i].name);
        EXPECT_EQ(webCommand->value(i)->number(), pins[i].number);
    }
    // The valid set has holes: 13021 to 13023 are unassigned.
    EXPECT_FALSE(protodata::WebCommand_IsValid(13021));
    // Together with 13021 this probes both ends of the gap, and 13024 shows that the ids resume
    // right after it.
    EXPECT_FALSE(protodata::WebCommand_IsValid(13023));
    EXPECT_TRUE(protodata::WebCommand_IsValid(13024));

    const std::vector<std::pair<std::string, int>> errors = {{"Error_Socket_TIME_OUT", 1},
                                                             {"Error_Socket_CONNECTION_FAILURE", 2},
                                                             {"Error_Socket_UNKNOWN", 3},
                                                             {"Error_Login_Failure", 4},
                                                             {"Error_Other", 5}};
    const auto* webError = protodata::WebErrorType_descriptor();
    ASSERT_EQ(webError->value_count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(webError->value(i)->name(), errors[i].first);
        EXPECT_EQ(webError->value(i)->number(), errors[i].second);
    }
    // 0 and 6 are the direct neighbours of the range 1 to 5. Proto2 does not demand a zero value
    // in an enum.
    EXPECT_FALSE(protodata::WebErrorType_IsValid(0));
    EXPECT_FALSE(protodata::WebErrorType_IsValid(6));
}

// A -1 child task id travels as a ten-byte varint and comes back as -1; an int64 request field keeps the sign.
TEST(ProtocolWire, NegativeNumbersRoundTrip) {
    protodata::RoleData role;
    // A negative int32 is sign-extended to 64 bits before encoding, and 64 bits in groups of seven
    // need ten bytes. A zigzag type would write -1 in one byte, so the size also pins the
    // encoding.
    role.set_cur_child_task_id(-1);
    const std::string bytes = role.SerializeAsString();
    EXPECT_EQ(bytes.size(), 11u); // one tag byte and ten varint bytes
    protodata::RoleData back;
    ASSERT_TRUE(back.ParseFromString(bytes));
    EXPECT_EQ(back.cur_child_task_id(), -1);

    protodata::EnterHouseRequest enter;
    enter.set_uid(static_cast<int32_t>(-5));
    protodata::EnterHouseRequest enterBack;
    ASSERT_TRUE(enterBack.ParseFromString(enter.SerializeAsString()));
    EXPECT_EQ(enterBack.uid(), -5);
}

// RoleData has no field 1: a peer's field 1 is kept as unknown, and the role id is the int64 field 26.
TEST(ProtocolWire, RoleDataFieldOneIsUnknownAndRoleIdIsField26) {
    // 08 07 is field 1 with the varint 7. d0 01 decodes to 208 = 26 * 8 + 0, so field 26 as a
    // varint; its value has four empty groups of seven bits and then 16, and 16 << 28 is 2^32, too
    // big for an int32.
    const std::string peer = std::string("\x08\x07", 2) + std::string("\xd0\x01\x80\x80\x80\x80\x10", 7);
    protodata::RoleData role;
    ASSERT_TRUE(role.ParseFromString(peer));
    EXPECT_EQ(role.roleid(), int64_t{1} << 32);
    EXPECT_EQ(role.GetReflection()->GetUnknownFields(role).field_count(), 1);
    EXPECT_EQ(role.GetReflection()->GetUnknownFields(role).field(0).number(), 1);
}

// Repeated scalars are not packed: one tag per element.
TEST(ProtocolWire, RepeatedScalarsAreWrittenOneTagPerElement) {
    protodata::RoleData role;
    role.add_medals(3);
    role.add_medals(4);
    // c8 01 is 200 = 25 * 8 + 0, field 25 as a varint, written before each element. The packed
    // form would be ca 01 02 03 04.
    EXPECT_EQ(role.SerializeAsString(), std::string("\xc8\x01\x03\xc8\x01\x04", 6));
}

// An empty session token is still present in a request frame; a sync block without change lists still carries the
// role data.
TEST(ProtocolWire, PresentButEmptyFieldsStayInTheFrame) {
    protodata::CommandRequest request;
    request.set_cmdid(13001);
    request.set_tokenstr("");
    // 10 is field 2 as a varint, and c9 65 is 73 + 101 * 128 = 13001. 22 00 is field 4 with length
    // 0. The partial call skips the check for required fields, and the explicit length keeps the
    // closing zero byte in the expected string.
    EXPECT_EQ(request.SerializePartialAsString(), std::string("\x10\xc9\x65\x22\x00", 5));

    protodata::SynchronousDataPro sync;
    // mutable_roledata() alone marks the submessage as present, so it is written as field 1 with
    // length 0.
    sync.mutable_roledata();
    EXPECT_EQ(sync.SerializeAsString(), std::string("\x0a\x00", 2));
}

} // namespace
