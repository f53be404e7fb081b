// The library's exported surface: JNI_OnLoad and the static natives of
// com.boltwick.robotworkshop.GameNative. Each one only converts Java values and hands over to
// NativeHost, inside guardedEntry so that nothing thrown reaches the VM.
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/log.h"
#include "host/android/java_env.h"
#include "host/android/jni_guard.h"
#include "host/android/native_host.h"

namespace {

// Wraps one finger as a one-element set, the form the host takes for touches. Coordinates stay in
// view space; the host flips y when it hands them to the director.
host::NativeHost::ViewTouches oneTouch(jint id, jfloat x, jfloat y) {
    return {{static_cast<int>(id), engine::Point(x, y)}};
}

// Joins three parallel arrays into one list of id and point. Only indexes present in all three are
// read: 3 ids, 3 x and 2 y give 2 touches. A null array counts as length 0, so the list is then
// empty.
host::NativeHost::ViewTouches touchArrays(JNIEnv* env, jintArray ids, jfloatArray xs,
                                          jfloatArray ys) {
    jsize idCount = ids ? env->GetArrayLength(ids) : 0;
    jsize xCount = xs ? env->GetArrayLength(xs) : 0;
    jsize yCount = ys ? env->GetArrayLength(ys) : 0;
    jsize count = std::min({idCount, xCount, yCount});
    if (idCount != xCount || idCount != yCount) {
        engine::log("JNI: touch arrays of %d ids, %d x and %d y; the first %d are used", idCount,
                    xCount, yCount, count);
    }
    std::vector<jint> idValues(static_cast<size_t>(count));
    std::vector<jfloat> xValues(static_cast<size_t>(count));
    std::vector<jfloat> yValues(static_cast<size_t>(count));
    // With a count of 0 an array may be null, so the region calls must not run.
    if (count > 0) {
        env->GetIntArrayRegion(ids, 0, count, idValues.data());
        env->GetFloatArrayRegion(xs, 0, count, xValues.data());
        env->GetFloatArrayRegion(ys, 0, count, yValues.data());
        // A failed read drops the whole set rather than passing on half-filled coordinates.
        if (host::JavaEnv::clearException(env, "reading the touch arrays")) return {};
    }
    host::NativeHost::ViewTouches touches;
    touches.reserve(static_cast<size_t>(count));
    for (jsize i = 0; i < count; ++i)
        touches.emplace_back(static_cast<int>(idValues[i]), engine::Point(xValues[i], yValues[i]));
    return touches;
}

} // namespace

extern "C" {

// A missing GameNative class does not fail the load: the host logs it and drops messages. JNI_ERR
// comes back when the VM offers no environment of the wanted version, or when something throws.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    // JNI_ERR makes System.loadLibrary fail loudly instead of running half set up.
    return host::guardedEntry("JNI_OnLoad", jint{JNI_ERR},
                              [&] { return host::NativeHost::shared().onLoad(vm); });
}

// The VM finds these functions by a name built from package, class and method, so renaming on one
// side alone breaks the link.
JNIEXPORT jint JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeJniVersion(JNIEnv*,
                                                                                   jclass) {
    return host::guardedEntry("nativeJniVersion", jint{0},
                              [] { return host::NativeHost::shared().loadedVersion(); });
}

// Belongs before the first nativeInit: once the director has a view, the host ignores the paths. A
// null or empty string keeps the default for that directory. The settings store is opened here
// too, after the writable path is set.
JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeSetPaths(
    JNIEnv* env, jclass, jstring assetsDir, jstring writableDir) {
    host::guardedEntry("nativeSetPaths", [&] {
        host::NativeHost::shared().setPaths(host::JavaEnv::toUtf8(env, assetsDir),
                                            host::JavaEnv::toUtf8(env, writableDir));
    });
}

JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeSetPromotionServer(
    JNIEnv* env, jclass, jstring server) {
    host::guardedEntry("nativeSetPromotionServer", [&] {
        host::NativeHost::shared().setPromotionServer(host::JavaEnv::toUtf8(env, server));
    });
}

// The calling thread becomes the game thread and its env is kept for later calls into Java, so
// this must run on the thread that will call nativeRender. The first usable surface fixes the
// frame size; a later one of another size leaves it unchanged but has the whole frame drawn and
// copied again.
JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeInit(JNIEnv* env, jclass,
                                                                             jint width,
                                                                             jint height) {
    host::guardedEntry("nativeInit",
                       [&] { host::NativeHost::shared().surfaceCreated(env, width, height); });
}

// Runs work queued by other threads, then ticks the director, then draws if something needs it.
// Does nothing until the director has a view.
JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeRender(JNIEnv*, jclass) {
    host::guardedEntry("nativeRender", [] { host::NativeHost::shared().render(); });
}

// Called from another thread once a game thread exists, the pause is queued and takes effect in
// the next nativeRender.
JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeOnPause(JNIEnv*, jclass) {
    host::guardedEntry("nativeOnPause", [] { host::NativeHost::shared().pause(); });
}

JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeOnResume(JNIEnv*, jclass) {
    host::guardedEntry("nativeOnResume", [] { host::NativeHost::shared().resume(); });
}

// The host captures the touch list by value, so it can wait for the next frame when this is called
// off the game thread.
JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeTouchesBegin(
    JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    host::guardedEntry("nativeTouchesBegin",
                       [&] { host::NativeHost::shared().touchesBegan(oneTouch(id, x, y)); });
}

JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeTouchesMove(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    host::guardedEntry("nativeTouchesMove", [&] {
        host::NativeHost::shared().touchesMoved(touchArrays(env, ids, xs, ys));
    });
}

JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeTouchesEnd(JNIEnv*, jclass,
                                                                                   jint id,
                                                                                   jfloat x,
                                                                                   jfloat y) {
    host::guardedEntry("nativeTouchesEnd",
                       [&] { host::NativeHost::shared().touchesEnded(oneTouch(id, x, y)); });
}

JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeTouchesCancel(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    host::guardedEntry("nativeTouchesCancel", [&] {
        host::NativeHost::shared().touchesCancelled(touchArrays(env, ids, xs, ys));
    });
}

// Only the back key is taken, and only once a game thread exists. JNI_TRUE means the key was
// accepted; the game may act on it a frame later.
JNIEXPORT jboolean JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeKeyDown(JNIEnv*, jclass,
                                                                                    jint keyCode) {
    return host::guardedEntry("nativeKeyDown", jboolean{JNI_FALSE}, [&]() -> jboolean {
        return host::NativeHost::shared().keyDown(keyCode) ? JNI_TRUE : JNI_FALSE;
    });
}

// Unlike touches, a callback is queued even when this is called on the game thread, so the
// registered function does not run within this call.
JNIEXPORT void JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeCallback(JNIEnv* env,
                                                                                 jclass,
                                                                                 jstring name,
                                                                                 jstring jsonData) {
    host::guardedEntry("nativeCallback", [&] {
        host::NativeHost::shared().callback(host::JavaEnv::toUtf8(env, name),
                                            host::JavaEnv::toUtf8(env, jsonData));
    });
}

JNIEXPORT jint JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeCopyFrame(JNIEnv* env,
                                                                                  jclass,
                                                                                  jobject rgba) {
    // A failed copy reads as "no frame yet": the view keeps what it shows.
    return host::guardedEntry("nativeCopyFrame", jint{0}, [&]() -> jint {
        void* address = rgba ? env->GetDirectBufferAddress(rgba) : nullptr;
        jlong capacity = rgba ? env->GetDirectBufferCapacity(rgba) : -1;
        // JNI gives a null address or a capacity of -1 for a buffer that is not direct; a null
        // `rgba` ends up here as well.
        if (!address || capacity < 0) {
            engine::log("JNI: nativeCopyFrame needs a direct ByteBuffer");
            return -1;
        }
        // Gives 0 while there is no frame and -1 when the buffer is smaller than width × height ×
        // 4. Success also empties the box of pending changes, so a following nativeCopyFrameRect
        // reports only what is drawn afterwards.
        std::int64_t copied = host::NativeHost::shared().copyFrame(
            static_cast<std::uint8_t*>(address), static_cast<std::size_t>(capacity));
        return static_cast<jint>(copied);
    });
}

JNIEXPORT jint JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeCopyFrameRect(
    JNIEnv* env, jclass, jobject rgba, jintArray rect) {
    void* address = rgba ? env->GetDirectBufferAddress(rgba) : nullptr;
    jlong capacity = rgba ? env->GetDirectBufferCapacity(rgba) : -1;
    if (!address || capacity < 0) {
        engine::log("JNI: nativeCopyFrameRect needs a direct ByteBuffer");
        return -1;
    }
    // Checked before the copy, because a successful copy empties the pending box and the caller
    // must have somewhere to receive it.
    if (!rect || env->GetArrayLength(rect) < 4) {
        engine::log("JNI: nativeCopyFrameRect needs an int[4] for the rectangle");
        return -1;
    }
    engine::PixelBox changed;
    std::int64_t copied = host::NativeHost::shared().copyFrameRect(
        static_cast<std::uint8_t*>(address), static_cast<std::size_t>(capacity), changed);
    if (copied < 0) return -1;
    // Corners become position and size: x0 10, y0 20, x1 40, y1 60 is reported as 10, 20, 30, 40.
    const jint values[4] = {changed.x0, changed.y0, changed.width(), changed.height()};
    env->SetIntArrayRegion(rect, 0, 4, values);
    if (host::JavaEnv::clearException(env, "writing the frame rectangle")) return -1;
    return static_cast<jint>(copied);
}

JNIEXPORT jboolean JNICALL Java_com_boltwick_robotworkshop_GameNative_nativeHasEnded(JNIEnv*,
                                                                                     jclass) {
    return host::guardedEntry("nativeHasEnded", jboolean{JNI_FALSE}, []() -> jboolean {
        return host::NativeHost::shared().hasEnded() ? JNI_TRUE : JNI_FALSE;
    });
}

} // extern "C"
