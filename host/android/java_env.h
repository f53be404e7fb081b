// Small helpers for calls across the JNI boundary: strings in both directions and the rule that
// no Java exception is ever left pending when control returns to native code.
#pragma once

#include <jni.h>

#include <string>

namespace host {

class JavaEnv {
  public:
    // A new local reference to a Java string holding `text` (UTF-8); null only when the VM is out
    // of memory, in which case the pending error has been cleared and logged.
    static jstring newString(JNIEnv* env, const std::string& text);
    // The UTF-8 text of a Java string; a null reference gives "".
    static std::string toUtf8(JNIEnv* env, jstring text);
    // If a Java exception is pending: logs "<what> threw <exception>", clears it and returns
    // true. Safe to call when nothing is pending.
    static bool clearException(JNIEnv* env, const char* what);
};

} // namespace host
