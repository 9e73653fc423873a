#pragma once
// A parsed JNI method signature such as "(Ljava/lang/String;IZ)V".
// Supported types: Z (boolean), I (int), J (long, carried as int), V (result only) and
// object types "Lpath;" (java/lang/String is told apart from other objects).

#include <string>
#include <vector>

namespace engine {

enum class JavaType { Void, Boolean, Int, Long, String, Object };

class JniSignature {
public:
    // Parses `text`; false (and `out` untouched) when it is malformed or uses an unsupported type.
    static bool parse(const std::string& text, JniSignature& out);

    const std::vector<JavaType>& params() const { return params_; }
    JavaType result() const { return result_; }
    // For an object result: its class path ("org/grove/cpp/AppActivity"); else empty.
    const std::string& resultClass() const { return resultClass_; }

private:
    std::vector<JavaType> params_;
    JavaType result_ = JavaType::Void;
    std::string resultClass_;
};

} // namespace engine
