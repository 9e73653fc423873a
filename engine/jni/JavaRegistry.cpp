/*
 * Plays the Java side of JNI inside the process: handlers are registered under class, name and
 * signature, and native calls are looked up, checked, recorded and answered by them. Methods,
 * objects, references, held strings and the call log sit in tables guarded by one non-recursive
 * mutex; findRef and makeRef expect it to be held already. invoke releases it before running a
 * handler, which may therefore call back in. Handles are addresses of things the registry owns,
 * and reset drops them all.
 */
#include "engine/jni/JavaRegistry.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/jni/JNIEnv.h"
#include "engine/jni/JavaVM.h"

namespace engine {

// One registered method; its address is the method id handed to native code.
struct JavaMethodHandle {
    std::string classPath;
    std::string name;
    std::string signature;
    bool isStatic = true;
    // Set instead of erasing the entry, so an id still held by native code can be looked up and
    // its call skipped; adding the method again clears it and revives the same id.
    bool removed = false;
    JniSignature parsed;
    JavaHandler handler;
};

namespace {

const char* kTag = "jni";

// The leading letter keeps a static and an instance method with equal names and signatures apart.
// A static run with signature ()V in class a/B gives "S a/B run ()V".
std::string methodKey(bool isStatic, const std::string& classPath, const std::string& name,
                      const std::string& signature) {
    return std::string(isStatic ? "S " : "I ") + classPath + " " + name + " " + signature;
}

// Whether a call function standing for `expected` may call a method returning `actual`.
bool resultFits(JavaType actual, JavaType expected) {
    // An object call may reach a method returning a string, but a string call may not reach one
    // returning a plain object. Long results go through the int call.
    switch (expected) {
    case JavaType::Object:
        return actual == JavaType::Object || actual == JavaType::String;
    case JavaType::Int:
        return actual == JavaType::Int || actual == JavaType::Long;
    default:
        return actual == expected;
    }
}

// The handler's answer as a value of the method's result type.
JavaValue normaliseResult(const JavaMethodHandle& m, const JavaValue& value) {
    using Kind = JavaValue::Kind;
    // A Void answer fits every result type, so a handler that returns nothing gives the method's
    // empty result without a log line.
    Kind kind = value.kind();
    bool fits = true;
    JavaValue out;
    switch (m.parsed.result()) {
    case JavaType::Void:
        fits = kind == Kind::Void;
        break;
    case JavaType::Boolean:
        fits = kind == Kind::Void || kind == Kind::Bool || kind == Kind::Int;
        out = JavaValue(value.asInt() != 0);
        break;
    case JavaType::Int:
    case JavaType::Long:
        fits = kind == Kind::Void || kind == Kind::Bool || kind == Kind::Int;
        out = JavaValue(value.asInt());
        break;
    case JavaType::String:
        fits = kind == Kind::Void || kind == Kind::Null || kind == Kind::String;
        out = kind == Kind::String ? value : JavaValue::null();
        break;
    case JavaType::Object:
        fits = kind == Kind::Void || kind == Kind::Null || kind == Kind::String || kind == Kind::Object;
        out = kind == Kind::String || kind == Kind::Object ? value : JavaValue::null();
        break;
    }
    if (!fits) {
        ENGINE_LOGE(kTag, "%s.%s%s answered %s, giving the empty result", m.classPath.c_str(), m.name.c_str(),
                    m.signature.c_str(), value.describe().c_str());
    }
    return out;
}

} // namespace

std::string JavaCall::describe() const {
    std::string text = classPath + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            text += ", ";
        text += args[i].describe();
    }
    return text + ")";
}

JavaRegistry& JavaRegistry::instance() {
    static JavaRegistry registry;
    return registry;
}

JavaHandler JavaRegistry::returning(JavaValue value) {
    return [value](const JavaCall&) { return value; };
}

// Hooks reset into the ResetRegistry once until the next reset clears the flag. Testing and
// setting the flag under one lock keeps two threads from both adding the hook. Call it without
// mutex_ held, since it locks it.
void JavaRegistry::ensureResetRegistered() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (resetRegistered_)
            return;
        resetRegistered_ = true;
    }
    ResetRegistry::add([] { instance().reset(); });
}

