// The phone's host transport: every message the game sends becomes one call of the Java static
// method GameNative.receiveMessage(String name, String jsonParams) on the thread running the game.
#pragma once

#include <jni.h>

#include <functional>

#include "game/core/host_bridge.h"

namespace host {

class JniTransport : public game::HostTransport {
  public:
    // Gives the JNIEnv of the calling thread, attaching it to the VM if needed; null when there
    // is no VM.
    using EnvSource = std::function<JNIEnv*()>;

    // `gameNative` is a global reference that outlives the transport; `receiveMessage` is its
    // static (Ljava/lang/String;Ljava/lang/String;)V method.
    JniTransport(jclass gameNative, jmethodID receiveMessage, EnvSource envSource);

    // The parameters arrive as JSON: "null" when absent, "{}" when empty. A Java exception thrown
    // by the receiver is logged and cleared; the game carries on.
    void deliver(const std::string& name, const std::optional<game::HostParams>& params) override;

  private:
    jclass gameNative_;
    jmethodID receiveMessage_;
    EnvSource envSource_;
};

} // namespace host
