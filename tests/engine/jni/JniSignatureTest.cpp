/*
 * Checks that the signature parser turns JNI method signatures into parameter types and a result
 * type, and refuses text that does not fit the grammar it supports.
 */
#include "engine/jni/JniSignature.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(JniSignatureTest, ParsesTheSignaturesTheGameUses) {
    struct Case {
        const char* text;
        std::vector<JavaType> params;
        JavaType result;
    };
    const Case cases[] = {
        {"()V", {}, JavaType::Void},
        {"()Z", {}, JavaType::Boolean},
        {"()Ljava/lang/String;", {}, JavaType::String},
        {"()Lorg/grove/cpp/AppActivity;", {}, JavaType::Object},
        {"(Z)V", {JavaType::Boolean}, JavaType::Void},
        {"(Ljava/lang/String;I)V", {JavaType::String, JavaType::Int}, JavaType::Void},
        {"(Ljava/lang/String;IIII)V",
         {JavaType::String, JavaType::Int, JavaType::Int, JavaType::Int, JavaType::Int},
         JavaType::Void},
        {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {JavaType::String, JavaType::String, JavaType::String, JavaType::Int},
         JavaType::Void},
        {"(Ljava/lang/String;)Z", {JavaType::String}, JavaType::Boolean},
        {"(J)I", {JavaType::Long}, JavaType::Int},
    };
    for (const Case& c : cases) {
        JniSignature sig;
        ASSERT_TRUE(JniSignature::parse(c.text, sig)) << c.text;
        EXPECT_EQ(sig.params(), c.params) << c.text;
        EXPECT_EQ(sig.result(), c.result) << c.text;
    }
    // Every class other than String parses to the same Object type, so the class name has to be
    // read separately, without the leading "L" and the ";".
    JniSignature activity;
    ASSERT_TRUE(JniSignature::parse("()Lorg/grove/cpp/AppActivity;", activity));
    EXPECT_EQ(activity.resultClass(), "org/grove/cpp/AppActivity");
}

TEST(JniSignatureTest, RefusesMalformedSignatures) {
    // A missing ";" after a class name is a real typo seen in call tables.
    for (const char* text : {"", "V", "(", "()", "(V)V", "(Ljava/lang/String)V", "()VV", "(L;)V", "(F)V", "()X"}) {
        JniSignature sig;
        EXPECT_FALSE(JniSignature::parse(text, sig)) << text;
    }
}

} // namespace
} // namespace engine
