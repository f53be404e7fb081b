#include "host/android/native_host.h"

#include <pthread.h>

#include <memory>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/services/audio_engine.h"
#include "engine/services/files.h"
#include "engine/services/sdl_mixer_audio_backend.h"
#include "engine/services/settings_store.h"
#include "game/app/native_entry.h"
#include "game/core/host_bridge.h"
#include "game/promo/promo_config.h"
#include "host/android/frame_copy.h"
#include "host/android/java_env.h"
#include "host/android/jni_transport.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace host {
namespace {

constexpr const char* kGameNativeClass = "com/boltwick/robotworkshop/GameNative";
constexpr const char* kReceiveMessageSignature = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kReceiveLogSignature = "(ILjava/lang/String;)V";

// Threads the library attached itself are detached when they end; a thread that exits while
// attached is a fatal error on the phone.
pthread_key_t detachKey;
pthread_once_t detachKeyOnce = PTHREAD_ONCE_INIT;
JavaVM* attachedVm = nullptr;

void detachThread(void*) {
    if (attachedVm) attachedVm->DetachCurrentThread();
}

void makeDetachKey() {
    pthread_key_create(&detachKey, detachThread);
}

// Set while a log line is being handed to Java, so that anything logged on the way is not sent
// again.
thread_local bool forwardingLog = false;

} // namespace

NativeHost& NativeHost::shared() {
    static NativeHost* host = new NativeHost(); // Never destroyed: the VM may outlive statics.
    return *host;
}

jint NativeHost::onLoad(JavaVM* vm) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK || !env) {
        engine::log("JNI: the VM offers no JNI %d.%d environment", kJniVersion >> 16,
                    kJniVersion & 0xFFFF);
        return JNI_ERR;
    }
    vm_ = vm;
    attachedVm = vm;

    // Looked up now, with the class loader of the class that loads the library: a thread the
    // library attaches later only sees the system class loader, which does not know the app's
    // classes on the phone.
    jclass found = env->FindClass(kGameNativeClass);
    if (!found) {
        JavaEnv::clearException(env, "FindClass(GameNative)");
        engine::log("JNI: %s is missing; host messages will be dropped", kGameNativeClass);
    } else {
        gameNative_ = static_cast<jclass>(env->NewGlobalRef(found));
        env->DeleteLocalRef(found);
        jmethodID receiveMessage =
            env->GetStaticMethodID(gameNative_, "receiveMessage", kReceiveMessageSignature);
        if (!receiveMessage) {
            JavaEnv::clearException(env, "GetStaticMethodID(receiveMessage)");
            engine::log("JNI: GameNative has no static receiveMessage%s; host messages will be "
                        "dropped",
                        kReceiveMessageSignature);
        } else {
            game::HostBridge::shared().setTransport(std::make_unique<JniTransport>(
                gameNative_, receiveMessage, [this] { return envForThisThread(); }));
        }
        // receiveLog is optional: without it log lines only go to the platform's log.
        receiveLog_ = env->GetStaticMethodID(gameNative_, "receiveLog", kReceiveLogSignature);
        if (!receiveLog_) env->ExceptionClear();
    }

#ifdef __ANDROID__
    constexpr bool echoToStderr = false;
#else
    constexpr bool echoToStderr = true;
#endif
    engine::setLogSink(
        [this](engine::LogLevel level, const std::string& line) {
            forwardLog(static_cast<int>(level), line);
        },
        echoToStderr);

    loadedVersion_ = kJniVersion;
    return loadedVersion_;
}

void NativeHost::forwardLog(int level, const std::string& line) {
#ifdef __ANDROID__
    static constexpr int priorities[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN,
                                         ANDROID_LOG_ERROR};
    int priority = level >= 0 && level < 4 ? priorities[level] : ANDROID_LOG_INFO;
    __android_log_write(priority, "boltwick", line.c_str());
#endif
    // Only the game thread talks to Java here: lines from worker threads would otherwise
    // attach them just to log.
    if (forwardingLog || !receiveLog_ || !onGameThread() || !gameEnv_) return;
    JNIEnv* env = gameEnv_;
    // Never call Java over an exception that some other code is about to handle.
    if (env->ExceptionCheck()) return;
    forwardingLog = true;
    if (jstring text = JavaEnv::newString(env, line)) {
        env->CallStaticVoidMethod(gameNative_, receiveLog_, static_cast<jint>(level), text);
        if (env->ExceptionCheck()) env->ExceptionClear(); // Logging it would only loop.
        env->DeleteLocalRef(text);
    }
    forwardingLog = false;
}

JNIEnv* NativeHost::envForThisThread() {
    if (onGameThread() && gameEnv_) return gameEnv_;
    if (!vm_) return nullptr;
    JNIEnv* env = nullptr;
    jint state = vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
#ifdef __ANDROID__
    jint attached = vm_->AttachCurrentThreadAsDaemon(&env, nullptr);
#else
    jint attached = vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK) {
        engine::log("JNI: cannot attach a thread to the VM (%d)", attached);
        return nullptr;
    }
    pthread_once(&detachKeyOnce, makeDetachKey);
    pthread_setspecific(detachKey, this); // Any non-null value makes the destructor run.
    return env;
}

bool NativeHost::onGameThread() const {
    return gameThread_.load() == std::this_thread::get_id();
}

void NativeHost::runOnGameThread(std::function<void()> work) {
    if (onGameThread() || gameThread_.load() == std::thread::id()) {
        work();
        return;
    }
    nextFrame_.post(std::move(work));
}