// Registering the same key again replaces the handler but keeps the handle, so ids already given
// out reach the new handler. An empty class or name, or a signature that does not parse, registers
// nothing.
bool JavaRegistry::add(const std::string& classPath, const std::string& name, const std::string& signature,
                       bool isStatic, JavaHandler handler) {
    JniSignature parsed;
    if (classPath.empty() || name.empty() || !JniSignature::parse(signature, parsed)) {
        ENGINE_LOGE(kTag, "cannot register %s.%s with signature \"%s\"", classPath.c_str(), name.c_str(),
                    signature.c_str());
        return false;
    }
    ensureResetRegistered();
    std::lock_guard<std::mutex> lock(mutex_);
    // A new key starts with a null pointer, filled in below. The map owns the handle through that
    // pointer, so the handle's address, which is the method id, stays put as the map grows.
    auto& slot = methods_[methodKey(isStatic, classPath, name, signature)];
    if (!slot) {
        slot = std::make_unique<JavaMethodHandle>();
        slot->classPath = classPath;
        slot->name = name;
        slot->signature = signature;
        slot->isStatic = isStatic;
        slot->parsed = parsed;
        methodHandles_.insert(slot.get());
    }
    slot->removed = false;
    slot->handler = std::move(handler);
    classes_.insert(classPath);
    return true;
}

bool JavaRegistry::addStaticMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                                   JavaHandler handler) {
    return add(classPath, name, signature, true, std::move(handler));
}

bool JavaRegistry::addMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                             JavaHandler handler) {
    return add(classPath, name, signature, false, std::move(handler));
}

void JavaRegistry::removeMethod(const std::string& classPath, const std::string& name, const std::string& signature) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller does not say which kind it means, so both entries are marked if present.
    for (bool isStatic : {true, false}) {
        auto it = methods_.find(methodKey(isStatic, classPath, name, signature));
        if (it != methods_.end())
            it->second->removed = true;
    }
}

// Hides the class from findClass and marks its static and instance methods removed. Its objects
// and references stay in their tables. A later add or newObject makes the class known again, but
// each method stays removed until it is added itself.
void JavaRegistry::removeClass(const std::string& classPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    classes_.erase(classPath);
    for (auto& entry : methods_) {
        if (entry.second->classPath == classPath)
            entry.second->removed = true;
    }
}

// Ids restart at 1 after a reset, and an object stays known until then. Its class becomes visible
// to findClass even without methods.
JavaObjectId JavaRegistry::newObject(const std::string& classPath) {
    ensureResetRegistered();
    std::lock_guard<std::mutex> lock(mutex_);
    JavaObjectId id = nextObject_++;
    objects_[id] = classPath;
    classes_.insert(classPath);
    return id;
}

std::string JavaRegistry::objectClass(JavaObjectId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(id);
    return it == objects_.end() ? std::string() : it->second;
}

std::vector<JavaCall> JavaRegistry::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// Matches the bare method name, so equally named methods of other classes or signatures are
// included, in call order.
std::vector<JavaCall> JavaRegistry::callsTo(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JavaCall> out;
    for (const JavaCall& call : calls_) {
        if (call.method == method)
            out.push_back(call);
    }
    return out;
}

void JavaRegistry::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

size_t JavaRegistry::liveLocalRefs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refs_.size();
}

size_t JavaRegistry::heldStringChars() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chars_.size();
}

void JavaRegistry::reset() {
    // Handlers may own captured state with destructors of their own: destroy it unlocked.
    std::map<std::string, std::unique_ptr<JavaMethodHandle>> methods;
    std::unordered_map<const JavaObjectRef*, RefEntry> refs;
    std::unordered_map<const char*, std::unique_ptr<std::string>> chars;
    // Declared after the three maps on purpose: locals are destroyed in reverse order, so the
    // mutex is released first and the swapped-out handlers and references die after that.
    std::lock_guard<std::mutex> lock(mutex_);
    methods.swap(methods_);
    refs.swap(refs_);
    chars.swap(chars_);
    // Emptied together with methods_, so invoke finds no match for an old id and does not follow
    // the dangling pointer.
    methodHandles_.clear();
    classes_.clear();
    objects_.clear();
    calls_.clear();
    nextObject_ = 1;
    resetRegistered_ = false;
    JavaVM::get()->clearAttaches();
}

// ---- used by JNIEnv ----------------------------------------------------------------------------

const JavaRegistry::RefEntry* JavaRegistry::findRef(const JavaObjectRef* ref) const {
    if (!ref)
        return nullptr;
    auto it = refs_.find(ref);
    return it == refs_.end() ? nullptr : &it->second;
}

