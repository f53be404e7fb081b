package com.boltwick.robotworkshop;

import java.nio.ByteBuffer;

/**
 * The game's native library as the app's Java part sees it. The renderer thread calls
 * nativeInit when its surface is created and nativeRender for every frame; touches, the back
 * key, pause and resume are forwarded to the same thread. The library calls back
 * receiveMessage for every host message, on the thread that runs the game.
 */
public final class GameNative {
    /** What the app does with the game's messages and log lines. */
    public interface Host {
        /**
         * A named message from the game. jsonParams is "null" for a message without parameters,
         * "{}" for an empty dictionary, else a JSON object of strings.
         */
        void receiveMessage(String name, String jsonParams);

        /** One line of the game's log: 0 debug, 1 info, 2 warning, 3 error. */
        default void receiveLog(int level, String line) {}
    }

    /** KeyEvent.KEYCODE_BACK. */
    public static final int KEY_BACK = 4;

    private static volatile Host host;

    static {
        System.loadLibrary("boltwick_native");
    }

    private GameNative() {}

    public static void setHost(Host newHost) {
        host = newHost;
    }

    // Called by the native library.
    private static void receiveMessage(String name, String jsonParams) {
        Host current = host;
        if (current != null) current.receiveMessage(name, jsonParams);
    }

    // Called by the native library for the lines logged on the game thread.
    private static void receiveLog(int level, String line) {
        Host current = host;
        if (current != null) current.receiveLog(level, line);
    }

    /** The JNI version the library's JNI_OnLoad returned; 0 if it never ran. */
    public static native int nativeJniVersion();

    /** Before the first surface: where the assets are, and the app's writable directory. */
    public static native void nativeSetPaths(String assetsDir, String writableDir);

    /** The promotion server, "host[:port]" or an http/https address; empty turns it off. */
    public static native void nativeSetPromotionServer(String server);

    /** The renderer's surface was created, with its size in pixels. */
    public static native void nativeInit(int width, int height);

    /** One frame: a tick of the game's clock and drawing. */
    public static native void nativeRender();

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    /** View coordinates: origin at the top left, y down. */
    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    /** True when the game took the key: the back key, once a surface exists. */
    public static native boolean nativeKeyDown(int keyCode);

    /** Answers the game through the callback it registered under name. Any thread. */
    public static native void nativeCallback(String name, String jsonData);

    /**
     * Copies the last frame as straight RGBA, top row first, into a direct buffer of at least
     * width * height * 4 bytes. Returns the bytes copied, 0 before the first frame, -1 when the
     * buffer is too small or not direct.
     */
    public static native int nativeCopyFrame(ByteBuffer rgba);

    /**
     * Copies only what was drawn since the last copy (of either kind) into the same kind of
     * whole-frame buffer, each pixel at its own place, and writes that rectangle into rect as
     * x, y, width, height (pixels, top row first), so only that part needs uploading. Returns
     * the bytes copied, 0 when nothing changed (rect empty), -1 when the buffer is too small or
     * not direct or rect is shorter than 4. After a new surface the first copy is whole.
     */
    public static native int nativeCopyFrameRect(ByteBuffer rgba, int[] rect);

    /** The player quit from the main menu: the activity should finish. */
    public static native boolean nativeHasEnded();
}