void NativeHost::setPaths(const std::string& assetsDir, const std::string& writableDir) {
    if (engine::Director::shared().hasView()) {
        engine::log("JNI: nativeSetPaths after the first surface is ignored");
        return;
    }
    if (assetsDir.empty()) {
        engine::log("JNI: no assets directory given; the built-in search path stays");
    } else {
        engine::FileUtils::shared().setSearchPaths({assetsDir});
    }
    if (writableDir.empty()) {
        engine::log("JNI: no writable directory given; the default one stays");
    } else {
        engine::FileUtils::shared().setWritablePath(writableDir);
    }
    engine::SettingsStore::shared().open(engine::SettingsStore::defaultPath());
    pathsSet_ = true;
}

void NativeHost::setPromotionServer(const std::string& server) {
    runOnGameThread([server] { game::PromoConfig::shared().server = server; });
}

void NativeHost::surfaceCreated(JNIEnv* env, int width, int height) {
    // The renderer thread of a re-created view may be a new one; the game follows it.
    gameThread_ = std::this_thread::get_id();
    gameEnv_ = env;
    // Frames follow the display: work done off the game thread lands when it is done.
    engine::BackgroundWork::shared().setAwaitedEachTick(false);
    auto& director = engine::Director::shared();
    bool first = !director.hasView();
    if (first) {
        if (width <= 0 || height <= 0) {
            engine::log("JNI: a surface of %dx%d cannot hold the game; waiting for a real one",
                        width, height);
            return;
        }
        if (!pathsSet_) engine::log("JNI: nativeInit before nativeSetPaths; default paths used");
        if (!audioInstalled_) {
            engine::AudioEngine::shared().setBackend(
                std::make_unique<engine::SdlMixerAudioBackend>());
            audioInstalled_ = true;
        }
    }
    game::rendererInit(width, height);
    if (first) {
        engine::Size win = director.getWinSize();
        frame_ = engine::Image(static_cast<int>(win.width), static_cast<int>(win.height));
    } else if (width != frame_.width() || height != frame_.height()) {
        engine::log("JNI: the surface is now %dx%d; the game keeps drawing %dx%d", width, height,
                    frame_.width(), frame_.height());
    }
    // A new surface shows nothing until it is drawn again, and the first copy to it is whole.
    director.markDirty();
    notCopied_ = {0, 0, frame_.width(), frame_.height()};
}

void NativeHost::render() {
    auto& director = engine::Director::shared();
    if (!director.hasView()) return;
    nextFrame_.runPending();
    director.tick();
    if (director.needsRedraw() && !frame_.empty()) {
        // One canvas for the life of the frame, so its caches last and the director can redraw
        // only what changed since the frame it left there.
        if (!canvas_) canvas_ = std::make_unique<engine::Canvas>(frame_);
        director.drawFrame(*canvas_);
        for (const engine::PixelBox& box : director.lastDrawnBoxes())
            notCopied_ = notCopied_.unite(box);
    }
}

void NativeHost::pause() {
    runOnGameThread([] { game::appPause(); });
}

void NativeHost::resume() {
    runOnGameThread([] { game::appResume(); });
}

NativeHost::ViewTouches NativeHost::toEngine(const ViewTouches& touches) const {
    float height = engine::Director::shared().getWinSize().height;
    ViewTouches converted;
    converted.reserve(touches.size());
    for (const auto& [id, p] : touches)
        converted.emplace_back(id, engine::Point(p.x, height - p.y));
    return converted;
}

void NativeHost::touchesBegan(const ViewTouches& touches) {
    runOnGameThread(
        [this, touches] { engine::Director::shared().handleTouchesBegan(toEngine(touches)); });
}

void NativeHost::touchesMoved(const ViewTouches& touches) {
    runOnGameThread(
        [this, touches] { engine::Director::shared().handleTouchesMoved(toEngine(touches)); });
}

void NativeHost::touchesEnded(const ViewTouches& touches) {
    runOnGameThread(
        [this, touches] { engine::Director::shared().handleTouchesEnded(toEngine(touches)); });
}

void NativeHost::touchesCancelled(const ViewTouches& touches) {
    runOnGameThread(
        [this, touches] { engine::Director::shared().handleTouchesCancelled(toEngine(touches)); });
}

bool NativeHost::keyDown(int keyCode) {
    if (keyCode != kBackKeyCode) return false;
    if (gameThread_.load() == std::thread::id()) return false; // No game to receive it yet.
    runOnGameThread([] { engine::Director::shared().handleBackKey(); });
    return true;
}

void NativeHost::callback(const std::string& name, const std::string& jsonData) {
    nextFrame_.post([name, jsonData] {
        if (!game::HostBridge::shared().call(name, jsonData))
            engine::log("JNI: no callback is registered as \"%s\"; ignored", name.c_str());
    });
}

bool NativeHost::hasEnded() const {
    return engine::Director::shared().hasEnded();
}

std::size_t NativeHost::frameByteCount() const {
    return rgbaByteCount(frame_);
}

std::int64_t NativeHost::copyFrame(std::uint8_t* out, std::size_t capacity) {
    if (frame_.empty()) return 0;
    std::int64_t copied = copyFrameAsRgba(frame_, out, capacity);
    if (copied >= 0) notCopied_ = {};
    return copied;
}

std::int64_t NativeHost::copyFrameRect(std::uint8_t* out, std::size_t capacity,
                                       engine::PixelBox& changed) {
    changed = {};
    if (frame_.empty()) return 0;
    std::int64_t copied = copyFrameRectAsRgba(frame_, notCopied_, out, capacity);
    if (copied < 0) return -1;
    changed = notCopied_.intersect({0, 0, frame_.width(), frame_.height()});
    notCopied_ = {};
    return copied;
}

} // namespace host