// The new handle's address serves both as the table key and as the reference given to native code,
// while the entry owns the handle. Erasing the entry therefore ends the reference. The caller must
// hold mutex_.
template <class Handle> Handle* JavaRegistry::makeRef(RefEntry entry) {
    auto handle = std::make_unique<Handle>();
    Handle* raw = handle.get();
    entry.handle = std::move(handle);
    refs_.emplace(raw, std::move(entry));
    return raw;
}

jclass JavaRegistry::findClass(const char* classPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!classPath || !classes_.count(classPath)) {
        ENGINE_LOGW(kTag, "no Java class %s", classPath ? classPath : "(null)");
        return nullptr;
    }
    RefEntry entry;
    entry.kind = RefKind::Class;
    entry.classPath = classPath;
    return makeRef<JavaClassRef>(std::move(entry));
}

jclass JavaRegistry::classOfObject(jobject object) {
    std::lock_guard<std::mutex> lock(mutex_);
    const RefEntry* ref = findRef(object);
    if (!ref || ref->kind == RefKind::Class) {
        ENGINE_LOGE(kTag, "class asked of %s", ref ? "a class reference" : "an unknown reference");
        return nullptr;
    }
    RefEntry entry;
    entry.kind = RefKind::Class;
    // String entries carry text and no class path, so their class is named here by kind.
    entry.classPath = ref->kind == RefKind::String ? "java/lang/String" : ref->classPath;
    return makeRef<JavaClassRef>(std::move(entry));
}

// The result points into methods_, which keeps ownership; the caller must not free it. It outlives
// removal of the method or class and deletion of cls, but not a reset.
jmethodID JavaRegistry::findMethod(jclass cls, const char* name, const char* signature, bool isStatic) {
    std::lock_guard<std::mutex> lock(mutex_);
    const RefEntry* ref = findRef(cls);
    if (!ref || ref->kind != RefKind::Class || !name || !signature) {
        ENGINE_LOGE(kTag, "method lookup of %s without a valid class", name ? name : "(null)");
        return nullptr;
    }
    auto it = methods_.find(methodKey(isStatic, ref->classPath, name, signature));
    if (it == methods_.end() || it->second->removed) {
        ENGINE_LOGW(kTag, "no %s method %s.%s%s", isStatic ? "static" : "instance", ref->classPath.c_str(), name,
                    signature);
        return nullptr;
    }
    return it->second.get();
}

JavaValue JavaRegistry::invoke(jmethodID id, bool isStatic, jobject target, JavaType expected, const JavaArg* args,
                               size_t argCount) {
    JavaCall call;
    JavaMethodHandle method; // a copy: the handler runs unlocked
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Membership is checked by address before the id is dereferenced, so a null or stale
        // pointer is not read.
        if (!id || !methodHandles_.count(id)) {
            ENGINE_LOGE(kTag, "call through an unknown method id skipped");
            return {};
        }
        const JavaMethodHandle& m = *id;
        if (m.removed) {
            ENGINE_LOGW(kTag, "%s.%s%s is missing, call skipped", m.classPath.c_str(), m.name.c_str(),
                        m.signature.c_str());
            return {};
        }
        if (m.isStatic != isStatic || !resultFits(m.parsed.result(), expected)) {
            ENGINE_LOGE(kTag, "%s.%s%s called as the wrong kind of method, skipped", m.classPath.c_str(),
                        m.name.c_str(), m.signature.c_str());
            return {};
        }
        const RefEntry* t = findRef(target);
        bool targetOk = false;
        // A static call needs a class reference and an instance call an object reference. The
        // class path must equal the method's exactly; there is no lookup through parent classes.
        if (t && isStatic) {
            targetOk = t->kind == RefKind::Class && t->classPath == m.classPath;
        } else if (t) {
            targetOk = t->kind == RefKind::Object && t->classPath == m.classPath;
            call.receiver = t->object;
        }
        if (!targetOk) {
            ENGINE_LOGE(kTag, "%s.%s%s called without its %s, skipped", m.classPath.c_str(), m.name.c_str(),
                        m.signature.c_str(), isStatic ? "class" : "object");
            return {};
        }
        const std::vector<JavaType>& params = m.parsed.params();
        if (params.size() != argCount) {
            ENGINE_LOGE(kTag, "%s.%s%s called with %zu arguments, skipped", m.classPath.c_str(), m.name.c_str(),
                        m.signature.c_str(), argCount);
            return {};
        }
        for (size_t i = 0; i < argCount; ++i) {
            const JavaArg& arg = args[i];
            // Ints and booleans are interchangeable as arguments: 5 passed for a boolean parameter
            // arrives as true, and true passed for an int arrives as 1.
            bool numeric = arg.kind() != JavaArg::Kind::Ref;
            const RefEntry* ref = numeric ? nullptr : findRef(arg.ref());
            bool ok = true;
            switch (params[i]) {
            case JavaType::Boolean:
                ok = numeric;
                call.args.emplace_back(arg.number() != 0);
                break;
            case JavaType::Int:
            case JavaType::Long:
                ok = numeric;
                call.args.emplace_back(arg.number());
                break;
            case JavaType::String:
            case JavaType::Object:
                // A null reference is accepted, but a non-null one missing from the table is not:
                // ref is null there while arg.ref() is not. An Object parameter also takes a
                // string, which the handler receives as text.
                ok = !numeric && (arg.ref() == nullptr || (ref && ref->kind != RefKind::Class));
                if (ok && params[i] == JavaType::String)
                    ok = !ref || ref->kind == RefKind::String;
                if (!ref)
                    call.args.push_back(JavaValue::null());
                else if (ref->kind == RefKind::String)
                    call.args.emplace_back(ref->text);
                else
                    call.args.push_back(JavaValue::object(ref->object));
                break;
            case JavaType::Void:
                ok = false;
                break;
            }
            if (!ok) {
                ENGINE_LOGE(kTag, "%s.%s%s argument %zu does not match, call skipped", m.classPath.c_str(),
                            m.name.c_str(), m.signature.c_str(), i + 1);
                return {};
            }
        }
        call.classPath = m.classPath;
        call.method = m.name;
        call.signature = m.signature;
        call.isStatic = isStatic;
        // Recorded only once all checks pass, and before the handler runs, so a handler sees its
        // own call in the log and nested calls follow it.
        calls_.push_back(call);
        method = m;
    }
    // Runs on the copies, without the lock, so the handler may call, add or remove methods, even
    // itself. An empty handler gives the empty result.
    JavaValue answer = method.handler ? method.handler(call) : JavaValue();
    return normaliseResult(method, answer);
}

