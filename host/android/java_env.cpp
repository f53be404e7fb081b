/*
 * Moves text between UTF-8 and Java strings by way of UTF-16, and turns pending Java exceptions
 * into log lines. UTF-16 is used because JNI's own UTF calls speak modified UTF-8, which codes
 * characters beyond U+FFFF differently. toUtf8 and clearException call each other: one to drop a
 * failed read, the other to describe what was thrown.
 */
#include "host/android/java_env.h"

#include "engine/base/log.h"
#include "host/android/text_encoding.h"

namespace host {

jstring JavaEnv::newString(JNIEnv* env, const std::string& text) {
    std::u16string utf16 = utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring result = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                    static_cast<jsize>(utf16.size()));
    // Leaves nothing pending when the allocation fails; the caller sees only the null result.
    clearException(env, "NewString");
    return result;
}

std::string JavaEnv::toUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    if (length > 0) {
        env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
        if (clearException(env, "GetStringRegion")) return {};
    }
    return utf16ToUtf8(utf16);
}

bool JavaEnv::clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before the lookups below, since JNI does not allow finding a class or calling a
    // method with an exception pending.
    env->ExceptionClear();
    std::string description = "an exception";
    if (thrown) {
        // Describing the exception may throw again; that one is dropped as well.
        jclass throwableClass = env->FindClass("java/lang/Throwable");
        jmethodID toString =
            throwableClass ? env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;")
                           : nullptr;
        if (toString) {
            auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
            } else if (text) {
                description = toUtf8(env, text);
                env->DeleteLocalRef(text);
            }
        } else {
            // The failed class or method lookup left an exception of its own.
            env->ExceptionClear();
        }
        if (throwableClass) env->DeleteLocalRef(throwableClass);
        env->DeleteLocalRef(thrown);
    }
    engine::logAt(engine::LogLevel::Error, "JNI: %s threw %s; it was cleared", what,
                  description.c_str());
    return true;
}

} // namespace host
