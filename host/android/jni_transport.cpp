/*
 * Sends a game message to Java: gets the thread's environment, makes two Java strings from the
 * name and the JSON parameters, and calls the static method. A message that cannot be sent is
 * logged and dropped, not kept for later.
 */
#include "host/android/jni_transport.h"

#include <string>

#include "engine/base/log.h"
#include "host/android/java_env.h"
#include "host/android/json_params.h"

namespace host {

JniTransport::JniTransport(jclass gameNative, jmethodID receiveMessage, EnvSource envSource)
    : gameNative_(gameNative), receiveMessage_(receiveMessage), envSource_(std::move(envSource)) {}

void JniTransport::deliver(const std::string& name, const std::optional<game::HostParams>& params) {
    JNIEnv* env = envSource_ ? envSource_() : nullptr;
    if (!env || !gameNative_ || !receiveMessage_) {
        engine::log("JNI: no Java receiver for \"%s\"; dropped", name.c_str());
        return;
    }
    // A message sent while Java code is unwinding would otherwise call into Java with an
    // exception pending.
    JavaEnv::clearException(env, "an earlier Java call");
    jstring jname = JavaEnv::newString(env, name);
    jstring jparams = JavaEnv::newString(env, encodeHostParams(params));
    if (jname && jparams) {
        env->CallStaticVoidMethod(gameNative_, receiveMessage_, jname, jparams);
        std::string what = "GameNative.receiveMessage(\"" + name + "\")";
        JavaEnv::clearException(env, what.c_str());
    } else {
        engine::log("JNI: cannot make the Java strings for \"%s\"; dropped", name.c_str());
    }
    // Freed by hand because many messages may be sent before control returns to Java, and local
    // references would otherwise pile up until then.
    if (jname) env->DeleteLocalRef(jname);
    if (jparams) env->DeleteLocalRef(jparams);
}

} // namespace host