jstring JavaRegistry::newString(const char* utf8) {
    if (!utf8)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    RefEntry entry;
    entry.kind = RefKind::String;
    entry.text = utf8;
    return makeRef<JavaStringRef>(std::move(entry));
}

jobject JavaRegistry::newLocalRef(const JavaValue& value) {
    // Handled before the guard below, because newString takes the same mutex and would deadlock
    // under it.
    if (value.kind() == JavaValue::Kind::String)
        return newString(value.asString().c_str());
    if (value.kind() != JavaValue::Kind::Object)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(value.asObject());
    if (it == objects_.end()) {
        ENGINE_LOGE(kTag, "a handler answered unknown %s, giving null", value.describe().c_str());
        return nullptr;
    }
    RefEntry entry;
    entry.kind = RefKind::Object;
    entry.classPath = it->second;
    entry.object = it->first;
    return makeRef<JavaObjectRef>(std::move(entry));
}

void JavaRegistry::deleteRef(jobject ref) {
    // Declared before the guard so that the moved-out entry and its handle are destroyed after the
    // mutex is released.
    RefEntry dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = refs_.find(ref);
    if (it == refs_.end())
        return;
    dropped = std::move(it->second);
    refs_.erase(it);
}

const char* JavaRegistry::holdChars(jstring str) {
    std::lock_guard<std::mutex> lock(mutex_);
    const RefEntry* ref = findRef(str);
    if (!ref || ref->kind != RefKind::String)
        return nullptr;
    // Each call holds its own copy, so the characters outlive the string reference and two holds
    // of one string are released separately. The string sits on the heap, so moving its owner into
    // the table leaves the chars pointer, which is also the key, unchanged.
    auto copy = std::make_unique<std::string>(ref->text);
    const char* chars = copy->c_str();
    chars_.emplace(chars, std::move(copy));
    return chars;
}

// The pointer alone identifies the copy, so the string reference may already be deleted. A null or
// unknown pointer changes nothing.
void JavaRegistry::releaseChars(jstring, const char* chars) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (chars)
        chars_.erase(chars);
}

jsize JavaRegistry::stringLength(jstring str) {
    std::lock_guard<std::mutex> lock(mutex_);
    const RefEntry* ref = findRef(str);
    return ref && ref->kind == RefKind::String ? static_cast<jsize>(ref->text.size()) : 0;
}

} // namespace engine
