// The state behind the phone's native entry points: the Java VM and the game thread's JNIEnv,
// the paths the app gives, the frame the game draws into, and input turned from view
// coordinates (top left, y down) into the engine's (lower left, y up).
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/work_queue.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"

namespace host {

class NativeHost {
  public:
    // What JNI_OnLoad returns: the library needs nothing newer than JNI 1.4.
    static constexpr jint kJniVersion = JNI_VERSION_1_4;
    // KeyEvent.KEYCODE_BACK.
    static constexpr int kBackKeyCode = 4;

    using ViewTouches = std::vector<std::pair<int, engine::Point>>;

    static NativeHost& shared();

    // JNI_OnLoad: keeps the VM, finds GameNative's receiveMessage (and the optional receiveLog)
    // with the loading class's loader, installs the JNI transport and the log forwarding.
    // Returns the version JNI_OnLoad hands back to the VM.
    jint onLoad(JavaVM* vm);
    // The value the last JNI_OnLoad returned; 0 if it never ran.
    jint loadedVersion() const { return loadedVersion_; }

    // Before the first surface: assets are searched in `assetsDir`, and the writable directory,
    // where the settings store is opened, is `writableDir`. Ignored (and logged) afterwards.
    void setPaths(const std::string& assetsDir, const std::string& writableDir);
    // Where the promotion catalogue is fetched from ("host[:port]" or an http/https address);
    // empty leaves the promotion off.
    void setPromotionServer(const std::string& server);
    // The renderer's initialisation entry. The calling thread becomes the game thread.
    void surfaceCreated(JNIEnv* env, int width, int height);
    // One frame: work queued by other threads, one tick of the clock, and drawing if anything
    // changed.
    void render();
    void pause();
    void resume();

    void touchesBegan(const ViewTouches& touches);
    void touchesMoved(const ViewTouches& touches);
    void touchesEnded(const ViewTouches& touches);
    void touchesCancelled(const ViewTouches& touches);
    // True when the back key reached the game (there is a surface); every other key is the
    // Java part's to handle.
    bool keyDown(int keyCode);
    // Runs the host bridge callback on the game thread at the next frame, from any thread: an
    // answer given from inside receiveMessage must not re-enter the game step that sent it.
    void callback(const std::string& name, const std::string& jsonData);
    // The back key on the main menu quits: the Java part then finishes its activity.
    bool hasEnded() const;

    // Bytes of the last frame as straight RGBA, top row first; -1 when `capacity` is too small,
    // 0 before the first frame.
    std::int64_t copyFrame(std::uint8_t* out, std::size_t capacity);
    // Only what was drawn since the last copy (either kind), into `out` laid out as a whole
    // copy; `changed` gets that rectangle (pixels, rows from the top; empty when nothing was
    // drawn). Returns the bytes written, 0 when nothing changed, -1 when `capacity` is smaller
    // than a whole copy needs. After a new surface the first one is the whole frame.
    std::int64_t copyFrameRect(std::uint8_t* out, std::size_t capacity, engine::PixelBox& changed);
    std::size_t frameByteCount() const;

    // The JNIEnv of the calling thread: the kept one on the game thread, otherwise the thread is
    // attached to the VM (and detached again when it ends). Null when there is no VM.
    JNIEnv* envForThisThread();

  private:
    NativeHost() = default;
    bool onGameThread() const;
    // Input and callbacks belong to the game thread: called from anywhere else they wait for
    // the next frame.
    void runOnGameThread(std::function<void()> work);
    ViewTouches toEngine(const ViewTouches& touches) const;
    void forwardLog(int level, const std::string& line);

    JavaVM* vm_ = nullptr;
    jint loadedVersion_ = 0;
    jclass gameNative_ = nullptr; // Global reference, kept for the life of the process.
    jmethodID receiveLog_ = nullptr;
    std::atomic<std::thread::id> gameThread_{};
    JNIEnv* gameEnv_ = nullptr;
    bool pathsSet_ = false;
    bool audioInstalled_ = false;
    engine::Image frame_;
    std::unique_ptr<engine::Canvas> canvas_; // Over frame_.
    engine::PixelBox notCopied_;             // Drawn since the last copy to Java.
    engine::MainThreadQueue nextFrame_;      // Work for the start of the next nativeRender.
};

} // namespace host
